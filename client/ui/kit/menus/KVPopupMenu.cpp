/*
 * Holds menu items and shows them in a modal desktop window, waiting for the result where modal
 * loops are permitted. showMenu() builds a Window, which copies the items into components,
 * arranges them in columns and places itself on the display. A MouseTracker for each mouse source
 * then turns events and timer ticks into highlighting, scrolling, choosing or closing. Mouse and
 * keyboard both finish in dismissMenu(), whose result passes through the modal state back to
 * showMenu(). The open windows share one list, and the window of a showing is owned by its
 * MenuCompletion.
 */
#include "client/ui/kit/menus/KVPopupMenu.h"

#include "client/ui/kit/KVPopupDialog.h"

namespace
{
    /** Every open menu window, in the order they were made. */
    juce::Array<KVPopupMenu::Window*>& openWindows()
    {
        // The pointers are not owned: a window adds itself in its constructor and removes itself
        // in its destructor.
        static juce::Array<KVPopupMenu::Window*> windows;
        return windows;
    }

    // Set when a menu closes because the application lost the focus, and cleared when the next
    // showing starts, so it describes the latest one.
    bool menuWasHiddenBecauseOfAppChange = false;

    /** Owns the window of one showing: deletes it when its modal state ends and brings the
        window that was in front back (without giving the focus back to the component that
        had it). */
    struct MenuCompletion : public juce::ModalComponentManager::Callback
    {
        // Must be made before the menu window, so that it records the focus as it was. Both
        // references are weak because their components may be deleted while the menu is open.
        MenuCompletion()
            : previousFocus (juce::Component::getCurrentlyFocusedComponent()),
              previousTopLevel (previousFocus != nullptr ? previousFocus->getTopLevelComponent() : nullptr)
        {
            menuWasHiddenBecauseOfAppChange = false;
        }

        void modalStateFinished (int) override
        {
            // The menu window goes first, so it is off the desktop before the earlier window is
            // raised.
            window.reset();

            // Unlike the framework's menu, the focus is not handed back: the owner gives it
            // where it wants it. The window is raised without asking the window system for
            // the focus, since a window that gains it here hands it to its default child.
            if (! menuWasHiddenBecauseOfAppChange && previousTopLevel != nullptr)
                if (auto* peer = previousTopLevel->getPeer())
                    peer->toFront (false);

            if (previousFocus != nullptr && previousFocus->hasKeyboardFocus (false))
                previousFocus->giveAwayKeyboardFocus();
        }

        std::unique_ptr<KVPopupMenu::Window> window;
        juce::WeakReference<juce::Component> previousFocus, previousTopLevel;
    };
}

//==============================================================================
KVPopupMenu::Item::Item (const Item& other)
{
    *this = other;
}

KVPopupMenu::Item& KVPopupMenu::Item::operator= (const Item& other)
{
    // An item owns its drawable, so a copy needs a drawable of its own. That lets the window's
    // items live independently of the menu's.
    if (this != &other)
    {
        itemID = other.itemID;
        text = other.text;
        isActive = other.isActive;
        isTicked = other.isTicked;
        image = other.image != nullptr ? other.image->createCopy() : nullptr;
    }
    return *this;
}

// Both corners are the mouse position, so the area has no size and showMenu() places the menu
// beside a point instead of aligning it to a rectangle.
KVPopupMenu::Options::Options()
    : targetArea (juce::Desktop::getMousePosition(), juce::Desktop::getMousePosition())
{
}

// Each generated method changes one field in a copy and returns that copy. Calls can be chained,
// but a call whose result is dropped changes nothing.
#define KV_POPUP_MENU_OPTION(name, type, field) \
    KVPopupMenu::Options KVPopupMenu::Options::name (type value) const { auto o = *this; o.field = value; return o; }

