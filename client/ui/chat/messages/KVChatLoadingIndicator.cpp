/*
 * Draws a transfer's progress as an arc over a veil, reading the shared atomic afresh on each
 * paint.
 */
#include "client/ui/chat/messages/KVChatLoadingIndicator.h"

#include <cmath>

KVChatLoadingIndicator::KVChatLoadingIndicator (ChatTreeViewItem* ownerRow, int attachmentPosition)
    : owner (ownerRow), position (attachmentPosition)
{
    repaintWithIndicator = true;
    setInterceptsMouseClicks (false, false);
}

void KVChatLoadingIndicator::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black.withAlpha ((juce::uint8) 100));

    const auto ring = getLocalBounds().toFloat().reduced (6.0f);
    juce::Path full;
    full.addPieSegment (ring, 0.0f, juce::MathConstants<float>::twoPi, 0.77f);
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 100));
    g.fillPath (full);

    const auto done = getProgress();
    // NaN is tested apart because it compares false with 0 and would otherwise reach the arc.
    if (std::isnan (done) || done <= 0.0f)
        return;

    juce::Path arc;
    // Progress 0.25 gives a quarter turn; 1.3 is capped at one full turn.
    arc.addPieSegment (ring, 0.0f, juce::MathConstants<float>::twoPi * juce::jmin (1.0f, done), 0.77f);
    g.setColour (juce::Colours::white);
    g.fillPath (arc);
}
