// The preset browser's tags panel and the binding dialog's tag pool: folding to three rows,
// which tags show in which mode, filtering, tag buttons staying with their tags, and what
// saving a preset's tags sends over the link.

#include "plugin/presets/ui/tags/TagBindingChanges.h"
#include "plugin/presets/ui/tags/TagsPanel.h"
#include "plugin/presets/ui/tags/TagsPool.h"
#include "support/Screenshots.h"
#include "support/plugin/TagFixtures.h"

#include <gtest/gtest.h>

#include <set>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace TagsPanelTestFile
{

namespace
{
    using kvtest::nodeWith;

    // The names go into one list, so a test can check the order of the calls as well as their
    // number.
    struct PanelListener : public TagsPanel::Listener
    {
        void selectionChanged() override                        { calls.add ("selection"); }
        void TagPanelMoreLessStateChanged (TagsPanel&) override  { calls.add ("moreless"); }
        void tagPanelEditModeChanged (TagsPanel&) override       { calls.add ("edit"); }
        juce::StringArray calls;
    };

    /** A panel holding the tags, with a listener that notes its calls. */
    struct ListenedPanel
    {
        ListenedPanel (bool withMoreLess, const juce::Array<KVMediaLibTag*>& tags, int buttonHeight = 28)
            : panel ("tags", withMoreLess, nullptr)
        {
            // The listener is added before the tags, so a call made while the panel is being
            // filled would also show up in a test that compares the whole list.
            panel.addListener (&listener);
            panel.setButtonHeight (buttonHeight);
            for (auto* tag : tags)
                panel.addTag (tag);
        }

        // The listener is declared after the panel and so is destroyed first. It must be removed
        // here, while both still exist.
        ~ListenedPanel()    { panel.removeListener (&listener); }

        TagsPanel panel;
        PanelListener listener;
    };

    /** The distinct tops of the visible shown buttons. */
    std::set<int> rowsOf (const TagsPanel& panel)
    {
        // The set drops duplicates and sorts, so it holds one entry per row from the top down, and
        // its first element is the top row.
        std::set<int> rows;
        for (auto* button : panel.getShownButtons())
            if (button->isVisible())
                rows.insert (button->getY());
        return rows;
    }

    int visibleCount (const TagsPanel& panel)
    {
        int n = 0;
        // A button in the shown list need not be visible, since folding can hide it, so each one
        // is asked.
        for (auto* button : panel.getShownButtons())
            n += button->isVisible() ? 1 : 0;
        return n;
    }

    struct ManyTags
    {
        ManyTags()
        {
            // The tags have ids 100 to 139, types that alternate, and numbers padded to two
            // digits, so that their order as text is also their numeric order.
            for (int i = 0; i < 40; ++i)
                set.add (100 + i, i % 2 == 0 ? "genre" : "mood", "tag" + juce::String (i).paddedLeft ('0', 2));
            preset = nodeWith (1, set.all());
        }

        kvtest::TagSet set;
        // Declared after the set, so the preset is destroyed before the tags it was built from.
        std::unique_ptr<KVMediaLibFile> preset;
    };

    // Brings a panel to its normal browsing state for one preset. The order matters: the filter
    // hides tags that the presets do not carry, so the used tags must be set before it runs, and
    // the buttons can be placed only once it is known which of them show.
    void showAll (TagsPanel& panel, KVMediaLibFile& preset, int width)
    {
        panel.setSize (width, 200);
        panel.setUsedTags (juce::Array<KVMediaLibFile*> { &preset });
        panel.setUsedSubBank (juce::Array<KVMediaLibFile*> { &preset });
        // An empty text matches every tag, so here the filter decides only by what the preset
        // carries.
        panel.filterTags ({});
        panel.updateButtonsPositions (width);
    }
}

TEST (TagsPanel, CollapsedShowsThreeRowsAndMoreThenExpandsWithLessAtTheTop)
{
    for (int height : { 15, 28 })
    {
        ManyTags tags;
        ListenedPanel listened (true, tags.set.all(), height);
        auto& panel = listened.panel;
        auto& listener = listened.listener;
        panel.updateButtonsSizes();
        showAll (panel, *tags.preset, 300);

        ASSERT_FALSE (panel.isExpanded());
        auto* moreLess = panel.getMoreLessButton();
        // Rows start at 8 and follow each other by the button height plus 3: 8, 26 and 44 for
        // height 15, and 8, 39 and 70 for height 28.
        EXPECT_EQ (rowsOf (panel), (std::set<int> { 8, 8 + height + 3, 8 + 2 * (height + 3) })) << height;
        EXPECT_LT (visibleCount (panel), 40);
        EXPECT_TRUE (moreLess->isVisible());
        EXPECT_EQ (moreLess->getButtonText(), "More...");
        // While folded, the button sits against the right edge of the 300 pixel wide panel.
        EXPECT_EQ (moreLess->getRight(), 300);

        // The handler is called directly, so the new state can be checked at once without running
        // the message loop.
        panel.buttonClicked (moreLess);
        EXPECT_TRUE (panel.isExpanded());
        EXPECT_EQ (moreLess->getButtonText(), "...Less");
        EXPECT_EQ (moreLess->getPosition(), juce::Point<int> (2, 4));
        EXPECT_EQ (visibleCount (panel), 40);
        // The rows move down by one button height to make room for "...Less" at the top: the first
        // is now at 23 or 36 instead of 8.
        EXPECT_EQ (*rowsOf (panel).begin(), height + 8);
        EXPECT_LE (panel.getHeight(), 200);
        // The list covers the panel's whole life so far, so this also shows that filling,
        // filtering and the first layout told the listener nothing.
        EXPECT_EQ (listener.calls, juce::StringArray { "moreless" });

        if (height == 15)
        {
            // The width is set again with the height that the panel chose for itself when it
            // expanded.
            panel.setSize (300, panel.getHeight());
            kvtest::writeScreenshot (panel, "TagsPanel-expanded");
            panel.buttonClicked (moreLess);
            kvtest::writeScreenshot (panel, "TagsPanel-collapsed");
        }
    }
}

TEST (TagsPanel, WithoutMoreLessAllRowsShowAndNewTagsWaitForTheFilter)
{
    ManyTags tags;
    TagsPanel panel ("tags", false, nullptr);
    // With no button to unfold it, such a panel is expanded from the start.
    ASSERT_TRUE (panel.isExpanded());
    for (auto* tag : tags.set.all())
        panel.addTag (tag);
    // A new tag gets its button at once, but the button stays hidden until a filter run decides
    // about it.
    for (auto* tag : tags.set.all())
        EXPECT_FALSE (panel.getButtonForTag (tag)->isVisible());

    showAll (panel, *tags.preset, 300);
    EXPECT_EQ (visibleCount (panel), 40);
    EXPECT_EQ (panel.getMoreLessButton(), nullptr);
}

TEST (TagsPanel, UntypedTagsNeverShowSubBankTagsOnlyInEditMode)
{
    kvtest::TagSet set;
    auto* rock = set.add (1, "genre", "Rock");
    auto* loose = set.add (2, "", "loose");
    auto* bank = set.add (3, "type2", "Bank A");
    auto* calm = set.add (4, "mood", "Calm");
    // The preset lacks calm, so browsing hides that tag and edit mode has to offer it unticked.
    auto preset = nodeWith (10, { rock, loose, bank });

    ListenedPanel listened (true, set.all());
    auto& panel = listened.panel;
    auto& listener = listened.listener;
    // An untyped tag gets no button at all, so callers of getButtonForTag must expect null even
    // for a tag that was added.
    EXPECT_EQ (panel.getButtonForTag (loose), nullptr);

    showAll (panel, *preset, 400);
    // Rock alone remains: calm is not carried by the preset, and bank is kept apart as a sub-bank
    // tag because of its type "type2".
    EXPECT_EQ (panel.getShownButtons(), (juce::Array<TagsPanel::TagButton*> { panel.getButtonForTag (rock) }));
    EXPECT_EQ (panel.getUsedSubBankTags(), juce::Array<KVMediaLibTag*> { bank });
    EXPECT_FALSE (panel.getButtonForTag (bank)->isVisible());

    // Edit mode offers the typed tags whether or not the preset carries them, and the toggle
    // states start from what it carries: rock and bank are on, calm is off.
    panel.bindUnbindTags (preset.get());
    EXPECT_TRUE (panel.isEditMode());
    EXPECT_EQ (panel.getMoreLessButton()->getButtonText(), "Save tags");
    EXPECT_TRUE (panel.getButtonForTag (bank)->isVisible());
    EXPECT_TRUE (panel.getButtonForTag (bank)->getToggleState());
    EXPECT_TRUE (panel.getButtonForTag (rock)->getToggleState());
    EXPECT_FALSE (panel.getButtonForTag (calm)->getToggleState());
    EXPECT_TRUE (panel.getButtonForTag (calm)->isVisible());
    // The edit change is told before the expansion that comes with it.
    EXPECT_EQ (listener.calls, (juce::StringArray { "edit", "moreless" }));
    kvtest::writeScreenshot (panel, "TagsPanel-edit");

    // Leaves edit mode without a click on "Save tags". The toggles set for editing are cleared, so
    // they do not turn into a browsing selection, and the panel folds again.
    panel.setEditMode (false);
    EXPECT_FALSE (panel.getButtonForTag (bank)->isVisible());
    EXPECT_FALSE (panel.getButtonForTag (rock)->getToggleState());
    EXPECT_EQ (panel.getButtonForTag (rock)->findColour (juce::TextButton::textColourOffId), juce::Colours::whitesmoke);
    EXPECT_FALSE (panel.isExpanded());
}

TEST (TagsPanel, FilterHidesUnmatchedKeepingToggleAndDropsTagsThePresetsLack)
{
    kvtest::TagSet set;
    auto* rock = set.add (1, "genre", "Rock");
    auto* rockabilly = set.add (2, "genre", "Rockabilly");
    auto* calm = set.add (3, "mood", "Calm");
    auto all = nodeWith (1, { rock, rockabilly, calm });
    auto some = nodeWith (2, { calm });

    ListenedPanel listened (false, set.all());
    auto& panel = listened.panel;
    showAll (panel, *all, 400);
    for (auto* tag : { rock, rockabilly, calm })
        panel.getButtonForTag (tag)->setToggleState (true, juce::dontSendNotification);

    panel.filterTags ("calm");
    EXPECT_FALSE (panel.getButtonForTag (rock)->isVisible());
    EXPECT_TRUE (panel.getButtonForTag (rock)->getToggleState());
    // All three buttons are still toggled, but a hidden one does not count as selected, so only
    // calm is reported.
    EXPECT_EQ (panel.getSelectedTags(), juce::Array<KVMediaLibTag*> { calm });

    // Only "calm" is carried now: a matching tag the presets lack is hidden and let go.
    panel.setUsedTags (juce::Array<KVMediaLibFile*> { some.get() });
    // The text matches rock and rockabilly, which the preset lacks, so both are hidden and toggled
    // off. Calm is carried but does not match, so it is hidden and keeps its toggle.
    panel.filterTags ("rock");
    EXPECT_FALSE (panel.getButtonForTag (rock)->isVisible());
    EXPECT_FALSE (panel.getButtonForTag (rock)->getToggleState());
    EXPECT_FALSE (panel.getButtonForTag (rockabilly)->getToggleState());
    EXPECT_TRUE (panel.getButtonForTag (calm)->getToggleState());
    EXPECT_TRUE (panel.getShownButtons().isEmpty());
    EXPECT_EQ (panel.getHeight(), 28);
    EXPECT_EQ (panel.getRatingBox().getNumPresets(), 1);

    // Calm is hidden at this point, so clearing has to reach the hidden buttons too.
    panel.unselectAllTags();
    EXPECT_FALSE (panel.getButtonForTag (calm)->getToggleState());
}

TEST (TagsPanel, ClicksAndRatingOutsideEditModeChangeTheSelection)
{
    kvtest::TagSet set;
    auto* rock = set.add (1, "genre", "Rock");
    auto preset = nodeWith (1, { rock });
    ListenedPanel listened (true, { rock });
    auto& panel = listened.panel;
    auto& listener = listened.listener;
    showAll (panel, *preset, 300);

    panel.getButtonForTag (rock)->triggerClick();
    // triggerClick posts a message instead of clicking at once, so the message loop must run
    // before the call can arrive.
    kvtest::pumpUntil ([&] { return listener.calls.size() >= 1; });
    EXPECT_EQ (listener.calls, juce::StringArray { "selection" });
    EXPECT_EQ (panel.getSelectedTags(), juce::Array<KVMediaLibTag*> { rock });

    // A minimum rating counts as part of the selection, so it is told through the same callback as
    // a tag click, and without waiting for the message loop.
    panel.getRatingBox().getRating().setRating (3, juce::sendNotification);
    EXPECT_EQ (panel.getMinRating(), 3);
    EXPECT_EQ (listener.calls, (juce::StringArray { "selection", "selection" }));
}

TEST (TagsPanel, TempoTagsReadTempoAndStayWithTheirTags)
{
    kvtest::TagSet set;
    auto* fast = set.add (1, "tempo", "140");
    // The type is written in another case than the first, and both tags must be treated as tempo
    // tags.
    auto* slow = set.add (2, "TEMPO", "70");
    auto* rock = set.add (3, "genre", "Rock");
    auto preset = nodeWith (1, set.all());

    TagsPanel panel ("tags", true, nullptr);
    TagsPool pool;
    pool.setSize (300, 200);
    for (auto* tag : set.all())
    {
        panel.addTag (tag);
        pool.addTag (tag);
    }
    showAll (panel, *preset, 300);

    for (auto* tag : { fast, slow })
        EXPECT_EQ (panel.getButtonForTag (tag)->getButtonText(), "TEMPO");
    // Each pass may put the buttons in another order, and afterwards every button must still carry
    // the value of its own tag.
    for (int flags : { 0, 8 })
    {
        pool.filterTags ({}, flags);
        for (auto* tag : set.all())
        {
            // The panel shows "TEMPO" as the text of tempo buttons, so the tag's value is checked
            // through the component name. The pool shows the value itself.
            EXPECT_EQ (panel.getButtonForTag (tag)->getName(), tag->getValue());
            EXPECT_EQ (pool.getButtonForTag (tag)->getButtonText(), tag->getValue());
        }
    }
    EXPECT_EQ (pool.getTagsInOrder(), (juce::Array<KVMediaLibTag*> { fast, slow, rock }));   // by type: other types rank first
    // Values are compared as text and not as numbers: '1' comes before '7', so "140" precedes
    // "70".
    pool.filterTags ({}, 0);
    EXPECT_EQ (pool.getTagsInOrder(), (juce::Array<KVMediaLibTag*> { fast, slow, rock }));   // by name: "140" < "70" < "Rock"
    ASSERT_NE (rock, nullptr);
}

TEST (TagsPool, FilterByTextAndType)
{
    kvtest::TagSet set;
    auto* rock = set.add (1, "genre", "Rock");
    auto* pop = set.add (2, "genre", "Pop");
    auto* happy = set.add (3, "mood", "Happy");
    auto* loose = set.add (4, "", "loop");
    auto* fast = set.add (5, "tempo", "Fast");

    TagsPool pool;
    pool.setSize (400, 300);
    for (auto* tag : set.all())
        pool.addTag (tag);
    // A tag that is already there and a null pointer are both ignored, so the count stays at five.
    pool.addTag (rock);
    pool.addTag (nullptr);
    EXPECT_EQ (pool.getNumTags(), 5);

    struct Case { juce::String text; int flags; juce::Array<KVMediaLibTag*> shown; };
    // No type flag means any type, and several type flags widen the choice. The text must match as
    // well: "O" finds "loop" without regard to case, while Happy passes the mood flag but has no
    // such letter. The sorting flag does not hide anything.
    const Case cases[] = {
        { {}, 0, { rock, pop, happy, loose, fast } },
        { {}, TagsPool::genreTags, { rock, pop } },
        { "o", 0, { rock, pop, loose } },
        { "O", TagsPool::untypedTags | TagsPool::moodTags, { loose } },
        { {}, TagsPool::moodTags | TagsPool::sortByType, { happy } },
        { "zzz", 0, {} },
    };

    for (const auto& c : cases)
    {
        pool.filterTags (c.text, c.flags);
        for (auto* tag : set.all())
            EXPECT_EQ (pool.getButtonForTag (tag)->isVisible(), c.shown.contains (tag))
                << c.text << " " << c.flags << " " << tag->getValue();
    }
    // The last case matched nothing, so this is the height of an empty pool.
    EXPECT_EQ (pool.getProxy().getHeight(), 4);

    // The pool's colours: on-colour by type, transparent off state.
    EXPECT_EQ (pool.getButtonForTag (rock)->findColour (juce::TextButton::buttonOnColourId), juce::Colour (0, 0, 255));
    EXPECT_EQ (pool.getButtonForTag (happy)->findColour (juce::TextButton::buttonOnColourId), juce::Colour (255, 0, 0));
    EXPECT_EQ (pool.getButtonForTag (loose)->findColour (juce::TextButton::buttonOnColourId), juce::Colour (128, 0, 128));
    EXPECT_EQ (pool.getButtonForTag (fast)->findColour (juce::TextButton::buttonOnColourId), juce::Colour (128, 128, 128));

    pool.selectTags ({ pop, fast });
    // The tags were passed as pop, fast and come back as fast, pop, so the order of the argument
    // is not kept.
    EXPECT_EQ (pool.getSelectedTags(), (juce::Array<KVMediaLibTag*> { fast, pop }));   // the pool's order: by type
}

TEST (TagsPool, RowsAreJustifiedButTheLastAndHeightCountsWrappedRows)
{
    kvtest::TagSet set;
    TagsPool pool;
    for (auto value : { "a", "b", "c", "d" })
        pool.addTag (set.add ((int) value[0], "genre", value));
    pool.setSize (200, 300);
    // Fixed sizes replace those derived from the text, so the positions below can be worked out by
    // hand. This must come before the filter call, which lays the buttons out.
    for (auto* tag : set.all())
        pool.getButtonForTag (tag)->setSize (60, 25);
    pool.filterTags ({}, 0);

    const auto at = [&] (int i) { return pool.getButtonForTag (set.all()[i])->getPosition(); };
    EXPECT_EQ (at (0), juce::Point<int> (15, 15));
    // Unjustified, the second button would start at 15 + 60 + 6 = 81 and end at 141. The row
    // reaches to 185, so the 44 spare pixels go into its one gap.
    EXPECT_EQ (at (1), juce::Point<int> (81 + 44, 15));
    EXPECT_EQ (at (2), juce::Point<int> (15, 46));
    // The last row keeps the plain gap of 6, so this button stays at 81. It lies 25 + 6 = 31 below
    // the first row.
    EXPECT_EQ (at (3), juce::Point<int> (81, 46));
    // One step of 31 for the wrapped row, 25 for the last row and 34 on top make 90.
    EXPECT_EQ (pool.getProxy().getHeight(), 31 + 25 + 34);
    EXPECT_EQ (pool.getProxy().getWidth(), 185);
}

TEST (TagBinding, ChangesAreUnbindsThenBindsOfOfferedTagsOnly)
{
    kvtest::TagSet set;
    auto* a = set.add (1, "genre", "A");
    auto* b = set.add (2, "genre", "B");
    auto* c = set.add (3, "genre", "C");
    auto* hidden = set.add (4, "", "hidden");

    const auto describe = [] (const juce::Array<TagBindingChanges::Change>& changes)
    {
        juce::StringArray out;
        for (const auto& change : changes)
            out.add ((change.bind ? "+" : "-") + change.tag->getValue());
        return out.joinIntoString (" ");
    };

    // The arguments are the tags bound now, the tags selected and the tags offered. Hidden is
    // bound but not selected, yet it was not offered, so the user could not have kept it and it
    // must not be unbound.
    EXPECT_EQ (describe (TagBindingChanges::compute ({ a, b, hidden }, { a, b }, { a, b, c })), "");
    // A is bound but no longer selected, C is newly selected, and B is in both lists and gives no
    // change.
    EXPECT_EQ (describe (TagBindingChanges::compute ({ a, b, hidden }, { b, c }, { a, b, c })), "-A +C");
    // Binds follow the order of the selection, not that of the offered tags.
    EXPECT_EQ (describe (TagBindingChanges::compute ({}, { c, a }, { a, b, c })), "+C +A");
}

TEST (TagsPanel, SavingSendsOneRequestPerChangedTagAndNothingWhenUnchanged)
{
    kvtest::LinkSession session;
    ASSERT_TRUE (kvtest::connectOnline (session));

    kvtest::TagSet set;
    auto* rock = set.add (11, "genre", "Rock");
    auto* pop = set.add (12, "genre", "Pop");
    auto* calm = set.add (13, "mood", "Calm");
    auto* loose = set.add (14, "", "untyped");
    // The untyped tag has no button in the panel, so saving must not take its absence from the
    // ticked buttons for an unbind.
    auto preset = nodeWith (77, { rock, calm, loose });

    ListenedPanel listened (true, set.all());
    auto& panel = listened.panel;
    auto& listener = listened.listener;
    showAll (panel, *preset, 300);

    panel.bindUnbindTags (preset.get());
    // In edit mode this button reads "Save tags", and clicking it both saves and leaves the mode.
    panel.buttonClicked (panel.getMoreLessButton());
    EXPECT_FALSE (panel.isEditMode());
    // The selection change is told even when nothing had to be sent.
    EXPECT_TRUE (listener.calls.contains ("selection"));
    EXPECT_EQ (kvtest::tagRequestsUntilMark (session, 5001).joinIntoString (", "), "");

    panel.bindUnbindTags (preset.get());
    // Saving reads the toggle states of the buttons, so setting them without a notification is
    // enough.
    panel.getButtonForTag (rock)->setToggleState (false, juce::dontSendNotification);
    panel.getButtonForTag (pop)->setToggleState (true, juce::dontSendNotification);
    panel.buttonClicked (panel.getMoreLessButton());
    // Each request names the preset and then the tag. Rock was switched off and pop on, so 11 is
    // unbound before 12 is bound, while calm kept its state and causes no request.
    EXPECT_EQ (kvtest::tagRequestsUntilMark (session, 5002).joinIntoString (", "), "unbind 77 11, bind 77 12");
}

} // namespace TagsPanelTestFile