KV_POPUP_MENU_OPTION (withTargetScreenArea, juce::Rectangle<int>, targetArea)
KV_POPUP_MENU_OPTION (withMinimumWidth, int, minWidth)
KV_POPUP_MENU_OPTION (withMinimumHeight, int, minHeight)
KV_POPUP_MENU_OPTION (withMaximumHeight, int, maxHeight)
KV_POPUP_MENU_OPTION (withMaximumNumColumns, int, maxColumns)
KV_POPUP_MENU_OPTION (withKeyListener, juce::Component*, keyListener)
KV_POPUP_MENU_OPTION (withCloseButton, juce::Button*, closeButton)

#undef KV_POPUP_MENU_OPTION

//==============================================================================
KVPopupMenu::~KVPopupMenu() = default;

void KVPopupMenu::clear()
{
    items.clear();
}

void KVPopupMenu::addItem (int itemID, const juce::String& text, bool isEnabled, bool isTicked)
{
    addItem (itemID, text, isEnabled, isTicked, juce::Image());
}

// Avoid ID 0 for an item meant to be chosen, since showMenu() also returns 0 when the menu is
// dismissed. Without a valid icon the item's image stays null.
void KVPopupMenu::addItem (int itemID, const juce::String& text, bool isEnabled, bool isTicked, const juce::Image& icon)
{
    auto* item = items.add (new Item());
    item->itemID = itemID;
    item->text = text;
    item->isActive = isEnabled;
    item->isTicked = isTicked;

    if (icon.isValid())
    {
        auto drawable = std::make_unique<juce::DrawableImage>();
        drawable->setImage (icon);
        item->image = std::move (drawable);
    }
}

// Returns the chosen item's ID, or 0 for an empty menu or one closed without a choice.
int KVPopupMenu::showMenu (const Options& options)
{
    auto completion = std::make_unique<MenuCompletion>();

    if (items.isEmpty())
        return 0;

    // A target lacking width or height is treated as a point.
    const bool align = options.targetArea.getWidth() > 0 && options.targetArea.getHeight() > 0;
    const bool buttonHeld = juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown();

    completion->window = std::make_unique<Window> (*this, options, align, buttonHeld);
    auto* window = completion->window.get();

    window->setVisible (true);
    // The window becomes modal without taking the keyboard focus.
    window->enterModalState (false);

    // The loop below waits for its own callback; the completion, attached first, deletes the
    // window once the modal state has ended.
    int result = 0;
    // A separate flag is needed because 0 is also a valid result.
    bool finished = false;
    auto* manager = juce::ModalComponentManager::getInstance();
    manager->attachCallback (window, completion.release());
    manager->attachCallback (window, juce::ModalCallbackFunction::create ([&result, &finished] (int value) {
        result = value;
        finished = true;
    }));
    window->toFront (false);

   #if JUCE_MODAL_LOOPS_PERMITTED
    // Messages are handled in slices of up to 20 ms, with finished checked between them. A false
    // return means that the message loop is quitting, so waiting on would be pointless.
    while (! finished)
        if (! juce::MessageManager::getInstance()->runDispatchLoopUntil (20))
            break;
   #endif

    return result;
}

bool KVPopupMenu::dismissAllActiveMenus()
{
    // Works on a copy, newest window first, and checks the live list before each call because
    // closing one menu may remove others. The result tells whether any window was open at the
    // start.
    auto windows = openWindows();
    for (int i = windows.size(); --i >= 0;)
        if (openWindows().contains (windows[i]))
            windows[i]->dismissMenu (nullptr);

    return ! windows.isEmpty();
}

KVPopupMenu::Window* KVPopupMenu::getActiveWindow()
{
    // Null when no menu is open.
    return openWindows().getLast();
}

bool KVPopupMenu::wasHiddenBecauseOfAppChange()
{
    return menuWasHiddenBecauseOfAppChange;
}

//==============================================================================
class KVPopupMenu::Window::ItemComponent : public juce::Component
{
public:
    ItemComponent (const Item& source, Window& window) : item (source)
    {
        // The component joins the window before it is measured and painted, so that it finds the
        // window's look.
        window.addAndMakeVisible (this);

        // These sizes remain if the look leaves them unchanged. The height is then kept between 2
        // and 600.
        int width = 80, height = 16;
        window.getLookAndFeel().getIdealPopupMenuItemSize (item.text, false, 0, width, height);
        setSize (width, juce::jlimit (2, 600, height));
        // Clicks pass through to the window, which handles the mouse for all its items.
        setInterceptsMouseClicks (false, false);
    }

