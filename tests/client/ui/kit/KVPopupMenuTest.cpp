// The client's popup menu under Xvfb: shown modally over a window with a search field, driven
// by key presses through the field's window (as the user types) and by the window's own
// scroll and placement rules.

#include "client/app/KVWindowEventQueue.h"
#include "client/ui/kit/KVAppLookAndFeel.h"
#include "client/ui/kit/KVPopupDialog.h"
#include "client/ui/kit/menus/KVPopupMenu.h"
#include "support/KVTestUtils.h"
#include "support/OtherX11Clients.h"
#include "support/Screenshots.h"

#include <gtest/gtest.h>

#include <functional>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace KVPopupMenuTestFile
{

namespace
{
    /** Runs steps on the open menu window from inside the menu's modal loop. */
    struct MenuDriver : private juce::Timer
    {
        using Step = std::function<void (KVPopupMenu::Window&)>;

        // The timer fires only while messages are being dispatched, so a driver made just before
        // showMenu gets its first tick from the menu's own modal loop.
        explicit MenuDriver (Step s) : step (std::move (s)) { startTimer (10); }
        ~MenuDriver() override { stopTimer(); }

        void timerCallback() override
        {
            // Ticks that come before the window exists are just counted; the step runs on the
            // first tick that finds one.
            if (auto* window = KVPopupMenu::getActiveWindow())
            {
                if (! done)
                {
                    // Set before the step runs, because a step may pump messages itself and so let
                    // the next tick in while it is still busy. Set afterwards, the step could be
                    // entered twice.
                    done = true;
                    step (*window);
                }
            }

            // A menu the step left open is closed, so that a failing test cannot hang.
            if (++ticks > 500)
                KVPopupMenu::dismissAllActiveMenus();
        }

        Step step;
        bool done = false;
        // Counts ticks with or without a window. From the 501st on, about five seconds at 10 ms a
        // tick, every tick dismisses whatever menu is open.
        int ticks = 0;
    };

    // Listens to the field, so its count stays 0 as long as the menu takes Escape before the field
    // can act on it.
    struct EscapeCounter : public juce::TextEditor::Listener
    {
        void textEditorEscapeKeyPressed (juce::TextEditor&) override { ++count; }
        int count = 0;
    };

    struct PopupMenuTest : public ::testing::Test
    {
        void SetUp() override
        {
            // An open menu closes itself with result 0 when this check says false, so every test
            // starts with one that says true, whatever window the test display has in front.
            KVPopupDialog::setForegroundCheck ([] { return true; });
            // The host covers x 100 to 500 and y 100 to 400. Parking the pointer far from it keeps
            // the mouse from resting on an item and disturbing which one the keys highlight.
            juce::Desktop::setMousePosition ({ 1915, 1075 });

            host.setBounds (100, 100, 400, 300);
            host.addAndMakeVisible (field);
            field.setBounds (10, 10, 200, 24);
            field.addListener (&escapes);
            host.addToDesktop (0);
            host.setVisible (true);
            const auto window = (unsigned long) (juce::pointer_sized_uint) host.getWindowHandle();
            // The window must be on the screen before the focus is grabbed: X11 refuses the input
            // focus to a window that is not yet viewable.
            ASSERT_TRUE (kvtest::pumpUntil ([window] { return kvtest::windowPlaceOnScreen (window) != "none"; }));
            field.grabKeyboardFocus();

            // The window system's answer to that grab, its focus coming in, is handled now, as
            // the application hands on every event it reads: handled late, in the middle of a
            // test, the framework would answer it by giving the window's focus to the field.
            ASSERT_TRUE (kvtest::pumpUntil ([this] { return host.getPeer()->isFocused() && KVWindowEventQueue::numWaitingEvents() == 0; }));
            // A precondition of the typing tests: without the focus, letters sent to the window
            // would not reach the field.
            ASSERT_TRUE (field.hasKeyboardFocus (false));
            menu.setLookAndFeel (&look);
        }

        void TearDown() override
        {
            // Covers a test that ended early with its menu still open; the pumping after it gives
            // a dismissal that is still queued the time to be carried out.
            KVPopupMenu::dismissAllActiveMenus();
            kvtest::pumpFor (20);
            // The check is set through a static function and outlives the fixture, so it is
            // emptied here lest it leak into tests of other fixtures.
            KVPopupDialog::setForegroundCheck ({});
        }

        /** Shows the menu and runs the step on its window once it is open. */
        int show (const KVPopupMenu::Options& options, MenuDriver::Step step)
        {
            // The driver has to exist before showMenu, which does not return until the menu is
            // closed. It goes out of scope after that, which stops its timer.
            MenuDriver driver (std::move (step));
            return menu.showMenu (options);
        }

        /** A key as the user types it into the field's window. */
        bool type (const juce::KeyPress& key)
        {
            // Enters at the window's peer, so the key takes the framework's normal route,
            // including the menu's modal state, instead of being handed to the field directly.
            // True means that something used the key.
            return host.getPeer()->handleKeyPress (key);
        }

        KVPopupMenu::Options under (int width = 200) const
        {
            // The strip right below the field in screen coordinates: x is 100 + 10 = 110 and y is
            // 100 + 10 + 24 = 134. The field is also the key listener, which is how letters get
            // past the menu to it. The cast is needed because this method is const.
            return KVPopupMenu::Options().withTargetScreenArea ({ 110, 134, width, 24 }).withKeyListener (const_cast<juce::TextEditor*> (&field));
        }

        void addThree()
        {
            menu.addItem (1, "One", true, false);
            menu.addItem (2, "Two", true, false);
            menu.addItem (3, "Three", true, false);
        }

        KVWindowEventQueue::HandOver handOver;   // as the application keeps one for its whole run
        KVAppLookAndFeel look;
        juce::Component host;
        juce::TextEditor field;
        EscapeCounter escapes;
        KVPopupMenu menu;
    };

    const juce::KeyPress down (juce::KeyPress::downKey), up (juce::KeyPress::upKey),
                         ret (juce::KeyPress::returnKey), escape (juce::KeyPress::escapeKey);
}

TEST_F (PopupMenuTest, TypedLettersGoToTheFieldWhileArrowsAndReturnChoose)
{
    addThree();
    int highlighted = -1;

    const auto result = show (under(), [&] (KVPopupMenu::Window& w) {
        EXPECT_TRUE (type (juce::KeyPress ('p', {}, 'p')));
        EXPECT_TRUE (type (juce::KeyPress ('o', {}, 'o')));
        EXPECT_TRUE (type (down));
        // With nothing highlighted yet, Down goes to the second item, so this is 2. The letters
        // typed before it must not have moved the highlight.
        highlighted = w.getHighlightedItemId();
        EXPECT_TRUE (type (ret));
    });

    EXPECT_EQ (field.getText(), "po");
    EXPECT_EQ (highlighted, 2);
    EXPECT_EQ (result, 2);
    EXPECT_EQ (KVPopupMenu::getActiveWindow(), nullptr);
}

TEST_F (PopupMenuTest, EscapeReturnsZeroAndTheFieldNeverSeesIt)
{
    addThree();
    juce::Image tick (juce::Image::ARGB, 15, 15, true);
    juce::Graphics (tick).fillAll (juce::Colours::green);
    menu.addItem (4, "Four", true, true, tick);
    const auto result = show (under(), [&] (KVPopupMenu::Window& w) {
        // Highlights an item first, so that the 0 below shows Escape overriding a highlight and
        // not merely the lack of one. The screenshot then has a highlighted row and a ticked one.
        type (down);
        EXPECT_TRUE (kvtest::writeScreenshot (w, "KVPopupMenu").existsAsFile());
        EXPECT_TRUE (type (escape));
    });

    EXPECT_EQ (result, 0);
    EXPECT_EQ (escapes.count, 0);
}

TEST_F (PopupMenuTest, ArrowKeysSkipItemsThatCannotBeChosenAndWrapRound)
{
    // Each key is paired with the item id that must be highlighted right after it. In the third
    // case Up goes to 3, Down wraps to 1, Down skips the disabled 2 and reaches 3, and Down wraps
    // to 1 again. In the last case 7 is the sole choice, so the second Down comes back to it.
    struct Case { std::vector<std::pair<int, bool>> items; std::vector<juce::KeyPress> keys; std::vector<int> highlights; };
    const std::vector<Case> cases {
        // Nothing highlighted: Down goes to the second, Up to the third.
        { { { 1, true }, { 2, true }, { 3, true } }, { down }, { 2 } },
        { { { 1, true }, { 2, true }, { 3, true } }, { up }, { 3 } },
        // 1 enabled, 2 disabled, 3 enabled: from the first Down reaches the third, then wraps.
        { { { 1, true }, { 2, false }, { 3, true } }, { up, down, down, down }, { 3, 1, 3, 1 } },
        // Ids 0 and the reserved id are never chosen.
        { { { 0, true }, { KVPopupMenu::reservedItemId, true }, { 7, true } }, { down, down }, { 7, 7 } },
    };

    for (const auto& c : cases)
    {
        // The fixture's menu is used for every case, so the items of the case before have to go
        // first.
        menu.clear();
        for (auto& item : c.items)
            menu.addItem (item.first, "Item " + juce::String (item.first), item.second, false);

        std::vector<int> seen;
        show (under(), [&] (KVPopupMenu::Window& w) {
            for (auto& key : c.keys)
            {
                type (key);
                seen.push_back (w.getHighlightedItemId());
            }
            // Ends the modal loop; without it the case would wait for the driver's time limit.
            type (escape);
        });
        EXPECT_EQ (seen, c.highlights);
    }
}

TEST_F (PopupMenuTest, ReturnWithoutAHighlightedItemKeepsTheMenuOpen)
{
    addThree();
    bool stillOpen = false;
    show (under(), [&] (KVPopupMenu::Window& w) {
        type (ret);
        // A dismissal may be carried out later through the message queue, so the queue runs for a
        // while before the menu is judged to be still open.
        kvtest::pumpFor (30);
        stillOpen = KVPopupMenu::getActiveWindow() == &w && w.isCurrentlyModal (false);
        // A null item means that nothing was chosen. The step has to close the menu itself, since
        // Return has just been shown not to.
        w.dismissMenu (nullptr);
    });
    EXPECT_TRUE (stillOpen);
}

TEST_F (PopupMenuTest, MinimumAndMaximumHeightsBoundTheWindowAndScrollItsItems)
{
    for (int i = 1; i <= 3; ++i)
        menu.addItem (i, "Entry " + juce::String (i), true, false);

    int height = 0, contentHeight = 0;
    // Starts as the opposite of what is expected, so the check also fails if the step never ran.
    bool scrolls = true;
    // The minimum exceeds what three items need, so the window is stretched to 400 and there is
    // nothing to scroll.
    show (under().withMinimumHeight (400), [&] (KVPopupMenu::Window& w) {
        height = w.getHeight();
        contentHeight = w.getContentHeight();
        scrolls = w.canScroll();
        w.dismissMenu (nullptr);
    });
    EXPECT_EQ (height, 400);
    EXPECT_FALSE (scrolls);
    const int itemHeight = contentHeight / 3;
    ASSERT_GT (itemHeight, 0);

    int maxHeight = 0, firstTop = 0, afterWheel = 0, afterWheelBack = 0, bottomOffset = 0;
    juce::Image painted;
    // One column is forced, because items spread over several columns could fit into 50 pixels
    // without scrolling.
    show (under().withMaximumHeight (50).withMaximumNumColumns (1), [&] (KVPopupMenu::Window& w) {
        maxHeight = w.getHeight();
        scrolls = w.needsScrolling();
        firstTop = w.getItemBounds (0).getY();
        // A negative deltaY moves towards the later items, here by 24 pixels. The offset cannot
        // pass the content height less the window's 50, so the content must be at least 74 high
        // for the full 24.
        w.mouseWheelMove (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 1.0f, 0, 0, 0, 0,
                                            &w, &w, juce::Time (1), {}, juce::Time (1), 1, false),
                          juce::MouseWheelDetails { 0.0f, -0.1f, false, false, false });
        afterWheel = w.getChildYOffset();
        // Far more than there is to scroll: the offset must stop where the last item meets the
        // window's bottom edge, at content height less 50.
        w.alterChildYPos (10000);
        bottomOffset = w.getChildYOffset();
        // Taken while scrolled to the end, so painting runs with the first items moved out of
        // view.
        painted = w.createComponentSnapshot (w.getLocalBounds());
        // The same at the other end: the offset stops at 0 instead of going negative. The value
        // read next comes from this call, not from the wheel.
        w.alterChildYPos (-10000);
        afterWheelBack = w.getChildYOffset();
        w.dismissMenu (nullptr);
    });

    EXPECT_EQ (maxHeight, 50);
    EXPECT_TRUE (scrolls);
    EXPECT_EQ (firstTop, 0);
    EXPECT_EQ (afterWheel, 24);
    EXPECT_EQ (bottomOffset, contentHeight - 50);
    EXPECT_EQ (afterWheelBack, 0);
    EXPECT_TRUE (painted.isValid());
}

