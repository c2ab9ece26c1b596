// The sound-library header bar: filter masks, search modes, the tags panel, the sync menu,
// the share button, delegates and the geometry of both variants.

#include "HeaderBarFixture.h"

#include "client/model/IUserDataManager.h"
#include "support/Screenshots.h"

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace HeaderBarTestFile
{

namespace
{
    using kvtest::HeaderBarFixture;

    // Makes no bar itself: each test calls makeBar for the variant it needs.
    struct HeaderBar : public HeaderBarFixture
    {
        void SetUp() override
        {
            HeaderBarFixture::SetUp();
            // Comes after the base set-up, which prepares the session this relies on.
            serveLibrary();
        }

        /** Chooses an item of a multi-check box as its drop-down would. */
        static void choose (KVMulticheckedComboBox& box, int id) { KVMulticheckedComboBox::popupMenuFinishedCallback (id, &box); }
    };

    // Writes what it hears into a journal that several listeners can share. The name in front of
    // each entry shows who heard it, and the order of entries shows who heard it first.
    struct Heard : public KVSoundLibraryHeaderBar::Listener,
                   public juce::Button::Listener,
                   public juce::TextEditor::Listener
    {
        // The journal is kept by reference and has to outlive the listener, so tests declare it
        // first.
        explicit Heard (juce::StringArray& journal, juce::String name) : log (journal), who (std::move (name)) {}
        void tagsPanelWasHide (KVTagsPanel*) override           { log.add (who + ":hide"); }
        void buttonClicked (juce::Button* b) override           { log.add (who + ":" + b->getComponentID()); }
        void textEditorTextChanged (juce::TextEditor& e) override { log.add (who + ":text=" + e.getText()); }

        juce::StringArray& log;
        juce::String who;
    };
}

TEST_F (HeaderBar, FilterMasksFollowTheBoxGroups)
{
    makeBar (false);
    auto& sort = bar->getSortComboBox();

    // In text search the mask comes from the sort box. The list box keeps its own ticks meanwhile,
    // here 8, which the next line reads directly.
    EXPECT_EQ (bar->getSelectedListItem(), 1u);   // "Name"
    EXPECT_EQ (bar->getListComboBox().getSelectedIds(), (std::vector<juce::uint64> { 8 }));

    // `mask` is the whole mask after the choice. The steps build on each other: 1, then 5, 9, 1,
    // 256, 256 and 264.
    struct Step { int choose; juce::uint64 mask; };
    const Step steps[] = {
        { 4, 1 | 4 },       // "Local only"
        { 8, 1 | 8 },       // "Cloud only" unticks "Local only"
        { 8, 1 },           // chosen again: unticked
        { 256, 256 },       // "Size" replaces "Name"
        { 256, 256 },       // the ticked one of a negative group stays ticked
        { 8, 264 },         // "Cloud only" and "Size"
    };
    for (const auto& step : steps)
    {
        // Choosing an entry toggles it within its group and leaves the other group alone: with 256
        // ticked, choosing 8 gives 256 + 8 = 264.
        choose (sort, step.choose);
        EXPECT_EQ (bar->getSelectedListItem(), step.mask) << "after choosing " << step.choose;
    }
}

TEST_F (HeaderBar, TheReducedSortBoxOffersTheRootFilters)
{
    makeBar (true);
    auto& sort = bar->getSortComboBox();
    EXPECT_EQ (sort.getNumItems(), 9);
    EXPECT_EQ (bar->getSelectedListItem(), 1u);

    // These three do not exclude one another or "Name", so the bits add up: 1 + 16 + 64 + 128 =
    // 209.
    for (int id : { 16, 64, 128 })
        choose (sort, id);
    EXPECT_EQ (bar->getSelectedListItem(), 1u | 16 | 64 | 128);

    // The reduced bar reads the sort box even in tag search.
    kvtest::click (bar->getSearchTagsButton());
    EXPECT_TRUE (bar->isSearchTagMode());
    EXPECT_EQ (bar->getSelectedListItem(), 1u | 16 | 64 | 128);
}

TEST_F (HeaderBar, TheSearchButtonFiltersTagsByTheListBoxMask)
{
    makeBar (false);
    // One tag of each kind: genre, mood and no category. All three are passed as used, so a tag
    // hidden later is hidden by the mask and not for lack of use.
    KVMediaLibTag rock { 1, "genre", "Rock", 1 }, calm { 2, "mood", "calm", 1 }, bass { 3, "", "Bass", 1 };
    giveTags ({ &rock, &calm, &bass }, { 1, 2, 3 });

    kvtest::click (bar->getTagButton());                // opens the panel: tag search
    ASSERT_TRUE (bar->getTagsPanel().isVisible());
    EXPECT_TRUE (bar->isSearchTagMode());
    EXPECT_TRUE (bar->getListComboBox().isVisible());
    EXPECT_FALSE (bar->getSortComboBox().isVisible());

    // Leaves tag search while the panel stays open, the state in which the search button has
    // something to do.
    kvtest::click (bar->getSearchTagsButton());         // text search again
    EXPECT_FALSE (bar->isSearchTagMode());
    EXPECT_TRUE (bar->getSearchButton().isVisible());

    auto& list = bar->getListComboBox();
    // 8 is ticked from the start, so choosing it takes it off. The next two choices then leave
    // exactly 2 + 4 = 6.
    choose (list, 8);                                   // "Group tags" off
    choose (list, 2);
    choose (list, 4);                                   // "Genre" and "Mood"

    // Switches to tag search and applies the list box's mask to the tag buttons.
    kvtest::click (bar->getSearchButton());
    EXPECT_TRUE (bar->isSearchTagMode());
    EXPECT_EQ (bar->getSelectedListItem(), 6u);

    auto& panel = bar->getTagsPanel();
    juce::StringArray visible;
    // Button i belongs to tag i, so the index finds the tag's text.
    for (int i = 0; i < panel.getNumTagButtons(); ++i)
        if (panel.getTagButton (i)->isVisible())
            visible.add (panel.getTags()[i]->getValue());
    // Sorting without regard to case puts "calm" before "Rock", whatever order the panel uses.
    // Bass has no category and must be missing.
    visible.sort (true);
    EXPECT_EQ (visible, juce::StringArray ({ "calm", "Rock" }));
}

TEST_F (HeaderBar, TheSearchButtonDoesNothingWhileThePanelIsClosed)
{
    for (bool reduced : { false, true })
    {
        // Replaces the bar of the previous round, so each variant starts from its own defaults.
        makeBar (reduced);
        if (reduced)
            kvtest::click (bar->getSearchTagsButton());  // tag search on in the reduced bar
        // The starting mode differs, off in the full bar and on in the reduced one, so the check
        // is that the click changes nothing, not that the mode has a fixed value.
        const bool modeBefore = bar->isSearchTagMode();

        kvtest::click (bar->getSearchButton());
        EXPECT_EQ (bar->isSearchTagMode(), modeBefore) << reduced;
        EXPECT_EQ (bar->getSortComboBox().isVisible(), true) << reduced;
        EXPECT_FALSE (bar->getTagsPanel().isVisible());
    }
}

TEST_F (HeaderBar, ClosingThePanelTellsListenersAndEmptiesTheSearchOnce)
{
    makeBar (false);
    juce::StringArray log;
    Heard first (log, "a"), second (log, "b");
    // `first` is added twice and then removed once. If one entry survived, "a:hide" would appear
    // twice below. Added again, it stands after `second`, hence the order b, a.
    bar->addListener (&first);
    bar->addListener (&second);
    bar->addListener (&first);
    bar->removeListener (&first);                       // every occurrence goes
    bar->addListener (&first);
    bar->getSearchField().addListener (&first);

    // The second round starts with an empty field, so closing has no text to clear and no text
    // notice may come.
    for (const char* text : { "kick", "" })
    {
        log.clear();
        // False sets the text without a notice, so the journal holds only what closing the panel
        // causes.
        bar->getSearchField().setText (text, false);
        kvtest::click (bar->getTagButton());             // open
        kvtest::click (bar->getTagButton());             // close
        kvtest::pumpFor (30);                            // the text notice comes as a message

        juce::StringArray expected { "b:hide", "a:hide" };
        if (juce::String (text).isNotEmpty())
            expected.add ("a:text=");
        EXPECT_EQ (log, expected) << text;
        EXPECT_FALSE (bar->getTagsPanel().isVisible());
        EXPECT_FALSE (bar->isSearchTagMode());
        EXPECT_FALSE (bar->getTagButton().getToggleState());
    }
    // The field lives until TearDown, longer than the local listener.
    bar->getSearchField().removeListener (&first);
}

TEST_F (HeaderBar, HeightFollowsTheTagsPanelInBothVariants)
{
    for (bool reduced : { false, true })
    {
        makeBar (reduced);
        // The full bar is one row of 45, the reduced bar three rows of 30.
        const int rows = reduced ? 90 : 45;
        EXPECT_EQ (bar->getHeight(), rows) << reduced;

        // The tab is shared by both rounds and its counter keeps growing, so the check compares
        // with a value taken here.
        const int layoutsBefore = tab.layouts;
        bar->setTagsPanelVisible (true);
        EXPECT_EQ (bar->getHeight(), rows + 130) << reduced;       // the panel starts 130 high
        EXPECT_TRUE (bar->getTagButton().getToggleState());
        EXPECT_EQ (tab.layouts, layoutsBefore + 1);

        // The panel fills the bar below the search field (above the bottom row when reduced).
        const auto& panel = bar->getTagsPanel();
        EXPECT_EQ (panel.getY(), bar->getSearchField().getBottom());
        // In the full bar the panel ends at 45 + 130 = 175. In the reduced bar it ends at 90 + 130
        // - 30 = 190, above the bottom row.
        EXPECT_EQ (panel.getBottom(), bar->getHeight() - (reduced ? 30 : 0));

        bar->setTagsPanelVisible (false);
        EXPECT_EQ (bar->getHeight(), rows);
    }
}

TEST_F (HeaderBar, FullRowGeometry)
{
    makeBar (false);
    bar->setSize (800, 45);

    struct Expect { juce::Component* c; juce::Rectangle<int> bounds; };
    // Laid out from the right, with neighbours overlapping by a pixel: the download button spans
    // 711 to 756 and the options button starts at 755. The sort and list boxes share one place, as
    // do the two search buttons, because the search mode decides which one shows.
    const Expect expected[] = {
        { &bar->getOptionsButton(),   { 755, 0, 45, 45 } },
        { &bar->getDownloadButton(),  { 711, 0, 45, 45 } },
        { &bar->getSyncIndicator(),   { 667, 0, 45, 43 } },
        { &bar->getLikesButton(),     { 623, 0, 45, 45 } },
        { &bar->getSortComboBox(),    { 484, 0, 140, 45 } },
        { &bar->getListComboBox(),    { 484, 0, 140, 45 } },
        { &bar->getTagButton(),       { 440, 0, 45, 45 } },
        { &bar->getSearchButton(),    { 396, 0, 45, 45 } },
        { &bar->getSearchTagsButton(),{ 396, 0, 45, 45 } },
        { &bar->getCreateButton(),    { 0, 0, 45, 45 } },
        { &bar->getSearchField(),     { 45, 0, 353, 45 } },
    };
    for (const auto& e : expected)
        EXPECT_EQ (e.c->getBounds(), e.bounds) << e.c->getName();

    EXPECT_FALSE (bar->getTagsRating().isVisible());
    // The full bar has no Type and Genre fields, so callers must expect null here.
    EXPECT_EQ (bar->getFilterField (0), nullptr);

    bar->setTagsPanelVisible (true);
    // 45 for the row plus 130 for the panel, which then fills the width from y 45 down.
    bar->setSize (800, 175);
    EXPECT_EQ (bar->getTagsPanel().getBounds(), juce::Rectangle<int> (0, 45, 800, 130));
    kvtest::writeScreenshot (*bar, "SoundLibraryHeaderBar");
}

TEST_F (HeaderBar, ReducedGeometry)
{
    makeBar (true);
    ASSERT_EQ (bar->getWidth(), 363);
    ASSERT_EQ (bar->getHeight(), 90);

    // Three columns of 121 in the first row, each field inset by 10 and 5.
    EXPECT_EQ (bar->getFilterField (0)->getBounds(), juce::Rectangle<int> (10, 10, 101, 20));
    EXPECT_EQ (bar->getFilterField (1)->getBounds(), juce::Rectangle<int> (131, 10, 101, 20));
    EXPECT_EQ (bar->getFilterField (2)->getBounds(), juce::Rectangle<int> (252, 10, 101, 20));

    // The search row: the buttons from the right, the field after 20 px.
    const auto& tags = bar->getSearchTagsButton();
    // The right edge is 323 + 30 = 353, which leaves 10 of the 363 pixels free. The search button
    // ends where this one starts.
    EXPECT_EQ (tags.getBounds(), juce::Rectangle<int> (323, 35, 30, 30));
    EXPECT_EQ (bar->getSearchButton().getBounds(), juce::Rectangle<int> (293, 35, 30, 30));
    EXPECT_EQ (bar->getSearchField().getBounds(), juce::Rectangle<int> (20, 35, 273, 30));

    // The bottom row: rating at the right, the sort box from x 0.
    const auto rating = bar->getTagsRating().getBounds();
    EXPECT_EQ (rating.getRight(), 353);
    EXPECT_EQ (rating.getY(), 65);
    // The width follows from the rating's left edge less a gap of 10, so the check holds whatever
    // width the rating has.
    EXPECT_EQ (bar->getSortComboBox().getBounds(), juce::Rectangle<int> (0, 65, rating.getX() - 10, 25));
    EXPECT_EQ (bar->getCloseButton().getBounds(), juce::Rectangle<int> (333, 15, 24, 24));

    // The casts give the list one element type, without which the loop could not deduce it.
    for (juce::Component* hidden : { (juce::Component*) &bar->getCreateButton(), (juce::Component*) &bar->getLikesButton(),
                                     (juce::Component*) &bar->getSyncIndicator(), (juce::Component*) &bar->getDownloadButton(),
                                     (juce::Component*) &bar->getOptionsButton(), (juce::Component*) &bar->getTagButton() })
        EXPECT_FALSE (hidden->isVisible()) << hidden->getName();
    EXPECT_TRUE (bar->getTagsRating().isVisible());
    EXPECT_TRUE (bar->getSearchTagsButton().isVisible());

    kvtest::writeScreenshot (*bar, "SoundLibraryHeaderBarReduced");
}

TEST_F (HeaderBar, EditModeOpensThePanelForTheFiles)
{
    makeBar (false);
    // Fills the library from the fake service, so that there are items to edit.
    service()->syncMediaLibWithServer();
    auto items = service()->getMediaLib (false, false);
    // Fatal on failure, because items 0 and 1 are used next.
    ASSERT_GE (items.size(), 2);

    const int layoutsBefore = tab.layouts;
    bar->showTagsPanelInEditMode ({ items[0], items[1] }, true);

    auto& panel = bar->getTagsPanel();
    EXPECT_TRUE (panel.isVisible());
    EXPECT_TRUE (panel.editMode);
    EXPECT_EQ (panel.filesForBindingTags.size(), 2);
    EXPECT_TRUE (bar->getTagButton().getToggleState());
    // Opening the panel for editing also switches to tag search, which puts the list box in the
    // sort box's place.
    EXPECT_TRUE (bar->isSearchTagMode());
    EXPECT_TRUE (bar->getListComboBox().isVisible());
    EXPECT_GT (tab.layouts, layoutsBefore);
}

TEST_F (HeaderBar, SyncMenuSwitchesUploadsAndTintsTheIndicator)
{
    makeBar (false);
    juce::StringArray offered;
    // Captured by reference, so each step below can set the next answer without replacing the
    // hook.
    int answer = 0;
    bar->runSyncMenu = [&] (juce::PopupMenu& menu)
    {
        // Separators are not skipped here, so the two expected texts are the whole menu.
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            offered.add (it.getItem().text);
        return answer;
    };

    // Fixes the starting state, on which the first step's "Activate uploads" depends.
    service()->setUploadMediaFiles (false);
    ASSERT_FALSE (service()->isUploadMediaFiles());

    // `secondEntry` is the text offered before the answer takes effect, the other two fields the
    // state after it. Each step starts where the last one ended: off, on, still on after a
    // dismissal, off again with a grey overlay.
    struct Step { int answer; juce::String secondEntry; bool uploadsAfter; juce::Colour overlay; };
    const Step steps[] = {
        { 2, "Activate uploads", true, juce::Colours::transparentWhite },
        { 0, "Deactivate uploads", true, juce::Colours::transparentWhite },   // dismissed: nothing
        { 2, "Deactivate uploads", false, juce::Colours::grey },
    };
    for (const auto& step : steps)
    {
        offered.clear();
        answer = step.answer;
        bar->mouseDown (kvtest::pressOn (bar->getSyncIndicator()));
        EXPECT_EQ (offered, juce::StringArray ("Refresh", step.secondEntry));
        EXPECT_EQ (service()->isUploadMediaFiles(), step.uploadsAfter);
        EXPECT_EQ (bar->getSyncIndicator().overlayColour, step.overlay);
    }
}

TEST_F (HeaderBar, TheIndicatorSpinsWhileTheLibraryUpdatesInTheFullBarOnly)
{
    for (bool reduced : { false, true })
    {
        makeBar (reduced);
        bar->updateStarted();
        // The reduced bar does not show the indicator, and an update leaves it inactive there.
        EXPECT_EQ (bar->getSyncIndicator().active, ! reduced);
        bar->updateFinished();
        EXPECT_FALSE (bar->getSyncIndicator().active);
    }
}

TEST_F (HeaderBar, TheShareButtonSharesOnlyAConfirmedChoice)
{
    session.users.setContacts ("[" + FakeUsers::userJson (5, "bob") + "]");
    auto contacts = IUserDataManager::getManager()->GetContacts();
    ASSERT_EQ (contacts.size(), 1u);

    makeBar (false);
    bool confirm = false;
    // Fills in the contacts even when it answers false, so the first click shows that the answer
    // decides, not the list.
    bar->runShareDialog = [&] (std::vector<KVUser*>& users) { users = contacts; return confirm; };

    kvtest::click (bar->getOptionsButton());
    EXPECT_TRUE (tab.shared.empty());

    confirm = true;
    kvtest::click (bar->getOptionsButton());
    ASSERT_EQ (tab.shared.size(), 1u);
    EXPECT_EQ (tab.shared[0], contacts);

    // A bar without a tab shares nothing.
    KVSoundLibraryHeaderBar loose (nullptr, 45, false);
    loose.runShareDialog = bar->runShareDialog;
    kvtest::click (loose.getOptionsButton());
    EXPECT_EQ (tab.shared.size(), 1u);
}

TEST_F (HeaderBar, DelegatesAreSwappedNotStacked)
{
    makeBar (false);
    juce::StringArray log;
    Heard one (log, "1"), two (log, "2");

    bar->setButtonsDelegate (&one);
    bar->setButtonsDelegate (&two);
    // Each click must be logged once and under "2" alone. An entry under "1" would mean that the
    // earlier delegate had stayed registered.
    for (auto* button : { &bar->getCreateButton(), &bar->getLikesButton(), &bar->getDownloadButton() })
        kvtest::click (*button);
    EXPECT_EQ (log, juce::StringArray ({ "2:createImageButton", "2:likesImageButton", "2:downloadImageButton" }));

    log.clear();
    // Null takes the current delegate away, and clicks then reach no one.
    bar->setButtonsDelegate (nullptr);
    kvtest::click (bar->getCreateButton());
    EXPECT_TRUE (log.isEmpty());
}

TEST_F (HeaderBar, TheRatingFilterAsksForANewSearchWhenReleased)
{
    // The rating shows only in the reduced bar.
    makeBar (true);
    bar->mouseUp (kvtest::pressOn (bar->getTagsRating()));
    // The listener is told by a message, so the loop is pumped until the single notice arrives.
    EXPECT_TRUE (kvtest::pumpUntil ([&] { return changed.count == 1; }, 2000));
}

TEST_F (HeaderBar, TheReducedBarResizesTheStatusBarPopupAroundItsTagsPanel)
{
    // Stands in for the popup around the tab and logs the calls in order.
    struct Popup : public juce::Component, public KVSoundLibraryHeaderBarPopup
    {
        void setHeightOfTagsPanel (int height) override { log.add ("height " + juce::String (height)); }
        void updateBounds() override                    { log.add ("bounds"); }
        void resized() override                         { log.add ("resized"); }
        juce::StringArray log;
    } popup;

    makeBar (true);
    popup.addAndMakeVisible (tab);
    // Drops whatever adding the tab may have logged.
    popup.log.clear();

    bar->setTagsPanelVisible (true);
    bar->setTagsPanelVisible (false);
    // Each change gives the panel's height first, then asks for new bounds and a new layout.
    // Closing reports 0, so the popup gives the space back.
    EXPECT_EQ (popup.log, juce::StringArray ({ "height 130", "bounds", "resized", "height 0", "bounds", "resized" }));
    // The tab belongs to the fixture and outlives the local popup, so it is detached first.
    popup.removeChildComponent (&tab);
}

} // namespace HeaderBarTestFile