    void paint (juce::Graphics& g) override
    {
        auto mainText = item.text;
        juce::String rightText;
        // Text after the marker is drawn as the right-hand text: "Copy<end> Ctrl+C" gives "Copy"
        // and "Ctrl+C". The 5 below is the marker's length.
        const auto split = mainText.indexOf ("<end>");
        if (split >= 0)
        {
            rightText = mainText.substring (split + 5).trim();
            mainText = mainText.substring (0, split);
        }

        getLookAndFeel().drawPopupMenuItem (g, getLocalBounds(), false, item.isActive, isHighlighted, item.isTicked,
                                            false, mainText, rightText, item.image.get(), nullptr);
    }

    void setHighlighted (bool shouldBe)
    {
        if (isHighlighted != shouldBe)
        {
            isHighlighted = shouldBe;
            repaint();
        }
    }

    Item item;
    bool isHighlighted = false;
};

//==============================================================================
class KVPopupMenu::Window::MouseTracker : public juce::Timer
{
    Window& window;

public:
    // Follows one mouse source. The timer repeats the checks every 50 ms even when the mouse
    // rests, which keeps scrolling going and notices a released button or lost focus.
    MouseTracker (Window& w, juce::MouseInputSource s)
        : window (w), source (s), lastScrollTime (juce::Time::getMillisecondCounter())
    {
        startTimer (50);
    }

    void handleMouseEvent (const juce::MouseEvent& e)
    {
        if (! window.isVisible())
            return;
        startTimer (50);
        handleMousePosition (e.getScreenPosition());
    }

    void timerCallback() override
    {
        if (window.isVisible())
            handleMousePosition (source.getScreenPosition().roundToInt());
    }

    void handleCurrentPosition() { handleMousePosition (source.getScreenPosition().roundToInt()); }

    juce::MouseInputSource source;

private:
    void handleMousePosition (juce::Point<int> globalPos)
    {
        const auto localPos = window.getLocalPoint (nullptr, globalPos);
        const auto now = juce::Time::getMillisecondCounter();

        // The order matters: highlighting sets hasBeenOver and the current item, which the button
        // check uses, and the scroll result keeps a release over an arrow from choosing an item.
        highlightItemUnderMouse (globalPos, localPos, now);
        const bool overScrollArea = scrollIfNecessary (localPos, now);
        checkButtonState (localPos, now, overScrollArea);
    }

    void highlightItemUnderMouse (juce::Point<int> globalPos, juce::Point<int> localPos, juce::uint32 now)
    {
        // A resting mouse is ignored for 350 ms after its last real move, then checked again,
        // since the items may have scrolled beneath it.
        if (globalPos == lastMousePos && now <= lastMouseMoveTime + 350)
            return;

        const bool isOver = window.reallyContains (localPos, true);
        if (isOver)
            window.hasBeenOver = true;

        // Shifts of up to 2 pixels don't count as a move. While keyboard selection has disabled
        // the mouse, lastMousePos is not updated, so slow movement still adds up until it passes
        // the limit.
        if (lastMousePos.getDistanceFrom (globalPos) > 2)
        {
            lastMouseMoveTime = now;
            if (window.disableMouseMoves && isOver)
                window.disableMouseMoves = false;
        }

        if (window.disableMouseMoves)
            return;

        lastMousePos = globalPos;

        ItemComponent* under = nullptr;
        if (isOver)
            for (auto* item : window.items)
                if (item->getBounds().contains (localPos))
                    under = item;

        // Outside the window, under is null, so the highlight is cleared, but only if the mouse
        // has been over the menu before.
        if (under != window.currentChild.getComponent() && (isOver || window.hasBeenOver))
            window.setCurrentlyHighlightedChild (under);
    }

