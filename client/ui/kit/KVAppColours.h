#pragma once

#include <juce_graphics/juce_graphics.h>

// The client's fixed palette. Drawing code names the constant it wants; the values never
// change at run time. Alpha 254 is part of the palette's values, not a rounding.
namespace KVAppColours
{
    const juce::Colour HeaderBarBackgroundColour ((juce::uint8) 204, (juce::uint8) 204, (juce::uint8) 204, (juce::uint8) 254);
}
