#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

/**
    The client's arrow popup: shows a content component in a box whose arrow points at a target
    rectangle of the screen or of a parent component, and closes on a click outside, on Escape,
    when the content calls dismiss(), when a window it was opened over moves, changes size, is
    minimised or hidden, or (when launched) once the application goes to the background. It
    announces its closing with the action message "KVPopupDialogClosed".

    The box keeps a 1-pixel gap round the content and a border of (gap + arrow size) on every
    side; the arrow goes to whichever side of the target leaves the box nearest to it.
*/
class KVPopupDialog : public juce::Component,
                      public juce::ActionBroadcaster
{
public:
    /** The popup's own colour ids (fill of the box, its outline). */
    static constexpr int backgroundColourId = 0x0D0E0A0D;
    static constexpr int outlineColourId    = (int) 0xD0E0A0D0u;

    /** Places the popup at `area` (in the parent's coordinates, or the screen's without a
        parent). The caller keeps the content. */
    KVPopupDialog (juce::Component& content, const juce::Rectangle<int>& area, juce::Component* parent);
    ~KVPopupDialog() override;

    /** Opens a modal popup that owns `content` and deletes itself and the content when it
        closes. The content must not be null. */
    static KVPopupDialog& launchAsynchronously (juce::Component* content, const juce::Rectangle<int>& area,
                                                juce::Component* parent);

    /** Rebuilds the outline for the new arrow size; size and place follow at the next
        updatePosition. */
    void setArrowSize (float newSize);
    float getArrowSize() const { return arrowSize; }

    /** Asks the popup to close; it closes when the posted message arrives. */
    void dismiss();

    void updatePosition (const juce::Rectangle<int>& newAreaToPointTo, const juce::Rectangle<int>& newAreaToFitIn);

    /** The box and its arrow in the popup's coordinates; the arrow's tip in the coordinates of
        the area the popup lives in. */
    const juce::Path& getOutline() const { return outline; }
    juce::Point<float> getTargetPoint() const { return targetPoint; }

    /** Whether the application is in front; launched popups close when it is not. Tests
        replace it; an empty function restores the framework's answer. */
    static void setForegroundCheck (std::function<bool()>);

    void paint (juce::Graphics&) override;
    void resized() override;
    void moved() override;
    void childBoundsChanged (juce::Component*) override;
    bool hitTest (int x, int y) override;
    /** A press outside the popup closes it (see the class comment). The windowing system also
        calls this, without any press, whenever a titled window of the application is
        configured, which the framework does by itself (a window that repaints after a few idle
        seconds sets its unchanged bounds again); the popup then stays unless a window it was
        opened over really moved, changed size, was minimised or hidden. */
    void inputAttemptWhenModal() override;
    void handleCommandMessage (int commandId) override;
    bool keyPressed (const juce::KeyPress&) override;

    static bool isApplicationInFront();

private:
    void refreshPath();
    void close();
    void closeAsAsked();
    void noteWindowsBelow();
    bool aWindowBelowMovedOrWent() const;
    bool aPressOutside() const;
    int border() const { return (int) (gap + arrowSize); }

    float arrowSize = 10.0f;
    const float gap = 1.0f;
    juce::Component& content;
    juce::Path outline;
    juce::Point<float> targetPoint;
    juce::Rectangle<int> availableArea, targetArea;
    juce::Image background;   // cached drop shadow, emptied whenever the outline changes

    /** The application's windows on the desktop when the popup opened, where they were. */
    struct WindowBelow
    {
        juce::Component::SafePointer<juce::Component> window;
        juce::Rectangle<int> bounds;
    };
    std::vector<WindowBelow> windowsBelow;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVPopupDialog)
};