    bool scrollIfNecessary (juce::Point<int> localPos, juce::uint32 now)
    {
        // During a drag the mouse may be above or below the window and still scroll it, as long as
        // it stays within its width.
        if (window.canScroll()
             && juce::isPositiveAndBelow (localPos.x, window.getWidth())
             && (juce::isPositiveAndBelow (localPos.y, window.getHeight()) || source.isDragging()))
        {
            if (window.isTopScrollZoneActive() && localPos.y < scrollZone)
                return scroll (now, -1);

            if (window.isBottomScrollZoneActive() && localPos.y > window.getHeight() - scrollZone)
                return scroll (now, 1);
        }

        // Leaving the scroll zones brings the speed back to its start.
        scrollAcceleration = 1.0;
        return false;
    }

    // Moves at most once in 20 ms, by a whole number of item heights. The factor grows by 4
    // percent a step up to 4 and is cut to an integer, so steps are one item high at first and two
    // from the eighteenth on. The result is true even between steps, because the mouse is still
    // over an arrow.
    bool scroll (juce::uint32 now, int direction)
    {
        if (now > lastScrollTime + 20)
        {
            scrollAcceleration = juce::jmin (4.0, scrollAcceleration * 1.04);
            int amount = 0;
            for (int i = 0; i < window.items.size() && amount == 0; ++i)
                amount = (int) scrollAcceleration * window.items.getUnchecked (i)->getHeight();

            window.alterChildYPos (amount * direction);
            lastScrollTime = now;
        }
        return true;
    }

    void checkButtonState (juce::Point<int> localPos, juce::uint32 now, bool overScrollArea)
    {
        const bool wasDown = isDown;
        // A press counts only once the mouse has been over the menu, so the press that opened it
        // is ignored until then.
        isDown = window.hasBeenOver
                 && (juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown()
                     || juce::ComponentPeer::getCurrentModifiersRealtime().isAnyMouseButtonDown());

        if (! window.doesAnyJuceCompHaveFocus())
        {
            // lastFocusedTime is renewed in the last branch below, so the menu closes only when
            // the focus has been away for more than 10 ms since then.
            if (now > window.lastFocusedTime + 10)
            {
                menuWasHiddenBecauseOfAppChange = true;
                window.dismissMenu (nullptr);
            }
        }
        else if (wasDown && now > window.windowCreationTime + 250 && ! (isDown || overScrollArea))
        {
            if (window.reallyContains (localPos, true))
                window.triggerCurrentlyHighlightedItem();
            else if ((window.hasBeenOver || ! window.dismissOnMouseUp) && ! window.isOverMenu (source.getScreenPosition().roundToInt()))
                window.dismissMenu (nullptr);
        }
        else
        {
            window.lastFocusedTime = now;
        }
    }

    juce::Point<int> lastMousePos;
    double scrollAcceleration = 1.0;
    juce::uint32 lastScrollTime, lastMouseMoveTime = 0;
    bool isDown = false;
};

//==============================================================================
KVPopupMenu::Window::Window (const KVPopupMenu& menu, const Options& opts, bool alignToRectangle, bool mouseButtonHeld)
    : juce::Component ("menu"),
      options (opts),
      dismissOnMouseUp (mouseButtonHeld),
      windowCreationTime (juce::Time::getMillisecondCounter()),
      lastFocusedTime (windowCreationTime),
      timeEnteredCurrentChildComp (windowCreationTime)
{
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
    setAlwaysOnTop (true);
    // Must come before the items are made, as they are measured with this look.
    setLookAndFeel (menu.getLookAndFeel());

    // A see-through background needs system support; without it the window is opaque and paint()
    // has to fill it.
    setOpaque (getLookAndFeel().findColour (juce::PopupMenu::backgroundColourId).isOpaque()
               || ! juce::Desktop::canUseSemiTransparentWindows());

    for (auto* item : menu.items)
        items.add (new ItemComponent (*item, *this));

    // This measures the item components, so they must exist by now. The window's top left is set
    // before positionItems(), which works out item positions from the difference between windowPos
    // and the actual position.
    calculateWindowPos (options.targetArea, alignToRectangle);
    setTopLeftPosition (windowPos.getPosition());
    positionItems();
    resizeToBestWindowPos();

    if (options.closeButton != nullptr)
        addAndMakeVisible (options.closeButton);

    addToDesktop (juce::ComponentPeer::windowIsTemporary | juce::ComponentPeer::windowIgnoresKeyPresses
                  | getLookAndFeel().getMenuWindowFlags());

    openWindows().add (this);
    // Lets the trackers follow the mouse outside the window too, for instance to clear the
    // highlight or close on a release elsewhere.
    juce::Desktop::getInstance().addGlobalMouseListener (this);

    // The main mouse is watched from the start, so that its timer checks the focus and the
    // button even before the mouse moves.
    getTracker (juce::Desktop::getInstance().getMainMouseSource());
}

