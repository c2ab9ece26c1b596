// The host preset bar on a real "Channel Presets" folder and graph: "Save As" with the graph's
// proposed name, save, overwrite, rename (which reloads), remove, legal file names, failed
// writes; and favourite, share and rating, which act only while the desktop link is connected.

#include "plugin/host/PluginUIWindow.h"
#include "plugin/host/ui/PresetManager.h"
#include "plugin/presets/PresetFile.h"
#include "plugin/presets/PresetFileMenu.h"

#include "HostTestSupport.h"
#include "HostViewsTestSupport.h"
#include "support/plugin/LinkSession.h"

#include <gtest/gtest.h>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace PresetBarTestFile
{

namespace
{
    /** The part of the host editor document that the graph talks to: its preset bar. */
    struct BarView : public GraphDocumentView
    {
        void presetFileLoaded() override    { if (bar != nullptr) bar->presetFileLoaded(); }
        std::unique_ptr<juce::DocumentWindow> createRoutingWindow (const juce::ValueTree&) override { return {}; }
        PresetManager* bar = nullptr;
    };

    juce::StringArray poolItems (juce::ComboBox& pool)
    {
        juce::StringArray items;
        for (int i = 0; i < pool.getNumItems(); ++i)
            items.add (pool.getItemText (i));
        return items;
    }

    juce::StringArray filesIn (const juce::File& folder)
    {
        juce::StringArray names;
        for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, false))
            names.add (f.getFileName());
        names.sort (false);
        return names;
    }

    /** A chain of "Delay", "Echo" and "Fuzz" in a graph, with the channel-preset folder set. */
    struct PresetBar : public ::testing::Test
    {
        PresetBar()
        {
            PluginUIWindow::setWindowsEnabled (false);
            UserInfo user;
            user.id = 7;
            user.channelPresetsFolder = folder.getFullPathName();
            sandbox.manager->setUserInfo (user);

            for (auto* name : { "Delay", "Echo", "Fuzz" })
                kvtest::putPlugin (chain, slot++, kvtest::testPlugin (name));
        }

        ~PresetBar() override
        {
            kvtest::pumpFor (20);
            PluginUIWindow::setWindowsEnabled (windowsWereEnabled);
        }

        /** Answers the name editor that the bar opened. */
        void answer (const juce::String& text, bool accept)
        {
            auto* editor = bar.getNameEditor();
            ASSERT_NE (editor, nullptr);
            editor->setText (text, false);
            if (accept)
                bar.textEditorReturnKeyPressed (*editor);
            else
                bar.textEditorEscapeKeyPressed (*editor);
        }

        const bool windowsWereEnabled = PluginUIWindow::areWindowsEnabled();
        kvtest::HostSandbox sandbox;
        juce::File folder = sandbox.folder.get().getChildFile ("Channel Presets");
        juce::ValueTree chain = kvtest::makeChain (5);
        FilterGraph graph { chain, true };
        int slot = 0;
        kvtest::RecordedErrors errors;
        PresetManager bar { graph, FX::getPresetList (folder.getFullPathName()) };
    };
}

