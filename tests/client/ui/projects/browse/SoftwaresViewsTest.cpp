/*
 * Drives the software popup, its items and the applications grid by calling their mouse and button
 * handlers directly, then compares what they show with the SOFTWARES and SOFTWARES_OSFILTER tables
 * and with the messages that were broadcast. A click takes effect after its handler has returned,
 * so the tests pump the message loop until the change arrives before checking it. They share the
 * program list in global_softwares, the database and the record of heard messages. Programs 2 and
 * 3 start out known and enabled, while 9 is known but not enabled.
 */
#include "client/ui/projects/ProjectViewsFixture.h"

#include "client/model/IUtilsManager.h"
#include "client/projects/ProjectScanner.h"
#include "client/ui/kit/KVPopupDialog.h"
#include "client/ui/projects/KVComponentSearch.h"
#include "client/ui/projects/browse/softwares/KVApplicationsGrid.h"
#include "client/ui/projects/browse/softwares/KVSoftwareImages.h"
#include "client/ui/projects/browse/softwares/KVSoftwareItemComponent.h"
#include "client/ui/projects/browse/softwares/KVSoftwaresPopupComponent.h"

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace SoftwaresViewsTestFile
{

namespace
{
    using kvtest::pumpUntil;

    /** A view that owns items the way the software strip does. */
    struct StripLikeView : public juce::Component,
                           public ISoftwareViewComponent
    {
        explicit StripLikeView (Mode m) : mode (m) {}
        // Only counts the calls, so a test can tell both that the view was told of a change and
        // when.
        void update() override  { ++updates; }
        Mode getMode() const override { return mode; }

        Mode mode;
        int updates = 0;
    };

    // Gives each test a visible desktop window to hold popups and grids. Call-outs are closed in
    // the destructor body, which runs before the window member and the base fixture are torn down.
    struct SoftwaresViews : public kvtest::ProjectViews
    {
        SoftwaresViews()
        {
            window.setSize (600, 400);
            window.addToDesktop (0);
            window.setVisible (true);
            // Some tests compare the whole list of heard messages, so whatever was sent during the
            // set-up must not be in it.
            s.broadcasts.heard.clear();
        }

        ~SoftwaresViews() override
        {
            closePopups();
        }

        static void closePopups()
        {
            auto& desktop = juce::Desktop::getInstance();
            // Counts down because a box that goes away shifts the components after it; the indices
            // still to be visited stay valid. With an empty desktop the loop body doesn't run.
            for (int i = desktop.getNumComponents(); --i >= 0;)
                if (auto* box = dynamic_cast<juce::CallOutBox*> (desktop.getComponent (i)))
                    box->dismiss();
            // A call-out box is dismissed through a posted message, so it goes away only once the
            // loop has run.
            kvtest::pumpFor (30);
        }

        /** Programs 10 + first, 10 + first + 1, ... (count of them) known to the software list
            and in use. */
        void addPrograms (int first, int count)
        {
            // For example addPrograms (8, 1) adds id 18 alone, and a count of 0 adds nothing.
            // Starting at 10 keeps clear of ids 2, 3 and 9.
            for (int id = 10 + first; id < 10 + first + count; ++id)
            {
                // Both steps are needed: a popup shows a program only if the list knows it and the
                // table has it in use.
                global_softwares.set (id, KVSoftware (id, "P" + juce::String (id), "*.p" + juce::String (id), "", {}, {}));
                exec ("INSERT INTO SOFTWARES VALUES (" + std::to_string (id) + ", 1, 0);");
            }
        }

        // Reads the table itself, not the items' marks, so a test can see the moment at which the
        // two differ. The ids come back as text.
        static std::vector<std::string> filter()
        {
            std::vector<std::string> ids;
            for (const auto& row : rows ("SELECT id FROM SOFTWARES_OSFILTER ORDER BY id"))
                ids.push_back (row[0]);
            return ids;
        }

        // Ids in the order of the items. In the enabling mode the add item comes first and appears
        // as id 0.
        static std::vector<long long> shown (KVSoftwaresItemsContainer& container)
        {
            std::vector<long long> ids;
            for (int i = 0; i < container.getNumItems(); ++i)
                ids.push_back (container.getItem (i)->getSoftware().GetId());
            return ids;
        }

        // The marks as the items hold them, in the same order as shown(); set against filter()
        // they tell whether the popup follows the database.
        static std::vector<bool> marks (KVSoftwaresItemsContainer& container)
        {
            std::vector<bool> selected;
            for (int i = 0; i < container.getNumItems(); ++i)
                selected.push_back (container.getItem (i)->isSelected());
            return selected;
        }

        juce::Component window;
    };
}

TEST_F (SoftwaresViews, AFilterClickChangesTheFilterAfterTheHandlerAndRebuildsThePopup)
{
    KVSoftwaresPopupComponent popup (ISoftwareViewComponent::filter);
    window.addAndMakeVisible (popup);
    auto& container = popup.getContainer();
    ASSERT_EQ (shown (container), (std::vector<long long> { 2, 3 }));
    EXPECT_TRUE (container.getItem (0)->isSelectable());

    // In: the item shows the mark at once, the database and the rebuild follow the handler.
    auto* live = container.getItem (0);
    live->buttonClicked (&live->getMainButton());
    EXPECT_TRUE (live->isSelected());
    // The loop hasn't run since the click, so the table must still be empty although the item is
    // already marked.
    EXPECT_TRUE (filter().empty());
    ASSERT_TRUE (pumpUntil ([] { return ! filter().empty(); }));
    // The wait above ends as soon as the row exists; this gives the message and the rebuild time
    // to follow before they are checked.
    kvtest::pumpFor (20);
    EXPECT_EQ (filter(), (std::vector<std::string> { "2" }));
    EXPECT_EQ (s.broadcasts.heard, juce::StringArray { "SoftwaresOSFilterUpdateFinished" });
    EXPECT_EQ (marks (container), (std::vector<bool> { true, false }));   // rebuilt from the database

    // Out again: both messages, in this order.
    s.broadcasts.heard.clear();
    // The popup has been rebuilt since the first click, so the item is fetched again and the old
    // pointer isn't used.
    live = container.getItem (0);
    live->buttonClicked (&live->getMainButton());
    ASSERT_TRUE (pumpUntil ([] { return filter().empty(); }));
    kvtest::pumpFor (20);
    EXPECT_EQ (s.broadcasts.heard, (juce::StringArray { "SoftwaresOSFilterUpdateFinished", "SoftwaresAddedOrDeleted" }));
    EXPECT_EQ (marks (container), (std::vector<bool> { false, false }));

    // The delete button never shows in the filter mode.
    live = container.getItem (0);
    live->mouseEnter (mouseEvent (live->getMainButton(), {}, 0, false));
    EXPECT_FALSE (live->getDeleteButton().isVisible());
    window.removeChildComponent (&popup);
}

TEST_F (SoftwaresViews, AFilterClickInTheCallOutClosesItAndStillChangesTheFilter)
{
    auto& box = KVSoftwaresPopupComponent::launch (ISoftwareViewComponent::filter, window, 230, 55);
    // Turns null when the box is deleted, which lets the test watch for the closing without
    // touching a dead object. The box, popup and item must not be used after that.
    juce::Component::SafePointer<juce::CallOutBox> alive (&box);
    auto* popup = findDescendantOfClass<KVSoftwaresPopupComponent> (box);
    ASSERT_NE (popup, nullptr);
    EXPECT_EQ (popup->getWidth(), 180);   // whatever size the caller gave it

    auto* fl = popup->getContainer().getItem (1);
    // The click has to wait until the box has become modal, which happens some time after launch()
    // returns.
    ASSERT_TRUE (kvtest::pumpUntil ([] { return juce::Component::getCurrentlyModalComponent() != nullptr; }));
    fl->buttonClicked (&fl->getMainButton());
    ASSERT_TRUE (pumpUntil ([&] { return alive == nullptr; }));
    // The popup and its items are gone by now, so the change can't depend on them to reach the
    // table.
    ASSERT_TRUE (pumpUntil ([] { return ! filter().empty(); }));
    EXPECT_EQ (filter(), (std::vector<std::string> { "3" }));
}

TEST_F (SoftwaresViews, EnablingModeActsOnlyThroughTheDeleteButtonAndTheGrid)
{
    KVSoftwaresPopupComponent popup (ISoftwareViewComponent::enabling);
    popup.setSize (230, 55);
    window.addAndMakeVisible (popup);
    auto& container = popup.getContainer();
    ASSERT_EQ (shown (container), (std::vector<long long> { 0, 2, 3 }));   // the add item first
    EXPECT_TRUE (container.getItem (0)->isAddItem());

    // A click on a program's icon does nothing; hovering shows its delete button.
    auto* fl = container.getItem (2);
    fl->buttonClicked (&fl->getMainButton());
    kvtest::pumpFor (30);
    EXPECT_TRUE (s.broadcasts.heard.isEmpty());
    fl->mouseEnter (mouseEvent (fl->getMainButton(), {}, 0, false));
    EXPECT_TRUE (fl->getDeleteButton().isVisible());
    fl->mouseExit (mouseEvent (fl->getMainButton(), {}, 0, false));
    EXPECT_FALSE (fl->getDeleteButton().isVisible());
    container.getItem (0)->mouseEnter (mouseEvent (container.getItem (0)->getMainButton(), {}, 0, false));
    EXPECT_FALSE (container.getItem (0)->getDeleteButton().isVisible());

    // Delete: the program is no longer used, by hand; a scan starts and the popup rebuilds.
    auto* scanner = ProjectScanner::getInstance();
    // The scanner is a shared instance that may have counted earlier requests, so only the
    // difference is checked.
    const int scans = scanner->getScanRequests();
    fl->buttonClicked (&fl->getDeleteButton());
    // Waits for the last effect, the rebuilt popup. It can drop program 3 only after the table has
    // changed, so the row can be checked straight away.
    ASSERT_TRUE (pumpUntil ([&] { return shown (container) == std::vector<long long> { 0, 2 }; }));
    // The row is kept and not deleted: isUsed falls to 0 and isManual rises to 1.
    EXPECT_EQ (rows ("SELECT isUsed, isManual FROM SOFTWARES WHERE id = 3"), (kvtest::RawDb::Rows { { "0", "1" } }));
    EXPECT_TRUE (s.broadcasts.contains ("ProjectUpdateFinished"));
    EXPECT_EQ (scanner->getScanRequests(), scans + 1);
    pumpUntil ([scanner] { return ! scanner->isScanning(); });

    // The add item opens the grid of every known program; a choice enables it.
    auto* add = container.getItem (0);
    add->buttonClicked (&add->getMainButton());
    auto* grid = findDescendantOfClass<KVApplicationsGrid> (window);
    ASSERT_NE (grid, nullptr);
    EXPECT_NE (dynamic_cast<KVPopupDialog*> (grid->getParentComponent()), nullptr);
    // Programs 2, 3 and 9: the grid goes by the known list, so program 3 still counts although it
    // was disabled just above.
    EXPECT_EQ (grid->getNumButtons(), 3);
    // The grid's order isn't assumed: the position in getSoftwares() is also the button's index.
    // If program 9 were missing, -1 would remain and the assertion would stop the test before
    // getButton() is called.
    int audio = -1;
    for (int i = 0; i < (int) grid->getSoftwares().size(); ++i)
        if (grid->getSoftwares()[(size_t) i].GetId() == 9)
            audio = i;
    ASSERT_GE (audio, 0);
    s.broadcasts.heard.clear();
    grid->buttonClicked (grid->getButton (audio));
    ASSERT_TRUE (pumpUntil ([&] { return shown (container) == std::vector<long long> { 0, 2, 9 }; }));
    EXPECT_EQ (rows ("SELECT isUsed, isManual FROM SOFTWARES WHERE id = 9"), (kvtest::RawDb::Rows { { "1", "1" } }));
    EXPECT_TRUE (s.broadcasts.contains ("ProjectUpdateFinished"));
    // The grid sits in a KVPopupDialog here, so a choice closes it. A grid placed straight in a
    // window stays open, as a later test checks.
    EXPECT_TRUE (pumpUntil ([&] { return findDescendantOfClass<KVApplicationsGrid> (window) == nullptr; }));
    pumpUntil ([scanner] { return ! scanner->isScanning(); });
    window.removeChildComponent (&popup);
}

TEST_F (SoftwaresViews, AnItemWhoseViewIsGoneStillChangesTheDatabase)
{
    auto view = std::make_unique<StripLikeView> (ISoftwareViewComponent::filter);
    auto item = std::make_unique<KVSoftwareItemComponent> (view.get(), KVSoftware::getSoftwareById (2));
    item->setSelectable (true);
    item->buttonClicked (&item->getMainButton());
    // Both go before the loop has run, so the change is still pending. The view goes first, which
    // means the item is also destroyed with its view already gone.
    view.reset();
    item.reset();
    ASSERT_TRUE (pumpUntil ([] { return ! filter().empty(); }));

    // With the view alive, its update() follows the change.
    StripLikeView alive (ISoftwareViewComponent::filter);
    KVSoftwareItemComponent other (&alive, KVSoftware::getSoftwareById (3));
    other.softwareChosen (KVSoftware::getSoftwareById (3));
    // Still 0 because update() must follow the change and not run inside softwareChosen().
    EXPECT_EQ (alive.updates, 0);
    ASSERT_TRUE (pumpUntil ([&] { return alive.updates == 1; }));
    EXPECT_EQ (filter(), (std::vector<std::string> { "2", "3" }));

    // A mode that means nothing changes nothing; nor does a record without an id.
    KVSoftwareItemComponent::applyChange ((ISoftwareViewComponent::Mode) 2, KVSoftware::getSoftwareById (2), false);
    KVSoftwareItemComponent::applyChange (ISoftwareViewComponent::filter, KVSoftware(), true);
    EXPECT_EQ (filter(), (std::vector<std::string> { "2", "3" }));
}

// The popup's list is what the table and the known list have in common. Program 77 fails the
// second condition and 9 the first, and being in the filter doesn't bring 9 in.
TEST_F (SoftwaresViews, ThePopupShowsOnlyEnabledKnownProgramsMarkedFromTheFilter)
{
    exec ("INSERT INTO SOFTWARES VALUES (77, 1, 0);");          // unknown to the software list
    exec ("INSERT INTO SOFTWARES_OSFILTER VALUES (3);");
    exec ("INSERT INTO SOFTWARES_OSFILTER VALUES (9);");        // in the filter, not enabled
    KVSoftwaresPopupComponent popup (ISoftwareViewComponent::filter);
    EXPECT_EQ (shown (popup.getContainer()), (std::vector<long long> { 2, 3 }));
    EXPECT_EQ (marks (popup.getContainer()), (std::vector<bool> { false, true }));
}

TEST_F (SoftwaresViews, PopupAndContainerSizesAsATable)
{
    // The filter popup puts eight programs in a row, so 8 fit in one row, 9 need two and 17 need
    // three. With no programs it still keeps the height of one row.
    struct Case { int programs; int rows; };
    const Case cases[] = { { 0, 1 }, { 1, 1 }, { 8, 1 }, { 9, 2 }, { 16, 2 }, { 17, 3 } };
    exec ("DELETE FROM SOFTWARES;");
    int added = 0;
    for (const auto& c : cases)
    {
        // Programs pile up from case to case, so only the missing ones are added: going from 1 to
        // 8 adds seven, ids 11 to 17.
        addPrograms (added, c.programs - added);
        added = c.programs;

        KVSoftwaresPopupComponent filterPopup (ISoftwareViewComponent::filter);
        filterPopup.setSize (230, 55);
        const int bar = filterPopup.getViewport().getScrollBarThickness();
        // Eight cells of 20 pixels; the popup adds 10 on each side to reach 180. Its size comes
        // from its contents, so the 230 by 55 set above has no effect.
        EXPECT_EQ (filterPopup.getContainer().getWidth(), 160) << c.programs;
        EXPECT_EQ (filterPopup.getContainer().getHeight(), 20 * c.rows) << c.programs;
        EXPECT_EQ (filterPopup.getWidth(), 180) << c.programs;
        EXPECT_EQ (filterPopup.getHeight(), 20 * c.rows + bar) << c.programs;
        EXPECT_EQ (filterPopup.getViewport().getBounds(), juce::Rectangle<int> (10, 0, 160, 20 * c.rows + bar)) << c.programs;

        KVSoftwaresPopupComponent enablingPopup (ISoftwareViewComponent::enabling);
        enablingPopup.setSize (280, 47);
        // One more item than there are programs, because of the add item. Each is 38 wide and
        // starts 42 after the one before, so one program gives a width of 84.
        EXPECT_EQ (enablingPopup.getContainer().getBounds(), juce::Rectangle<int> (0, 0, 42 * (c.programs + 1), 38)) << c.programs;
        EXPECT_EQ (enablingPopup.getViewport().getBounds(),
                   juce::Rectangle<int> (10, (47 - 38 - bar) / 2, 250, 38 + bar)) << c.programs;
        ASSERT_EQ (enablingPopup.getContainer().getNumItems(), c.programs + 1);
        if (c.programs > 0)
        {
            // The add item has index 0, so the last program sits at index c.programs, not one
            // less.
            auto* last = enablingPopup.getContainer().getItem (c.programs);
            EXPECT_EQ (last->getBounds(), juce::Rectangle<int> (42 * c.programs, 0, 38, 38));
            // The picture fills the lower left 32 by 32 of the 38 pixel square. The delete button
            // lies in the top right corner and reaches 6 pixels beyond the picture.
            EXPECT_EQ (last->getMainButton().getBounds(), juce::Rectangle<int> (0, 6, 32, 32));
            EXPECT_EQ (last->getDeleteButton().getRight(), 38);
            EXPECT_EQ (last->getDeleteButton().getY(), 0);
            // The last program of the filter popup, which has no add item. With 9 programs its
            // index is 8, which gives column 0 of the second row, at (0, 20).
            auto* first = filterPopup.getContainer().getItem (c.programs - 1);
            EXPECT_EQ (first->getBounds(), juce::Rectangle<int> (20 * ((c.programs - 1) % 8), 20 * ((c.programs - 1) / 8), 16, 16));
            EXPECT_EQ (first->getMainButton().getBounds(), juce::Rectangle<int> (0, 0, 16, 16));
        }
    }

    KVSoftwaresItemsContainer container (nullptr);
    // A record without an id is not taken in, so the container stays empty and fitting it gives a
    // width of 0.
    container.addSoftware (KVSoftware(), false);
    container.fitToHeight (0);
    EXPECT_EQ (container.getNumItems(), 0);
    EXPECT_EQ (container.getWidth(), 0);
}

TEST_F (SoftwaresViews, ThePopupWaitsForTheSoftwareListWithoutBlocking)
{
    // The table still has programs in use, but without a loaded list the popup must come up empty
    // and the constructor must return.
    global_softwares.clear();
    softwares_loaded = false;
    KVSoftwaresPopupComponent popup (ISoftwareViewComponent::filter);
    EXPECT_EQ (popup.getContainer().getNumItems(), 0);

    // The list and the flag are set before the message goes out, so they are ready when the popup
    // reacts. Program 3 is in use too but missing from the list, hence one item.
    global_softwares.set (2, KVSoftware (2, "Live", "*.als", "", {}, {}));
    softwares_loaded = true;
    IUtilsManager::getManager()->sendActionMessage ("SoftwaresAreLoaded");
    ASSERT_TRUE (pumpUntil ([&] { return popup.getContainer().getNumItems() == 1; }));
}

TEST_F (SoftwaresViews, TheApplicationsGridSizesAsATable)
{
    // The rows are the programs divided by the columns, rounded up: 10 in 3 columns need 4 rows,
    // 12 in 4 columns need 3. An empty grid keeps the size of one cell.
    struct Case { int programs; int columns; int rows; };
    const Case cases[] = { { 0, 1, 1 }, { 1, 1, 1 }, { 5, 2, 3 }, { 10, 3, 4 }, { 12, 4, 3 }, { 16, 4, 4 } };
    for (const auto& c : cases)
    {
        global_softwares.clear();
        for (int id = 1; id <= c.programs; ++id)
            global_softwares.set (id, KVSoftware (id, "P" + juce::String (id), "", "", {}, {}));

        KVApplicationsGrid grid (KVApplicationsGrid::allSoftwares);
        EXPECT_EQ (grid.getNumButtons(), c.programs);
        EXPECT_EQ (grid.getWidth(), 20 * c.columns) << c.programs;
        EXPECT_EQ (grid.getHeight(), 20 * c.rows) << c.programs;
        // Each 16 pixel button sits 2 pixels inside its 20 pixel cell. With 5 programs in 2
        // columns, button 4 is at (2, 42).
        for (int k = 0; k < grid.getNumButtons(); ++k)
            EXPECT_EQ (grid.getButton (k)->getBounds(),
                       juce::Rectangle<int> (2 + 20 * (k % c.columns), 2 + 20 * (k / c.columns), 16, 16)) << c.programs << " " << k;
        if (c.programs > 0)   // programs without an icon show the help picture
            EXPECT_EQ (grid.getButton (0)->getNormalImage(), KVSoftwareImages::help());
    }

    // The enabled kind: programs in use that the list knows.
    global_softwares.set (3, KVSoftware (3, "FL", "", "", {}, {}));
    KVApplicationsGrid enabled (KVApplicationsGrid::enabledSoftwares);
    ASSERT_EQ (enabled.getSoftwares().size(), 2u);
    EXPECT_EQ (enabled.getSoftwares()[0].GetId(), 2);
    EXPECT_EQ (enabled.getSoftwares()[1].GetId(), 3);
    // A kind outside the enumeration gives an empty grid.
    EXPECT_EQ (KVApplicationsGrid ((KVApplicationsGrid::PossibleSoftwares) 7).getNumButtons(), 0);
}

TEST_F (SoftwaresViews, TheGridCaptionKeepsInsideAndAChoiceOutsideAPopupLeavesItOpen)
{
    struct Case { juce::Point<int> mouse; juce::Point<int> size; juce::Point<int> expected; };
    const juce::Point<int> grid { 80, 60 };
    // Below means 5 pixels under the mouse, 10 + 5 = 15; above puts the caption's bottom edge 5
    // pixels over it, 40 - 20 - 5 = 15. To the left, the caption ends at the mouse, 70 - 30 = 40,
    // and centred it starts at (80 - 70) / 2 = 5.
    const Case cases[] = {
        { { 10, 10 }, { 30, 20 }, { 10, 15 } },    // room on the right, upper half: below
        { { 70, 10 }, { 30, 20 }, { 40, 15 } },    // near the right edge: left of the mouse
        { { 20, 40 }, { 70, 20 }, { 5, 15 } },     // too wide for either side: centred; lower half: above
        { { 30, 30 }, { 20, 10 }, { 30, 35 } },    // at half the height: below
    };
    for (const auto& c : cases)
        EXPECT_EQ (KVApplicationsGrid::captionPosition (c.mouse, c.size, grid), c.expected) << c.mouse.toString();

    struct Chooser : public KVApplicationsGrid::Listener
    {
        // The listener is handed only the grid and reads the choice back from it, so the grid must
        // have stored the choice before it calls.
        void softwareChosen (KVApplicationsGrid* g) override { chosen.push_back (g->getChosenSoftware()->GetId()); }
        std::vector<long long> chosen;
    } first, second;

    KVApplicationsGrid grid2 (KVApplicationsGrid::enabledSoftwares);
    window.addAndMakeVisible (grid2);
    grid2.addListener (&first);
    grid2.addListener (&second);
    grid2.buttonClicked (grid2.getButton (1));
    EXPECT_EQ (grid2.getChosenIndex(), 1);
    EXPECT_EQ (first.chosen, (std::vector<long long> { 3 }));
    EXPECT_EQ (second.chosen, (std::vector<long long> { 3 }));
    // Gives a closing that was merely posted the chance to happen, so that finding the grid still
    // in the window means something.
    kvtest::pumpFor (20);
    EXPECT_EQ (grid2.getParentComponent(), &window);

    // Pointing at an icon shows the program's name; leaving hides it.
    grid2.mouseEnter (mouseEvent (*grid2.getButton (0), { 3, 3 }, 0, false));
    EXPECT_TRUE (grid2.getCaptionBackdrop().isVisible());
    EXPECT_EQ (grid2.getCaptionLabel().getText(), "Live");
    EXPECT_LE (grid2.getCaptionBackdrop().getWidth(), grid2.getWidth());
    grid2.mouseExit (mouseEvent (*grid2.getButton (0), { 3, 3 }, 0, false));
    EXPECT_FALSE (grid2.getCaptionBackdrop().isVisible());
    window.removeChildComponent (&grid2);
}

TEST_F (SoftwaresViews, SelectableItemsFrameTheirStateAndPopupsAreShown)
{
    StripLikeView view (ISoftwareViewComponent::filter);
    KVSoftwareItemComponent item (&view, KVSoftware::getSoftwareById (2));   // no icon
    item.setSize (16, 16);
    item.setSelectable (true);
    // Draws the item anew at each call, so it sees the state just set. The point (1, 8) lies on
    // the frame's left edge, halfway down the 16 pixel item.
    auto pixel = [&item] { return item.createComponentSnapshot (item.getLocalBounds()).getPixelAt (1, 8); };
    EXPECT_EQ (pixel().getRed(), juce::Colours::grey.getRed());
    item.setSelected (true);
    EXPECT_EQ (pixel(), juce::Colours::aqua);

    // Programs with icons, as the server's list gives them.
    for (auto [id, colour] : { std::pair<int, juce::Colour> { 2, juce::Colours::orange }, { 3, juce::Colours::steelblue } })
    {
        // Cleared to transparent first, so the corners outside the rounded rectangle stay
        // see-through.
        juce::Image icon (juce::Image::ARGB, 32, 32, true);
        juce::Graphics g (icon);
        g.setColour (colour);
        g.fillRoundedRectangle (2.0f, 2.0f, 28.0f, 28.0f, 6.0f);
        KVSoftware program (id, id == 2 ? "Live" : "FL", "", "", {}, {});
        program.setThumbnail (icon);
        // Replaces the record under the same id. This has to come before launch(), as the popup
        // builds its items from this list.
        global_softwares.set (id, program);
    }
    // Marks one of the two programs, so the filter picture shows both a selected and an unselected
    // frame.
    exec ("INSERT INTO SOFTWARES_OSFILTER VALUES (3);");
    for (auto mode : { ISoftwareViewComponent::filter, ISoftwareViewComponent::enabling })
    {
        auto& box = KVSoftwaresPopupComponent::launch (mode, window, 230, 55);
        box.setVisible (true);
        kvtest::pumpFor (50);
        const auto shot = kvtest::writeScreenshot (box, mode == ISoftwareViewComponent::filter ? "SoftwaresPopupFilter" : "SoftwaresPopupEnabling");
        // Only the file's existence is checked; the picture itself is there to be looked at.
        EXPECT_TRUE (shot.existsAsFile());
        // Closes this box before the next mode opens its own; the reference to it must not be used
        // afterwards.
        closePopups();
    }
}

} // namespace SoftwaresViewsTestFile