KVPopupMenu::Window::~Window()
{
    // Removed first, so that no search through the open windows meets one that is half destroyed.
    openWindows().removeFirstMatchingValue (this);
    juce::Desktop::getInstance().removeGlobalMouseListener (this);

    // The close button belongs to the menu's owner.
    if (options.closeButton != nullptr && options.closeButton->getParentComponent() == this)
        removeChildComponent (options.closeButton);

    // The trackers hold a reference to this window and run timers, so they go while it is still
    // whole.
    trackers.clear();
    items.clear();
    setLookAndFeel (nullptr);
}

// Sizes the window through layoutColumns() and then stores the final place in windowPos. With no
// display found, an area of 1920 by 1080 is assumed.
void KVPopupMenu::Window::calculateWindowPos (juce::Rectangle<int> target, bool alignToRectangle)
{
    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForPoint (target.getCentre());
    const auto area = display != nullptr ? display->userArea : juce::Rectangle<int> (0, 0, 1920, 1080);

    const int maxMenuH = options.maxHeight > 0 ? options.maxHeight : area.getHeight() - 24;
    layoutColumns (area.getWidth() - 24, maxMenuH);

    int x, y;
    auto w = getWidth(), h = getHeight();

    if (alignToRectangle)
    {
        x = target.getX();
        const auto spaceUnder = area.getBottom() - target.getBottom();
        const auto spaceOver = target.getY() - area.getY();
        // Goes below the target if it fits there or if there is no more room above. With a screen
        // bottom at 1080, a target from 900 to 930 and a menu 300 high, 150 are free below and 900
        // above, so the menu starts at 600.
        y = (h < spaceUnder || spaceUnder >= spaceOver) ? target.getBottom() : target.getY() - h;
    }
    else
    {
        bool tendTowardsRight = target.getCentreX() < area.getCentreX();
        const auto spaceRight = area.getRight() - target.getRight();
        const auto spaceLeft = target.getX() - area.getX();
        const auto biggestSpace = juce::jmax (spaceRight, spaceLeft) - 32;

        // Too wide for either side: the columns are laid out again in the space there is, and the
        // wider side is taken. The size must then be read anew.
        if (biggestSpace < w)
        {
            layoutColumns (biggestSpace + target.getWidth() / 3, maxMenuH);
            if (numColumns > 1)
                layoutColumns (biggestSpace - 4, maxMenuH);
            tendTowardsRight = spaceRight >= spaceLeft;
            w = getWidth();
            h = getHeight();
        }

        x = tendTowardsRight ? juce::jmin (area.getRight() - w - 4, target.getRight())
                             : juce::jmax (area.getX() + 4, target.getX() - w);

        y = target.getY();
        // In the lower half of the screen the menu grows upwards from the target's bottom.
        if (target.getCentreY() > area.getCentreY())
            y = juce::jmax (area.getY(), target.getBottom() - h);
    }

    // Final limits that apply to both ways of placing. On a screen 1920 wide, a menu 300 wide
    // can't start beyond 1614. The left and top limits are applied last, so they win when the menu
    // is too large.
    x = juce::jmax (area.getX() + 1, juce::jmin (area.getRight() - (w + 6), x));
    y = juce::jmax (area.getY() + 1, juce::jmin (area.getBottom() - (h + 6), y));

    windowPos.setBounds (x, y, w, h);
}

