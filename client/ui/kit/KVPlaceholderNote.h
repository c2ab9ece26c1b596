#pragma once

#include <juce_graphics/juce_graphics.h>

/**
    How a view that is not built yet says so: its title and a line about what will come,
    centred in its area. Every such view paints with this, so they look alike and honest.
*/
namespace KVPlaceholderNote
{
    void paint (juce::Graphics&, juce::Rectangle<int> area, juce::Colour background,
                const juce::String& title, const juce::String& note);
}
