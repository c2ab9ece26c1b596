/*
 * Applies one focus test both when the field places the caret and at each tick of the blink timer,
 * so blinking ends by itself once the owner loses the focus or another modal component blocks it.
 */
#include "client/ui/kit/KVCaretComponent.h"

KVCaretComponent::KVCaretComponent (juce::Component* keyFocusOwner)
    : juce::CaretComponent (keyFocusOwner), owner (keyFocusOwner)
{
}

bool KVCaretComponent::shouldBeShown() const
{
    // Without an owner the caret counts as one to be shown.
    return owner == nullptr || (owner->hasKeyboardFocus (false) && ! owner->isCurrentlyBlockedByAnotherModalComponent());
}

void KVCaretComponent::setCaretPosition (const juce::Rectangle<int>& characterArea)
{
    // The field places its caret whenever its text, its caret or its focus changes.
    const bool shown = shouldBeShown();
    if (shown)
        blink.startTimer (blinkMs);
    else
        blink.stopTimer();

    setVisible (shown);
    setBounds (characterArea.withWidth (2));
}

void KVCaretComponent::tick()
{
    if (! shouldBeShown())
    {
        blink.stopTimer();
        setVisible (false);
        return;
    }

    setVisible (! isVisible());
}