// Measures the items in numColumns columns: fills columnWidths, sets contentHeight to the tallest
// column and returns the total width.
int KVPopupMenu::Window::workOutBestSize (int maxMenuW)
{
    columnWidths.clearQuick();
    contentHeight = 0;
    int totalW = 0, childNum = 0;
    const int maxColumnW = maxMenuW / juce::jmax (1, numColumns - 2);
    // Rounded up, with the last column taking the rest: 10 items in 3 columns give 4, 4 and 2.
    // positionItems() must split them the same way, or the widths would belong to other items.
    const int perColumn = (items.size() + numColumns - 1) / numColumns;

    for (int col = 0; col < numColumns; ++col)
    {
        int colW = 0, colH = 0;
        const int numChildren = col == numColumns - 1 ? items.size() - childNum
                                                      : juce::jmin (perColumn, items.size() - childNum);

        for (int i = numChildren; --i >= 0;)
        {
            auto* item = items.getUnchecked (childNum + i);
            colW = juce::jmax (colW, item->getWidth());
            colH += item->getHeight();
        }

        colW = juce::jmin (maxColumnW, colW);
        columnWidths.add (colW);
        totalW += colW;
        contentHeight = juce::jmax (contentHeight, colH);
        childNum += juce::jmax (0, numChildren);
    }

    return totalW;
}

// Adds columns until the content fits the height, more than half the width is used or the column
// limit is reached. For 40 items of 150 by 20 in 1000 by 500, one column is 800 high, so a second
// is added; two are 400 high and 300 wide, which ends the loop.
void KVPopupMenu::Window::layoutColumns (int maxMenuW, int maxMenuH)
{
    const int maxColumns = options.maxColumns > 0 ? options.maxColumns : 7;
    numColumns = 1;
    int totalW = 0;

    for (;;)
    {
        totalW = workOutBestSize (maxMenuW);

        if (totalW > maxMenuW)
        {
            // The last added column made the menu too wide, so it is taken back and the widths are
            // measured again. One column always remains, even if it is too wide.
            numColumns = juce::jmax (1, numColumns - 1);
            totalW = workOutBestSize (maxMenuW);
            break;
        }

        if (totalW > maxMenuW / 2 || contentHeight <= maxMenuH || numColumns >= maxColumns)
            break;

        ++numColumns;
    }

    if (totalW < options.minWidth && ! columnWidths.isEmpty())
    {
        // The extra width goes to the last column (one column takes all of it).
        columnWidths.set (columnWidths.size() - 1, columnWidths.getLast() + options.minWidth - totalW);
        totalW = options.minWidth;
    }

    needsToScroll = contentHeight > maxMenuH;
    // The minimum height is applied last and so can exceed maxMenuH. calculateWindowPos() reads
    // this size back.
    setSize (totalW, juce::jmax (juce::jmin (contentHeight, maxMenuH), options.minHeight));
}

void KVPopupMenu::Window::positionItems()
{
    int x = 0, childNum = 0;
    const int perColumn = (items.size() + numColumns - 1) / juce::jmax (1, numColumns);

    for (int col = 0; col < numColumns; ++col)
    {
        const int numChildren = col == numColumns - 1 ? items.size() - childNum
                                                      : juce::jmin (perColumn, items.size() - childNum);
        const int colW = columnWidths[col];
        // Scrolling moves the items, not the window: with an offset of 40 the first item starts 40
        // above the window's top.
        int y = windowPos.getY() - getY() - childYOffset;

        for (int i = 0; i < numChildren; ++i)
        {
            auto* item = items.getUnchecked (childNum + i);
            item->setBounds (x, y, colW, item->getHeight());
            y += item->getHeight();
        }

        x += colW;
        childNum += juce::jmax (0, numChildren);
    }
}

void KVPopupMenu::Window::resizeToBestWindowPos()
{
    auto r = windowPos;

    if (childYOffset > 0)
    {
        const auto below = contentHeight - childYOffset;
        if (below < r.getHeight())
            r.setHeight (juce::jmax (0, below));
    }

    setBounds (r);
    // Repeated because the item positions depend on the window's own position, which may have just
    // changed.
    positionItems();
}