TEST_F (PresetBar, SaveAsProposesTheChainsNameAndFillsThePool)
{
    bar.setBounds (0, 0, 711, 32);
    EXPECT_EQ (bar.getRating().getBounds(), juce::Rectangle<int> (286, 5, 80, 22));
    EXPECT_EQ (bar.getPool().getTextWhenNothingSelected(), "(default)");

    // "Save" with an empty pool does nothing.
    PresetManager::onContextMenuClicked (PresetManager::saveItem, &bar);
    EXPECT_EQ (bar.getNameEditor(), nullptr);
    EXPECT_FALSE (folder.exists());

    // "Save As" proposes the graph's name in place; Escape saves nothing.
    PresetManager::onContextMenuClicked (PresetManager::saveAsItem, &bar);
    ASSERT_NE (bar.getNameEditor(), nullptr);
    EXPECT_EQ (bar.getNameEditor()->getText(), "Delay + 2");
    EXPECT_EQ (bar.getNameEditor()->getBounds(), bar.getPool().getBounds());
    answer ("Delay + 2", false);
    EXPECT_EQ (bar.getNameEditor(), nullptr);
    EXPECT_TRUE (filesIn (folder).isEmpty());

    PresetManager::onContextMenuClicked (PresetManager::saveAsItem, &bar);
    answer ("Warm", true);
    EXPECT_EQ (filesIn (folder), juce::StringArray { "Warm.kgraph" });
    EXPECT_EQ (poolItems (bar.getPool()), juce::StringArray { "Warm" });
    EXPECT_EQ (bar.getPool().getText(), "Warm");

    // Saving again under an existing name overwrites it and adds nothing.
    bar.savePreset ("Warm");
    bar.savePreset ("Cold");
    EXPECT_EQ (poolItems (bar.getPool()), (juce::StringArray { "Warm", "Cold" }));
    EXPECT_EQ (filesIn (folder), (juce::StringArray { "Cold.kgraph", "Warm.kgraph" }));
    EXPECT_TRUE (errors.shown.isEmpty());

    // Choosing the current preset loads nothing; another one loads its file.
    chain.getChild (2).removeAllChildren (nullptr);
    bar.loadPreset ("Cold");
    EXPECT_EQ (chain.getChild (2).getNumChildren(), 0);
    bar.loadPreset ("Warm");
    EXPECT_EQ (chain.getChild (2).getChildWithName (FX::Ids::plugin).getProperty (FX::Ids::name).toString(), "Fuzz");
}

TEST_F (PresetBar, RenameReloadsAndRemoveDeletesAtOnce)
{
    bar.savePreset ("Warm");
    bar.savePreset ("Cold");
    bar.getPool().setText ("Warm", juce::dontSendNotification);

    // Renaming to another preset's name changes nothing.
    PresetManager::onContextMenuClicked (PresetManager::renameItem, &bar);
    answer ("Cold", true);
    EXPECT_EQ (filesIn (folder), (juce::StringArray { "Cold.kgraph", "Warm.kgraph" }));

    PresetManager::onContextMenuClicked (PresetManager::renameItem, &bar);
    EXPECT_EQ (bar.getNameEditor()->getText(), "Warm");
    answer ("Mellow", true);
    EXPECT_EQ (filesIn (folder), (juce::StringArray { "Cold.kgraph", "Mellow.kgraph" }));
    EXPECT_EQ (poolItems (bar.getPool()), (juce::StringArray { "Mellow", "Cold" }));
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return bar.getCurrentPresetName() == "Mellow"; }));
    EXPECT_EQ (bar.getPool().getText(), "Mellow");

    // "Remove" asks nothing: file and entry go, and the pool shows "(default)".
    PresetManager::onContextMenuClicked (PresetManager::removeItem, &bar);
    EXPECT_EQ (filesIn (folder), juce::StringArray { "Cold.kgraph" });
    EXPECT_EQ (poolItems (bar.getPool()), juce::StringArray { "Cold" });
    EXPECT_TRUE (bar.getPool().getText().isEmpty());

    // The pool's menu needs a pop-up click on a pool that shows a name.
    const auto rightClick = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier);
    bar.mouseDown (kvtest::mouseAt (bar.getPool(), 10, 10, rightClick));
    EXPECT_FALSE (kvtest::closeShownMenus());
    bar.getPool().setText ("Cold", juce::dontSendNotification);
    bar.mouseDown (kvtest::mouseAt (bar.getPool(), 10, 10));
    EXPECT_FALSE (kvtest::closeShownMenus());
    bar.mouseDown (kvtest::mouseAt (bar.getPool(), 10, 10, rightClick));
    EXPECT_TRUE (kvtest::closeShownMenus());
    bar.buttonClicked (&bar.getSaveButton());
    EXPECT_TRUE (kvtest::closeShownMenus());
    kvtest::pumpFor (20);

    // The arrows have no action of their own.
    bar.buttonClicked (&bar.getPreviousButton());
    bar.buttonClicked (&bar.getNextButton());
    EXPECT_EQ (bar.getPool().getText(), "Cold");
    EXPECT_EQ (filesIn (folder), juce::StringArray { "Cold.kgraph" });
}