TEST_F (PopupMenuTest, AMenuOpensBelowItsTargetOnlyWhenItFitsOrBelowHasMoreRoom)
{
    menu.addItem (1, "Only", true, false);
    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    ASSERT_NE (display, nullptr);
    const auto area = display->userArea;

    // 100 pixels below the target, 500 above it.
    const juce::Rectangle<int> target (area.getX() + 50, area.getBottom() - 124, 200, 24);
    // The display must be at least 624 pixels high, 500 above the target plus the 124 from its top
    // to the bottom of the area. On a smaller one the expected side would prove nothing.
    ASSERT_GE (target.getY() - area.getY(), 500);

    struct Case { int height; bool below; };
    // There are exactly 100 pixels below the target. A height of 90 fits there; 100 does not count
    // as fitting, so the menu goes to the larger space above.
    for (const auto& c : { Case { 90, true }, Case { 100, false } })
    {
        juce::Rectangle<int> bounds;
        // Equal minimum and maximum fix the window's height whatever its single item needs.
        show (KVPopupMenu::Options().withTargetScreenArea (target).withMinimumHeight (c.height).withMaximumHeight (c.height),
              [&] (KVPopupMenu::Window& w) {
                  bounds = w.getScreenBounds();
                  w.dismissMenu (nullptr);
              });

        EXPECT_EQ (bounds.getHeight(), c.height);
        if (c.below)
            EXPECT_GE (bounds.getY(), target.getY() + 1) << c.height;
        else
            EXPECT_EQ (bounds.getBottom(), target.getY()) << c.height;
        // On either side of the target the menu keeps the target's left edge.
        EXPECT_EQ (bounds.getX(), target.getX()) << c.height;
    }
}