// A positive delta shows later items. With content 500 high in a window of 300 the offset stays
// between 0 and 200, so adding 50 at 180 gives 200.
void KVPopupMenu::Window::alterChildYPos (int delta)
{
    if (! canScroll())
    {
        childYOffset = 0;
        return;
    }

    childYOffset = juce::jlimit (0, juce::jmax (0, contentHeight - windowPos.getHeight()), childYOffset + delta);
    positionItems();
    resizeToBestWindowPos();
    repaint();
}

juce::Rectangle<int> KVPopupMenu::Window::getItemBounds (int index) const
{
    // An index outside the list gives null here, and so an empty rectangle.
    auto* item = items[index];
    return item != nullptr ? item->getBounds() : juce::Rectangle<int>();
}

int KVPopupMenu::Window::getHighlightedItemId() const
{
    auto* child = currentChild.getComponent();
    return child != nullptr ? child->item.itemID : 0;
}

// Keeps at most one item highlighted; null clears the highlight.
void KVPopupMenu::Window::setCurrentlyHighlightedChild (ItemComponent* child)
{
    if (auto* old = currentChild.getComponent())
        old->setHighlighted (false);

    currentChild = child;

    if (child != nullptr)
    {
        child->setHighlighted (true);
        timeEnteredCurrentChildComp = juce::Time::getMillisecondCounter();
    }
}

void KVPopupMenu::Window::selectNextItem (int delta)
{
    // Stops the resting mouse from taking the highlight back; a move of more than 2 pixels over
    // the menu enables it again.
    disableMouseMoves = true;
    const int n = items.size();
    if (n == 0)
        return;

    int start = items.indexOf (currentChild.getComponent());
    if (start < 0)
        start = 0;

    for (int step = 1; step <= n; ++step)
    {
        // Wraps at both ends: with 5 items, one step back from 0 gives -1, which becomes 4. Items
        // that can't be triggered are skipped, and after n steps with none found the highlight
        // stays as it was.
        const int index = ((start + delta * step) % n + n) % n;
        auto* item = items.getUnchecked (index);

        if (item->item.canBeTriggered())
        {
            setCurrentlyHighlightedChild (item);

            // Keep the chosen item inside the window.
            const auto bounds = item->getBounds();
            // Scrolls by just the part that sticks out: an item ending at 320 in a window 300 high
            // moves the content by 20.
            if (bounds.getY() < 0)
                alterChildYPos (bounds.getY());
            else if (bounds.getBottom() > getHeight())
                alterChildYPos (bounds.getBottom() - getHeight());
            return;
        }
    }
}

void KVPopupMenu::Window::triggerCurrentlyHighlightedItem()
{
    if (auto* child = currentChild.getComponent())
        if (child->item.canBeTriggered())
            dismissMenu (&child->item);
}

// Null means closing without a choice, reported as 0. The window isn't deleted here: ending the
// modal state lets MenuCompletion do that, and a second call finds the state ended and does
// nothing more.
void KVPopupMenu::Window::dismissMenu (const Item* item)
{
    const int result = item != nullptr ? item->itemID : 0;
    setCurrentlyHighlightedChild (nullptr);

    if (isCurrentlyModal (false))
        exitModalState (result);
}

// A true result means the key was used; the left key is taken without effect. Keys the menu
// doesn't know go to the key listener, if there is one, whose answer is passed on.
bool KVPopupMenu::Window::keyPressed (const juce::KeyPress& key)
{
    const auto code = key.getKeyCode();

    if (code == juce::KeyPress::downKey)        selectNextItem (1);
    else if (code == juce::KeyPress::upKey)     selectNextItem (-1);
    else if (code == juce::KeyPress::returnKey) triggerCurrentlyHighlightedItem();
    else if (code == juce::KeyPress::escapeKey) dismissMenu (nullptr);
    else if (code == juce::KeyPress::leftKey)   {}
    else if (code == juce::KeyPress::rightKey)  disableMouseMoves = true;
    else if (options.keyListener != nullptr)    return options.keyListener->keyPressed (key);
    else                                        return false;

    return true;
}

