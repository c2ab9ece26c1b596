#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class KVLWTabButtonsBar;
class KVLaunchWindowTabContentComponent;

/**
    One button of the launch window's tab column: a tab button (it shows a tab content), the
    "< Back" button (it leaves the layer) or a command button (its click goes to the window's
    content). A button may have a delegate, the tab content that answers for it: it hears of
    clicks, decides whether the button may be dragged elsewhere or out of the column, and
    receives files dropped on it. A non-zero event count shows as a red badge.
*/
class KVLaunchWindowTabBarButton : public juce::Button,
                                   public juce::FileDragAndDropTarget
{
public:
    static constexpr long ButtonTab = 0;
    static constexpr long ButtonBack = 1;
    static constexpr long ButtonOnly = 2;

    /** The text is both the component name and the button text. */
    KVLaunchWindowTabBarButton (const juce::String& text, KVLWTabButtonsBar& bar, const juce::Image& image,
                                KVLaunchWindowTabContentComponent* delegate);
    ~KVLaunchWindowTabBarButton() override;

    void setButtonType (long type);
    long getButtonType() const { return buttonType; }

    void setNumEvents (unsigned long count);
    unsigned long getNumEvents() const { return numEvents; }

    KVLaunchWindowTabContentComponent* getDelegate() const { return delegate; }
    KVLWTabButtonsBar& getBar() const { return *bar; }
    const juce::Image& getImage() const { return image; }

    /** Asks the delegate whether this button may leave its list. */
    bool sayDelegateToRemoveSelfFromList();
    bool sayDelegateToSwap (long first, long second);

    /** Marks this button as the target of a drag (and no other button of the bar). */
    void setCurrentDragDropTarget (bool on);
    bool isCurrentDragDropTarget() const { return dropTarget; }

    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void fileDragEnter (const juce::StringArray& files, int x, int y) override;
    void fileDragExit (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    void resized() override {}

protected:
    void clicked (const juce::ModifierKeys&) override;
    void paintButton (juce::Graphics&, bool isMouseOver, bool isButtonDown) override;

private:
    long indexInBar() const;

    juce::Image image;
    KVLWTabButtonsBar* bar;                        // not owned
    long buttonType = ButtonTab;
    unsigned long numEvents = 0;
    KVLaunchWindowTabContentComponent* delegate;   // not owned; may be null
    bool dropTarget = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVLaunchWindowTabBarButton)
};
