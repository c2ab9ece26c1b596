#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class KVLaunchWindowTabBarButton;
class KVLaunchWindowTabbedPanel;
class KVLaunchWindowTabContentComponent;

/**
    One layer of the launch window's tab column: a vertical stack of equally high buttons,
    optionally topped by a "< Back" button that is not one of the stack's buttons.

    The active index names a place in the bar, not a button: swapping or deleting buttons
    leaves it where it is. The panel hears every mouse event on the bar and its buttons, so it
    can drag buttons to new places.
*/
class KVLWTabButtonsBar : public juce::Component
{
public:
    static constexpr long DEFAULT_BUTTONS_HEIGHT = 33;
    static constexpr unsigned long noActiveIndex = (unsigned long) -1;

    explicit KVLWTabButtonsBar (KVLaunchWindowTabbedPanel& panel);
    ~KVLWTabButtonsBar() override;

    /** A new button at the position (negative or beyond the end: appended). */
    KVLaunchWindowTabBarButton* addButton (const juce::String& text, const juce::Image& image, long position,
                                           KVLaunchWindowTabContentComponent* delegate);

    /** The index in the bar, or -1 (also for the back button). */
    long indexOfButton (const KVLaunchWindowTabBarButton* button) const;
    KVLaunchWindowTabBarButton* buttonByIndex (unsigned long index) const;
    int getNumOfButtons() const;

    /** Ignored for an index without a button. */
    void setActiveTabButtonIndex (unsigned long index);
    unsigned long getActiveTabButtonIndex() const { return activeIndex; }

    void addBackButton();
    void removeBackButton();
    KVLaunchWindowTabBarButton* getBackButton() const { return backButton.get(); }

    void setButtonsHeight (long height);
    long getButtonsHeight() const { return buttonHeight; }

    /** Moves the listener of every button (back button included) to `listener`. */
    void setListener (juce::Button::Listener* listener);

    long calculateBestHeight() const;
    void deleteButton (long index);
    void swapButtons (long first, long second);

    /** The first button other than `except` with top < y < bottom; x is not used. */
    KVLaunchWindowTabBarButton* getButtonAtPosition (int x, int y, KVLaunchWindowTabBarButton* except) const;

    /** The button the panel drags: the layout leaves it where the dragger puts it. */
    void setDraggedButton (juce::Component* button) { draggedButton = button; }
    juce::Component* getDraggedButton() const       { return draggedButton; }

    KVLaunchWindowTabbedPanel& getPanel() const { return panel; }

    void paint (juce::Graphics&) override;
    void resized() override;
    void parentSizeChanged() override;

private:
    juce::OwnedArray<KVLaunchWindowTabBarButton> buttons;
    KVLaunchWindowTabbedPanel& panel;
    long buttonHeight = DEFAULT_BUTTONS_HEIGHT;
    juce::Button::Listener* listener = nullptr;
    unsigned long activeIndex = noActiveIndex;
    std::unique_ptr<KVLaunchWindowTabBarButton> backButton;
    juce::Component* draggedButton = nullptr;   // not owned

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVLWTabButtonsBar)
};
