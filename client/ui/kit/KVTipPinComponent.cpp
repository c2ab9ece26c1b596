#include "client/ui/kit/KVTipPinComponent.h"

#include "client/ui/kit/KVPopupDialog.h"
#include "client/ui/kit/KVTipsManager.h"

KVTipPinComponent::KVTipPinComponent (KVTipsManager& owner) : manager (owner)
{
    setOpaque (false);
    setSize (40, 40);
    startTimer (getNextFrameDelay());
}

void KVTipPinComponent::followSight()
{
    // Out of sight while not hidden itself (its window minimised), it looks once a second
    // whether it is seen again, rather than waking the program 30 times a second for nothing.
    ticksPerSecond = isShowing() && ! isIdle() ? framesPerSecond : 1;
}

int KVTipPinComponent::getNextFrameDelay() const
{
    if (ticksPerSecond != framesPerSecond)
        return 1000 / ticksPerSecond;

    // After the last moving frame the still ones pass as one wait, and the next tick is the
    // next cycle's first frame, on the beat it would have had.
    const int frameMs = 1000 / framesPerSecond;
    return frameCount == lastMovingFrame ? (cycleFrames - lastMovingFrame) * frameMs : frameMs;
}

void KVTipPinComponent::timerCallback()
{
    update();
    repaint();

    // Hidden (the anchor's window went, or a view covers the anchor) or at rest, it waits to
    // be shown again or for the call-out to close, and both say so.
    if (! isVisible() || isIdle())
    {
        stopTimer();
        return;
    }

    const int delay = getNextFrameDelay();
    if (ticksPerSecond == framesPerSecond && frameCount == lastMovingFrame)
        frameCount = cycleFrames - 1;   // the still frames are passed over: the next tick wraps to 0
    startTimer (delay);
}

void KVTipPinComponent::visibilityChanged()
{
    followSight();
    if (isVisible() && ! isIdle())
        startTimer (getNextFrameDelay());
    else
        stopTimer();
}

KVTipPinComponent::~KVTipPinComponent()
{
    // A popup that closes later must not call a pin that is gone.
    if (auto* open = popup.getComponent())
        open->removeActionListener (this);
}

void KVTipPinComponent::update()
{
    followSight();
    if (isIdle())
        return;

    if (++frameCount >= cycleFrames)
        frameCount = 0;
}

void KVTipPinComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::transparentBlack);

    const auto centre = getLocalBounds().toFloat().getCentre();
    auto disc = [&] (double diameter, juce::Colour colour) {
        const auto d = (float) diameter;
        g.setColour (colour);
        g.fillEllipse (centre.x - d * 0.5f, centre.y - d * 0.5f, d, d);
    };
    disc (outerDiameter, juce::Colour ((juce::uint8) 16, (juce::uint8) 166, (juce::uint8) 205, (juce::uint8) 236));
    disc (innerDiameter, juce::Colour ((juce::uint8) 0, (juce::uint8) 125, (juce::uint8) 168, (juce::uint8) 236));

    if (isIdle())
        return;

    // The sizes of the next frame.
    const int c = frameCount;
    const double outerStep = (maxOuter - minOuter) / shrinkFrames, innerStep = (maxInner - minInner) / shrinkFrames;

    if (c < shrinkFrames)                       outerDiameter -= outerStep;
    else if (c >= 11 && c < 18)                 outerDiameter += outerStep;

    if (c < shrinkFrames)                       innerDiameter -= innerStep;
    else if (c >= 10 && c < 18)                 innerDiameter += innerStep;

    outerDiameter = juce::jlimit (minOuter, maxOuter, outerDiameter);
    innerDiameter = juce::jlimit (minInner, maxInner, innerDiameter);
}

void KVTipPinComponent::mouseUp (const juce::MouseEvent& e)
{
    if (! isVisible())
        return;

    if (! e.mods.isLeftButtonDown())
    {
        manager.nextTip();
        return;
    }

    manager.openCurrentTip();
}

void KVTipPinComponent::watchPopup (KVPopupDialog& open)
{
    popup = &open;
    open.addActionListener (this);
    pulsing = false;
}

void KVTipPinComponent::actionListenerCallback (const juce::String& message)
{
    if (message == "KVPopupDialogClosed")
    {
        pulsing = true;
        followSight();
        if (isVisible())
            startTimer (getNextFrameDelay());
    }
}