TEST_F (PopupMenuTest, TheWindowHasNoBorderAndKeepsItsMinimumWidth)
{
    addThree();
    juce::Rectangle<int> first, window;
    // The minimum is 2 pixels wider than the target, so a width of 302 can come only from the
    // minimum.
    show (under (300).withMinimumWidth (302), [&] (KVPopupMenu::Window& w) {
        first = w.getItemBounds (0);
        window = w.getLocalBounds();
        w.dismissMenu (nullptr);
    });
    EXPECT_EQ (first.getPosition(), juce::Point<int> (0, 0));
    EXPECT_EQ (window.getWidth(), 302);
    EXPECT_EQ (first.getWidth(), 302);
}

TEST_F (PopupMenuTest, TheCloseButtonSitsOnTopOfTheItemsAndStaysTheOwners)
{
    addThree();
    juce::TextButton close ("x");
    close.setBounds (150, 2, 20, 20);

    bool onTop = false;
    show (under().withCloseButton (&close), [&] (KVPopupMenu::Window& w) {
        // Children are painted in index order, so the last index is the one on top of the items.
        onTop = close.getParentComponent() == &w && w.getIndexOfChildComponent (&close) == w.getNumChildComponents() - 1;
        EXPECT_EQ (close.getBounds(), juce::Rectangle<int> (150, 2, 20, 20));
        close.onClick = [] { KVPopupMenu::dismissAllActiveMenus(); };
        // The click is posted, not run at once, so the dismissal happens after this step has
        // returned to the modal loop.
        close.triggerClick();
    });
    kvtest::pumpFor (20);
    EXPECT_TRUE (onTop);
    // The button is a local of this test. The closed menu must have let go of it without deleting
    // it.
    EXPECT_EQ (close.getParentComponent(), nullptr);
}

