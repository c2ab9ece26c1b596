/*
 * Passes two kinds of close request, a mouse release on the dimmed area and the panel's own
 * callback, to the single listener; the hiding is left to that listener.
 */
#include "client/ui/projects/browse/info/KVAudioInfoComponent.h"

KVAudioInfoComponent::KVAudioInfoComponent()
{
    view.addListener (this);
    addAndMakeVisible (view);
}

KVAudioInfoComponent::~KVAudioInfoComponent()
{
    view.removeListener (this);
    listener = nullptr;
}

void KVAudioInfoComponent::mouseUp (const juce::MouseEvent& e)
{
    // A release on the dimmed half closes the panel; releases inside the panel are its own.
    if (e.eventComponent == this && listener != nullptr)
        listener->audioInfoCloseButtonPressed (this);
}

void KVAudioInfoComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black.withAlpha (0.4f));
}

void KVAudioInfoComponent::resized()
{
    if (getWidth() <= 0 || getHeight() <= 0)
        return;

    // Integer halves: at a width of 401 the panel spans 200 to 399 and the last column stays
    // dimmed.
    const int half = getWidth() / 2;
    view.setBounds (half, 0, half, getHeight());
}

void KVAudioInfoComponent::audioInfoViewClose (KVAudioInfoView*)
{
    if (listener != nullptr)
        listener->audioInfoCloseButtonPressed (this);
}