TEST_F (PresetBar, NamesStayInsideTheFolderAndFailedWritesAreReported)
{
    struct Case { const char* typed; const char* file; };
    for (const auto c : { Case { "../Escape", "Escape.kgraph" }, Case { "a/b\\c", "abc.kgraph" }, Case { " Spaced ", "Spaced.kgraph" } })
    {
        bar.savePreset (c.typed);
        EXPECT_TRUE (folder.getChildFile (c.file).existsAsFile()) << c.typed;
    }

    EXPECT_FALSE (folder.getParentDirectory().getChildFile ("Escape.kgraph").exists());
    EXPECT_EQ (poolItems (bar.getPool()), (juce::StringArray { "Escape", "abc", "Spaced" }));
    EXPECT_TRUE (errors.shown.isEmpty());

    // A file that cannot be written: an alert, and no entry in the pool.
    ASSERT_TRUE (folder.getChildFile ("Stuck.kgraph").createDirectory());
    bar.savePreset ("Stuck");
    bar.savePreset ("..");
    EXPECT_EQ (errors.shown.size(), 2);
    EXPECT_TRUE (errors.shown[0].startsWith ("Error|"));
    EXPECT_EQ (poolItems (bar.getPool()), (juce::StringArray { "Escape", "abc", "Spaced" }));
    EXPECT_NE (bar.getPool().getText(), "Stuck");
}

//==============================================================================
namespace
{
    std::shared_ptr<PresetFile> cloudRecord (int id, int owner, const juce::File& file)
    {
        IpcCommon::PresetData r;
        std::memset (&r, 0, sizeof (r));
        r.id = id;
        r.ownerId = owner;
        r.rating = 3;
        IpcCommon::writeText (r.path, file.getFullPathName());
        IpcCommon::writeText (r.name, file.getFileNameWithoutExtension());
        r.previewId = -1;
        return std::make_shared<PresetFile> (r);
    }

    int intAt (const std::vector<char>& frame, size_t offset)
    {
        int value = 0;
        std::memcpy (&value, frame.data() + offset, 4);
        return value;
    }
}

