/*
 * Runs the list of MIDI files behind preview rendering through its own table and window. The tests
 * write real MIDI files to a temporary folder, hand them to the manager by import or drop, then
 * change the row selection and read back the file list and the sequence. The sequence holds row
 * indices in playing order, so it depends on the list it points into: deleting files, restoring
 * state and joining the files' events must keep the two in step.
 */
#include "render/PreviewConfigWindow.h"
#include "render/RenderTestSupport.h"

#include <gtest/gtest.h>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace PreviewRendererManagerTestFile
{

namespace
{
    using Files = juce::Array<juce::File>;

    // Each test gets an empty folder and a new manager. The folder is declared first, so it
    // outlives the manager on destruction.
    struct ManagerFixture : public ::testing::Test
    {
        kvtest::TempFolder folder;
        PreviewRendererManager manager;

        // The default 2 beats last 1 s at 120 BPM and the file ends half a second later, at 1.5 s,
        // whatever the ppq.
        juce::File midi (const juce::String& name, int ppq = 480, double beats = 2.0)
        {
            return rendertest::writeMidiFile (folder / name, ppq, 0.0, beats);
        }

        juce::TableListBox& table()   { return manager.getTable().fileTable; }
    };

    void saveScreenshot (juce::Component& c, const juce::String& name)
    {
        const auto folder = juce::File::getCurrentWorkingDirectory().getParentDirectory().getChildFile ("screenshots");
        folder.createDirectory();
        const auto file = folder.getChildFile (name + ".png");
        // A FileOutputStream opens an existing file at its end, so an old picture would stay in
        // front of the new one.
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat().writeImageToStream (c.createComponentSnapshot (c.getLocalBounds()), out);
    }
}

TEST_F (ManagerFixture, DroppingFilesAddsOnlyExactMidExtensionsAndMakesThemTheSequence)
{
    const auto a = midi ("a.mid");
    // Valid MIDI like a.mid, so just the upper-case extension can be why it is refused.
    const auto b = midi ("b.MID");
    const auto c = folder / "c.txt";
    c.replaceWithText ("x");

    manager.getTable().filesDropped ({ a.getFullPathName(), b.getFullPathName(), c.getFullPathName() }, 0, 0);

    EXPECT_EQ (manager.getMidiFiles(), Files { a });
    EXPECT_EQ (manager.getSequence(), juce::Array<int> { 0 });
    EXPECT_TRUE (table().isRowSelected (0));
}

TEST_F (ManagerFixture, SelectingRowsAppendsNewOnesAndOtherChangesRebuildInListOrder)
{
    // Importing selects every row, hence the clearing before rows are picked one at a time.
    manager.importMidiFiles ({ midi ("r0.mid"), midi ("r1.mid"), midi ("r2.mid") });
    table().deselectAllRows();
    EXPECT_TRUE (manager.getSequence().isEmpty());

    table().selectRow (2, false, true);
    // The last argument keeps row 2 selected. The sequence becomes 2, 0: the order of picking, not
    // of the rows.
    table().selectRow (0, false, false);
    EXPECT_EQ (manager.getSequence(), (juce::Array<int> { 2, 0 }));

    table().deselectRow (2);
    EXPECT_EQ (manager.getSequence(), juce::Array<int> { 0 });
}

TEST_F (ManagerFixture, DeletingSelectedRowsRemovesTheFilesAndEmptiesTheSequence)
{
    const auto keep = midi ("keep.mid");
    manager.importMidiFiles ({ midi ("gone.mid"), keep });
    table().selectRow (0, false, true);

    // After the deletion keep.mid moves from row 1 to row 0. A sequence still holding 0 would now
    // play a file nobody selected.
    manager.getTable().deleteKeyPressed (0);

    EXPECT_EQ (manager.getMidiFiles(), Files { keep });
    EXPECT_TRUE (manager.getSequence().isEmpty());
}

TEST_F (ManagerFixture, StateRoundTripsAndDropsMissingFilesAndIndicesOutOfRange)
{
    manager.importMidiFiles ({ midi ("one.mid"), midi ("two.mid"), midi ("three.mid") });
    table().deselectAllRows();
    table().selectRow (2, false, true);
    table().selectRow (0, false, false);

    juce::XmlElement holder ("previewRenderingState");
    // The holder takes ownership of the released element, and setState is given this parent, not
    // the element itself.
    holder.addChildElement (manager.getState().release());

    PreviewRendererManager restored;
    restored.setState (holder);
    EXPECT_EQ (restored.getMidiFiles(), manager.getMidiFiles());
    EXPECT_EQ (restored.getSequence(), (juce::Array<int> { 2, 0 }));
    // The table's selection has no order of its own, so 2, 0 has to come from the saved sequence.
    EXPECT_TRUE (restored.getTable().fileTable.isRowSelected (2));

    // The last file goes: its index is out of range after restoring.
    (folder / "three.mid").deleteFile();
    // Rows 0 and 1 keep their places without the third file, so 2, 0 shrinks to 0.
    PreviewRendererManager shorter;
    shorter.setState (holder);
    EXPECT_EQ (shorter.getMidiFiles().size(), 2);
    EXPECT_EQ (shorter.getSequence(), juce::Array<int> { 0 });
}

TEST_F (ManagerFixture, ConcatenationPlaysFilesOneAfterAnotherAndSkipsUnreadableOnes)
{
    // 4 beats and 2 beats at 120 BPM end (with their end markers) at 2.5 s and 1.5 s.
    const auto first = midi ("first.mid", 480, 4.0);
    const auto broken = folder / "broken.mid";
    broken.replaceWithText ("not midi");
    const auto second = midi ("second.mid", 96, 2.0);
    manager.importMidiFiles ({ first, broken, second });
    // Import takes the broken file and selects it too; it is passed over when the files are
    // joined.
    ASSERT_EQ (manager.getSequence().size(), 3);

    const auto sequence = manager.getConcatenatedInputMidiSequence();
    juce::Array<double> allNotesOff;

    for (const auto* e : sequence)
        if (e->message.isAllNotesOff())
            allNotesOff.add (e->message.getTimeStamp());

    // One all-notes-off closes each readable file. The second falls at 2.5 + 1.5 = 4.0 s, so the
    // broken file between them adds neither an event nor a gap.
    ASSERT_EQ (allNotesOff.size(), 2);
    EXPECT_NEAR (allNotesOff[0], 2.5, 1e-6);
    EXPECT_NEAR (allNotesOff[1], 4.0, 1e-6);
}

TEST_F (ManagerFixture, FilesOfDifferentResolutionWithTheSameMusicLastTheSame)
{
    const auto fine = midi ("fine.mid", 480);
    const auto coarse = midi ("coarse.mid", 96);

    manager.importMidiFiles ({ fine });
    const auto a = manager.getConcatenatedInputMidiSequence();
    // This leaves just the coarse file in the sequence; with both, the end would be at 3.0 s.
    manager.importMidiFiles ({ coarse });
    const auto b = manager.getConcatenatedInputMidiSequence();

    EXPECT_NEAR (a.getEndTime(), 1.5, 1e-6);
    EXPECT_NEAR (b.getEndTime(), a.getEndTime(), 1e-6);
}

TEST_F (ManagerFixture, WindowShowsTheListsInTheirLayoutAndDoneHidesIt)
{
    manager.importMidiFiles ({ midi ("C3.mid"), midi ("D3.mid") });
    juce::Component anchor;
    anchor.setBounds (100, 100, 400, 300);

    manager.showOptionsWindow (&anchor);
    auto& window = manager.getWindow();
    kvtest::pumpFor (100);

    EXPECT_TRUE (window.isVisible());
    EXPECT_TRUE (window.isAlwaysOnTop());
    EXPECT_EQ (window.getName(), "Preview Rendering Configuration");

    auto& content = manager.getTable();
    EXPECT_EQ (content.getWidth(), 300);
    EXPECT_EQ (content.importButton.getBounds(), juce::Rectangle<int> (0, 0, 150, 20));
    EXPECT_EQ (content.fileTable.getBounds(), juce::Rectangle<int> (0, 20, 150, 295));
    EXPECT_EQ (content.sequenceList.list.getBounds(), juce::Rectangle<int> (150, 20, 150, 295));
    EXPECT_EQ (content.doneButton.getBounds().getCentre().x, 150);
    // Two rows, since the import put both files in the sequence.
    EXPECT_EQ (content.sequenceList.list.getModel()->getNumRows(), 2);
    saveScreenshot (window, "PreviewRenderingConfiguration");

    // triggerClick posts a message instead of clicking at once, so the window hides only while
    // messages are pumped.
    content.doneButton.triggerClick();
    kvtest::pumpFor (50);
    EXPECT_FALSE (window.isVisible());
}

} // namespace PreviewRendererManagerTestFile
