// The tags panel: which tags show, their order, the toggles, edit mode and binding files.

#include "client/model/records/KVMediaLibTag.h"
#include "client/ui/library/tags/KVTagsPanel.h"
#include "client/ui/library/tags/KVTagsPanelHost.h"
#include "support/Screenshots.h"

#include <gtest/gtest.h>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace KVTagsPanelTestFile
{

namespace
{
    // Drives a panel of tag buttons through its public calls and reads back which buttons show, in
    // what order and where. The usual path is setUsedTags with the ids in use, then filterTags
    // with a text and a kind mask; outside edit mode a tag whose id is not in use stays hidden.
    // The fixture shares seven tags of several kinds, and a counting listener records the change
    // calls the panel sends.
    struct Counter : public KVTagsPanel::Listener
    {
        void tagsAndOptionsChanged() override { ++count; }
        int count = 0;
    };

    struct Tags : public ::testing::Test
    {
        Tags()
        {
            for (auto* t : { &rock, &samba, &bass, &calm, &drum, &tempo, &pads })
                panel.addTag (t);
            panel.setSize (600, 200);
            panel.addListener (&counter);
        }

        // The counter is declared after the panel and so is destroyed first; it has to leave the
        // listener list before that.
        ~Tags() override { panel.removeListener (&counter); }

        // Reads names by button index, so it relies on getTags() and the buttons keeping the same
        // order. That index order is also the order the tests compare.
        juce::StringArray shown()
        {
            juce::StringArray names;
            for (int i = 0; i < panel.getNumTagButtons(); ++i)
                if (panel.getTagButton (i)->isVisible())
                    names.add (panel.getTags()[i]->getValue());
            return names;
        }

        void useAll() { panel.setUsedTags ({ 1, 2, 3, 4, 5, 6, 7 }); }

        // The panel is given pointers to these tags, so they are declared before it and outlive
        // it.
        KVMediaLibTag rock { 1, "genre", "Rock", 1 }, samba { 2, "genre", "Samba", 1 }, bass { 3, "", "Bass", 1 },
                      calm { 4, "mood", "calm", 1 }, drum { 5, "type2", "Drum", 1 }, tempo { 6, "Tempo", "120", 1 },
                      pads { 7, "", "pads", 1 };
        KVTagsPanel panel { false };
        Counter counter;
    };
}

TEST_F (Tags, UsedTagsShowSortedByNameOrGroupedByKind)
{
    useAll();
    panel.filterTags ({}, 0);
    EXPECT_EQ (shown(), juce::StringArray ({ "120", "Bass", "calm", "Drum", "pads", "Rock", "Samba" }));

    // Mask 8 groups instead of sorting purely by name: genre, the empty kind, Tempo, type2, then
    // mood, with names in order inside a group.
    panel.filterTags ({}, 8);
    EXPECT_EQ (shown(), juce::StringArray ({ "Rock", "Samba", "Bass", "pads", "120", "Drum", "calm" }));

    // A tempo tag reads "TEMPO" but is matched by its value.
    EXPECT_EQ (panel.getTagButton (panel.getTags().indexOf (&tempo))->getButtonText(), "TEMPO");
}

TEST_F (Tags, TextAndKindsNarrowTheList)
{
    useAll();
    struct Case { const char* text; juce::uint64 mask; juce::StringArray expected; };
    // Bit 1 stands for the empty kind, 2 for genre and 4 for mood; 0 sets no limit. "ba" is found
    // inside "Samba", while "Bass" drops out of the first case because its kind is empty. Without
    // bit 8, 1 | 2 still sorts by name across both kinds.
    const Case cases[] = {
        { "ba", 2, { "Samba" } },
        { "BA", 0, { "Bass", "Samba" } },
        { "",   4, { "calm" } },
        { "",   1 | 2, { "Bass", "pads", "Rock", "Samba" } },
        { "12", 0, { "120" } },
    };
    for (const auto& c : cases)
    {
        panel.filterTags (c.text, c.mask);
        EXPECT_EQ (shown(), c.expected) << c.text << " " << (int) c.mask;
    }
}

TEST_F (Tags, ATagNoLongerUsedIsSwitchedOffAndTheListenersHear)
{
    useAll();
    panel.filterTags ({}, 0);
    // The index is looked up after filterTags because filtering reorders the tags. The toggle is
    // set silently, so the listener hears nothing of it.
    panel.getTagButton (panel.getTags().indexOf (&calm))->setToggleState (true, juce::dontSendNotification);
    panel.setUsedTags ({ 1 });
    // Zeroed after setUsedTags, so the single call counted below comes from filterTags.
    counter.count = 0;
    panel.filterTags ({}, 0);
    EXPECT_EQ (shown(), juce::StringArray ({ "Rock" }));
    EXPECT_TRUE (panel.getSelectedTags().isEmpty());
    EXPECT_EQ (counter.count, 1);

    // In edit mode every tag shows.
    panel.setEditMode (true);
    panel.filterTags ({}, 0);
    EXPECT_EQ (shown().size(), 7);
}

TEST_F (Tags, ShowOnlyAndUpToExcludeEachOther)
{
    auto& showOnly = panel.getShowOnlyToggle();
    auto& upTo = panel.getUpToToggle();
    EXPECT_TRUE (panel.getShowOnly());

    upTo.setToggleState (true, juce::sendNotificationSync);
    EXPECT_FALSE (showOnly.getToggleState());
    showOnly.setToggleState (true, juce::sendNotificationSync);
    EXPECT_FALSE (upTo.getToggleState());
    showOnly.setToggleState (false, juce::sendNotificationSync);
    EXPECT_FALSE (showOnly.getToggleState() || upTo.getToggleState());
    // Three clicks give three calls: the toggle switched off as a side effect adds none of its
    // own.
    EXPECT_EQ (counter.count, 3);
}

TEST_F (Tags, LeavingEditModeRestoresTheSelectionFromBefore)
{
    useAll();
    panel.filterTags ({}, 0);
    panel.setSelectedTags ({ &rock });
    panel.setEditMode (true);
    panel.setSelectedTags ({ &calm, &bass });
    panel.setEditMode (true);   // twice: the first saved selection stays
    panel.setEditMode (false);
    // Calm and Bass, selected during editing, are dropped. Had the second setEditMode (true) saved
    // again, they would come back here instead of Rock.
    EXPECT_EQ (panel.getSelectedTags(), juce::Array<KVMediaLibTag*> ({ &rock }));
}

TEST_F (Tags, LookupsIgnoreCaseAndListenersCanBeRemovedOnceEach)
{
    EXPECT_EQ (panel.getTagByName ("CALM"), &calm);
    EXPECT_EQ (panel.getTagByName ("none"), nullptr);

    // Adding a tag the panel already holds makes no second button.
    panel.addTag (&calm);
    EXPECT_EQ (panel.getNumTagButtons(), 7);

    Counter twice;
    panel.addListener (&twice);
    panel.addListener (&twice);
    panel.notify();
    // A listener added twice is called twice per notify. One removal takes away one entry, so the
    // next notify adds just 1, giving 3.
    EXPECT_EQ (twice.count, 2);
    panel.removeListener (&twice);
    panel.notify();
    EXPECT_EQ (twice.count, 3);
    // Removes the remaining entry, since this local counter is destroyed before the fixture's
    // panel.
    panel.removeListener (&twice);
}

TEST_F (Tags, ARowEndingShortOfTheMarginIsJustified)
{
    // Three buttons whose row ends 7 pixels short, and one that wraps.
    KVTagsPanel flow (false);
    KVMediaLibTag a (1, "", "tag", 1), b (2, "", "tag", 1), c (3, "", "tag", 1), d (4, "", "tag", 1);
    for (auto* t : { &a, &b, &c, &d })
        flow.addTag (t);
    const int w = flow.getTagButton (0)->getWidth();
    flow.setUsedTags ({ 1, 2, 3, 4 });
    // Margins of 15 at both sides, three buttons, two gaps of 6 and 7 spare pixels, too few for a
    // fourth button.
    flow.setSize (15 + 3 * w + 2 * 6 + 7 + 15, 200);
    flow.filterTags ({}, 0);

    EXPECT_EQ (flow.getTagButton (0)->getX(), 15);
    // The 7 spare pixels are shared over two gaps in whole pixels, 7 / 2 = 3, so the second button
    // moves by 3 and the third by 6; one pixel is left over.
    EXPECT_EQ (flow.getTagButton (1)->getX(), 15 + w + 6 + 3);
    EXPECT_EQ (flow.getTagButton (2)->getX(), 15 + 2 * (w + 6) + 6);
    EXPECT_EQ (flow.getTagButton (3)->getX(), 15);
    EXPECT_GT (flow.getTagButton (3)->getY(), flow.getTagButton (0)->getY());
}

TEST_F (Tags, TheReducedPanelShowsItselfThroughItsBarAsMoodTagsAreUsed)
{
    struct Bar : public juce::Component, public KVTagsPanelHost
    {
        void notify() override {}
        void setTagsPanelVisible (bool v) override { if (panel != nullptr) panel->setVisible (v); ++calls; }
        KVTagsPanel* panel = nullptr;
        int calls = 0;
    } bar;

    // The panel is never handed its host; it is just added to the bar as a child component.
    KVTagsPanel reduced (true);
    bar.panel = &reduced;
    bar.addAndMakeVisible (reduced);
    for (auto* t : { &rock, &calm, &drum })
        reduced.addTag (t);
    reduced.addTag (&drum);
    EXPECT_EQ (reduced.getTypeTags().size(), 1);
    EXPECT_EQ (reduced.getGenresTags().size(), 1);

    // Rock is a genre tag: it counts as used, but without a mood tag in use the panel hides. Id 4,
    // calm, is a mood tag and brings it back, with no filterTags call in between.
    reduced.setUsedTags ({ 1 });
    EXPECT_FALSE (reduced.isVisible());
    EXPECT_EQ (reduced.getUsedTagsForList().size(), 1);
    reduced.setUsedTags ({ 4 });
    EXPECT_TRUE (reduced.isVisible());
}

TEST_F (Tags, ScreenshotOfTheFullPanel)
{
    useAll();
    panel.filterTags ({}, 8);
    panel.setSelectedTags ({ &rock, &calm });
    panel.resized();
    // Checks that an image file was written, not what it looks like.
    EXPECT_TRUE (kvtest::writeScreenshot (panel, "TagsPanel").existsAsFile());
}

} // namespace KVTagsPanelTestFile
