#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/**
    The client's own popup menu, for lists that open under a text field and stay open while the
    user keeps typing into it: keys the menu does not use go to a key-listener component, a
    close button of the owner can sit on top of the menu, and the window has a minimum and a
    maximum height and no inner border (it is exactly as high as its items).

    Items are plain: an id, a text (a part after "<end>" is the right-hand text), enabled and
    ticked flags and an optional image. The menu object only holds the items; each showing
    makes a modal, always-on-top window with one component per item, keyboard navigation,
    scroll zones and one mouse tracker per mouse source.
*/
class KVPopupMenu
{
public:
    /** Items with this id (or 0) can be neither chosen with the keys nor triggered. */
    static constexpr int reservedItemId = 0x4734A34F;

    struct Item
    {
        Item() = default;
        Item (const Item& other);
        Item& operator= (const Item& other);

        int itemID = 0;
        juce::String text;
        bool isActive = true;
        bool isTicked = false;
        std::unique_ptr<juce::Drawable> image;

        bool canBeTriggered() const { return isActive && itemID != 0 && itemID != reservedItemId; }
    };

    class Options
    {
    public:
        /** A zero-size target at the mouse position. */
        Options();

        Options withTargetScreenArea (juce::Rectangle<int> area) const;
        Options withMinimumWidth (int width) const;
        Options withMinimumHeight (int height) const;
        Options withMaximumHeight (int height) const;
        Options withMaximumNumColumns (int columns) const;
        Options withKeyListener (juce::Component* listener) const;
        Options withCloseButton (juce::Button* button) const;

        juce::Rectangle<int> targetArea;
        juce::Component* keyListener = nullptr;
        juce::Button* closeButton = nullptr;
        int minWidth = 0, minHeight = 0, maxHeight = 0, maxColumns = 0;
    };

    class Window;

    KVPopupMenu() = default;
    ~KVPopupMenu();

    void clear();
    void addItem (int itemID, const juce::String& text, bool isEnabled, bool isTicked);
    void addItem (int itemID, const juce::String& text, bool isEnabled, bool isTicked, const juce::Image& icon);

    int getNumItems() const { return items.size(); }
    const Item* getItem (int index) const { return items[index]; }

    /** The look the menu window paints with; null means the default look. */
    void setLookAndFeel (juce::LookAndFeel* look) { lookAndFeel = look; }
    juce::LookAndFeel* getLookAndFeel() const     { return lookAndFeel; }

    /** Shows the menu modally: the chosen item's id, or 0 when it was dismissed. An empty menu
        returns 0 at once and shows nothing. */
    int showMenu (const Options& options);

    /** Dismisses every open menu window, newest first, each with 0; true when one was open. */
    static bool dismissAllActiveMenus();

    /** The newest open menu window, or null. */
    static Window* getActiveWindow();

    /** Whether the last menu closed because the application went to the background. */
    static bool wasHiddenBecauseOfAppChange();

private:
    juce::OwnedArray<Item> items;
    juce::LookAndFeel* lookAndFeel = nullptr;

    JUCE_DECLARE_NON_COPYABLE (KVPopupMenu)
};

/**
    The window of one showing (a component named "menu"). It is modal while it is open, so
    the key presses of the blocked window (the focused search field) reach it.
*/
class KVPopupMenu::Window : public juce::Component
{
public:
    Window (const KVPopupMenu& menu, const Options& options, bool alignToRectangle, bool dismissOnMouseUp);
    ~Window() override;

    /** Ends the modal state with the item's id (0 for none); the window stays until deleted. */
    void dismissMenu (const Item* item);
    void triggerCurrentlyHighlightedItem();

    /** The highlighted item's id, or 0. */
    int getHighlightedItemId() const;
    int getChildYOffset() const       { return childYOffset; }
    int getContentHeight() const      { return contentHeight; }
    int getNumColumns() const         { return numColumns; }
    bool needsScrolling() const       { return needsToScroll; }
    bool canScroll() const            { return childYOffset != 0 || needsToScroll; }
    juce::Rectangle<int> getItemBounds (int index) const;

    /** Changes the scroll offset by delta (positive: further down the items). */
    void alterChildYPos (int delta);

    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override {}
    bool keyPressed (const juce::KeyPress&) override;
    void inputAttemptWhenModal() override;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;

    static constexpr int scrollZone = 24;

private:
    class ItemComponent;
    class MouseTracker;
    friend class MouseTracker;

    void calculateWindowPos (juce::Rectangle<int> target, bool alignToRectangle);
    void layoutColumns (int maxMenuW, int maxMenuH);
    int workOutBestSize (int maxMenuW);
    void positionItems();
    void resizeToBestWindowPos();
    void setCurrentlyHighlightedChild (ItemComponent*);
    void selectNextItem (int delta);
    bool isTopScrollZoneActive() const    { return canScroll() && childYOffset > 0; }
    bool isBottomScrollZoneActive() const { return canScroll() && childYOffset < contentHeight - windowPos.getHeight(); }
    bool doesAnyJuceCompHaveFocus();
    bool isOverMenu (juce::Point<int> screenPos) const;
    void handleMouseEvent (const juce::MouseEvent&);
    MouseTracker& getTracker (juce::MouseInputSource);

    Options options;
    juce::OwnedArray<ItemComponent> items;
    juce::OwnedArray<MouseTracker> trackers;
    juce::Component::SafePointer<ItemComponent> currentChild;
    juce::Array<int> columnWidths;
    juce::Rectangle<int> windowPos;
    bool hasBeenOver = false, needsToScroll = false, dismissOnMouseUp = false;
    bool disableMouseMoves = false, hasAnyJuceCompHadFocus = false;
    int numColumns = 1, contentHeight = 0, childYOffset = 0;
    juce::uint32 windowCreationTime, lastFocusedTime, timeEnteredCurrentChildComp;
    juce::Time lastWheelTime;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Window)
};