TEST (PresetBarLink, FavouriteShareAndRatingActOnlyWhileConnected)
{
    kvtest::LinkSession session;
    kvtest::RecordedErrors errors;
    const auto folder = session.homeFolder.get().getChildFile ("Channel Presets");
    UserInfo user;
    user.id = 7;
    user.channelPresetsFolder = folder.getFullPathName();
    session.manager->setUserInfo (user);

    juce::ValueTree chain = kvtest::makeChain (5);
    FilterGraph graph (chain, true);
    PresetManager bar (graph, FX::getPresetList (folder.getFullPathName()));
    bar.setBounds (0, 0, 711, 32);
    BarView view;
    view.bar = &bar;
    graph.setGraphComponent (&view);

    // No active record: favourite and share refuse.
    bar.buttonClicked (&bar.getFavouriteButton());
    bar.buttonClicked (&bar.getShareButton());
    EXPECT_EQ (errors.shown, (juce::StringArray { "Error|You cannot favorite non-cloud preset", "Error|You cannot share non-cloud preset" }));

    // The graph makes a record active: the bar shows its name, flags and rating.
    auto own = cloudRecord (12, 7, folder.getChildFile ("Shared Chain.kgraph"));
    graph.loadPreset (own);
    EXPECT_EQ (graph.getActivePreset(), own.get());
    EXPECT_EQ (bar.getRating().getSelectedSection(), 3);
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return bar.getPool().getText() == "Shared Chain"; }));

    // Offline: favourite refuses, the rating only changes on screen, share leaves the record.
    errors.shown.clear();
    bar.buttonClicked (&bar.getFavouriteButton());
    EXPECT_EQ (errors.shown, juce::StringArray { "Error|You cannot favorite non-cloud preset" });
    EXPECT_FALSE (own->isFaved());
    auto& rating = bar.getRating();
    rating.mouseDown (kvtest::mouseAt (rating, 75, 10));
    rating.clicked();
    EXPECT_EQ (rating.getSelectedSection(), 0);
    EXPECT_EQ ((int) own->getRating(), 3);
    bar.buttonClicked (&bar.getShareButton());
    EXPECT_FALSE (kvtest::closeShownMenus());
    PresetManager::onShareMenuClicked (1, &bar, 12);
    EXPECT_FALSE (own->isShared());
    EXPECT_FALSE (bar.getShareButton().getToggleState());

    ASSERT_TRUE (session.connect());
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return session.client().isOnline(); }));

    // Share: the menu opens; dismissed, nothing is sent and the record stays unshared.
    bar.buttonClicked (&bar.getShareButton());
    EXPECT_TRUE (kvtest::closeShownMenus());
    kvtest::pumpFor (20);
    EXPECT_FALSE (own->isShared());

    // Favourite sends (id, flag) at once.
    bar.buttonClicked (&bar.getFavouriteButton());
    auto frame = session.peer->readFrame();
    ASSERT_TRUE (frame.has_value());
    ASSERT_EQ (frame->size(), 8u);
    EXPECT_EQ (intAt (*frame, 0), 12);
    EXPECT_EQ ((*frame)[4], 1);
    EXPECT_TRUE (own->isFaved());
    EXPECT_TRUE (bar.getFavouriteButton().getToggleState());

    // "Everyone" sends the share request; only then is the record shared.
    PresetManager::onShareMenuClicked (1, &bar, 12);
    frame = session.peer->readFrame();
    ASSERT_TRUE (frame.has_value());
    EXPECT_EQ (frame->size(), 2056u);
    EXPECT_EQ (intAt (*frame, 0), 12);
    EXPECT_TRUE (own->isShared());
    EXPECT_TRUE (bar.getShareButton().getToggleState());

    // Hovering the third star lights three in the over look; leaving shows the rating again.
    rating.mouseMove (kvtest::mouseAt (rating, 7 + 2 * 13 + 4, 10));
    EXPECT_EQ (rating.getHoverSection(), 3);
    EXPECT_TRUE (rating.imageForStar (3).getPixelAt (6, 5) == PresetManager::presets_rating_yellow_star_png().getPixelAt (6, 5));
    EXPECT_TRUE (rating.imageForStar (4).getPixelAt (6, 5) == PresetManager::presets_rating_black_star_png().getPixelAt (6, 5));
    rating.mouseExit (kvtest::mouseAt (rating, 100, 10));
    EXPECT_EQ (rating.getHoverSection(), 0);

    // A click on the fourth star rates 4; right of the fifth rates 0; each is sent.
    for (const auto [x, expected] : { std::pair { 7 + 3 * 13 + 2, 4 }, std::pair { 75, 0 } })
    {
        rating.mouseDown (kvtest::mouseAt (rating, x, 10));
        rating.clicked();
        EXPECT_EQ (rating.getSelectedSection(), expected);
        frame = session.peer->readFrame();
        ASSERT_TRUE (frame.has_value());
        ASSERT_EQ (frame->size(), 12u);
        EXPECT_EQ (intAt (*frame, 0), 12);
        EXPECT_EQ (intAt (*frame, 4), expected);
        EXPECT_EQ ((int) own->getRating(), expected);
    }

    // Somebody else's record cannot be shared.
    errors.shown.clear();
    graph.loadPreset (cloudRecord (13, 99, folder.getChildFile ("Theirs.kgraph")));
    bar.buttonClicked (&bar.getShareButton());
    EXPECT_EQ (errors.shown, juce::StringArray { "Error|You cannot share preset which doesn't belong to you" });

    graph.setGraphComponent (nullptr);
}

} // namespace PresetBarTestFile