TEST_F (PopupMenuTest, AnEmptyMenuReturnsZeroWithoutShowing)
{
    // No driver runs here, so the call has to return at once instead of entering a modal loop that
    // nothing would end.
    EXPECT_EQ (menu.showMenu (under()), 0);
    EXPECT_EQ (KVPopupMenu::getActiveWindow(), nullptr);
    // False means that there was no open menu to dismiss.
    EXPECT_FALSE (KVPopupMenu::dismissAllActiveMenus());
}

TEST_F (PopupMenuTest, GoingToTheBackgroundClosesTheMenuWithoutBringingTheWindowBack)
{
    addThree();
    const auto result = show (under(), [&] (KVPopupMenu::Window&) {
        // Nothing else is done to the menu: it has to notice the change by itself while it is
        // open.
        KVPopupDialog::setForegroundCheck ([] { return false; });
    });
    EXPECT_EQ (result, 0);
    // Separates this from Escape and from the driver's time limit, which also end with 0.
    EXPECT_TRUE (KVPopupMenu::wasHiddenBecauseOfAppChange());
}

TEST_F (PopupMenuTest, AfterClosingTheFieldDoesNotGetTheFocusBack)
{
    addThree();
    // Makes the loss of focus checked below meaningful: the field did have it before the menu
    // opened.
    ASSERT_TRUE (field.hasKeyboardFocus (false));
    show (under(), [&] (KVPopupMenu::Window&) { type (escape); });

    // What the window system does with its own focus afterwards is its business.
    EXPECT_FALSE (field.hasKeyboardFocus (false));
    EXPECT_FALSE (KVPopupMenu::wasHiddenBecauseOfAppChange());
}

TEST_F (PopupMenuTest, ItemsCopyTheirImages)
{
    juce::Image tick (juce::Image::ARGB, 15, 15, true);
    juce::Graphics (tick).fillAll (juce::Colours::green);
    menu.addItem (1, "Ticked<end>right", true, true, tick);
    menu.addItem (2, "Plain", true, false, juce::Image());

    ASSERT_EQ (menu.getNumItems(), 2);
    EXPECT_NE (menu.getItem (0)->image, nullptr);
    // An invalid image is stored as no image at all, so a null pointer is what marks an item
    // without one.
    EXPECT_EQ (menu.getItem (1)->image, nullptr);

    KVPopupMenu::Item copy (*menu.getItem (0));
    EXPECT_NE (copy.image, nullptr);
    // Each item holds an image object of its own, so a copy must make another one. Sharing the
    // pointer would tie the copy to the lifetime of the original.
    EXPECT_NE (copy.image.get(), menu.getItem (0)->image.get());
    EXPECT_TRUE (copy.isTicked);
}

} // namespace KVPopupMenuTestFile