// Called by the framework for input outside the modal window. The trackers first act on the
// current mouse position, which may close the menu, hence the check that the window still exists.
void KVPopupMenu::Window::inputAttemptWhenModal()
{
    juce::Component::SafePointer<Window> self (this);

    for (auto* tracker : trackers)
    {
        tracker->handleCurrentPosition();
        if (self == nullptr)
            return;
    }

    if (! isOverMenu (juce::Desktop::getMousePosition()))
        dismissMenu (nullptr);
}

// Checks all open menu windows, so a position over another menu doesn't count as outside.
bool KVPopupMenu::Window::isOverMenu (juce::Point<int> screenPos) const
{
    for (auto* window : openWindows())
        if (window->reallyContains (window->getLocalPoint (nullptr, screenPos), true))
            return true;
    return false;
}

bool KVPopupMenu::Window::doesAnyJuceCompHaveFocus()
{
    if (! KVPopupDialog::isApplicationInFront())
        return false;

    if (juce::Component::getCurrentlyFocusedComponent() != nullptr)
        return true;

    for (int i = juce::ComponentPeer::getNumPeers(); --i >= 0;)
        if (juce::ComponentPeer::getPeer (i)->isFocused())
        {
            hasAnyJuceCompHadFocus = true;
            return true;
        }

    // Until one of the application's windows has been seen with the focus here, a lack of focus is
    // accepted. Otherwise a menu opened while nothing was focused would close at once.
    return ! hasAnyJuceCompHadFocus;
}

// Makes a tracker the first time a source is seen, so each mouse or finger keeps its own position
// and button state.
KVPopupMenu::Window::MouseTracker& KVPopupMenu::Window::getTracker (juce::MouseInputSource source)
{
    for (auto* tracker : trackers)
        if (tracker->source == source)
            return *tracker;

    return *trackers.add (new MouseTracker (*this, source));
}

void KVPopupMenu::Window::handleMouseEvent (const juce::MouseEvent& e)
{
    getTracker (e.source).handleMouseEvent (e);
}

void KVPopupMenu::Window::mouseMove (const juce::MouseEvent& e)  { handleMouseEvent (e); }
void KVPopupMenu::Window::mouseDown (const juce::MouseEvent& e)  { handleMouseEvent (e); }
void KVPopupMenu::Window::mouseDrag (const juce::MouseEvent& e)  { handleMouseEvent (e); }
void KVPopupMenu::Window::mouseUp (const juce::MouseEvent& e)    { handleMouseEvent (e); }

void KVPopupMenu::Window::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // The window hears its own events twice (as itself and as a listener of the desktop).
    if (e.eventTime == lastWheelTime)
        return;
    lastWheelTime = e.eventTime;

    // Turning the wheel up scrolls towards the first item: a deltaY of 0.1 moves the content by
    // one scroll zone height.
    alterChildYPos (juce::roundToInt (-10.0f * wheel.deltaY * (float) scrollZone));
}

void KVPopupMenu::Window::paint (juce::Graphics& g)
{
    // An opaque window must cover all its pixels itself, whatever the look draws on top.
    if (isOpaque())
        g.fillAll (juce::Colours::white);

    getLookAndFeel().drawPopupMenuBackground (g, getWidth(), getHeight());
}

void KVPopupMenu::Window::paintOverChildren (juce::Graphics& g)
{
    if (! canScroll())
        return;

    if (isTopScrollZoneActive())
        getLookAndFeel().drawPopupMenuUpDownArrow (g, getWidth(), scrollZone, true);

    if (isBottomScrollZoneActive())
    {
        // The look draws its arrow at the origin, so the origin is moved to the bottom strip. This
        // comes last because it also shifts whatever is drawn afterwards.
        g.setOrigin (0, getHeight() - scrollZone);
        getLookAndFeel().drawPopupMenuUpDownArrow (g, getWidth(), scrollZone, false);
    }
}
