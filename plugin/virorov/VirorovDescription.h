#pragma once

// The sampler's plug-in description, built in one place: the processor describes itself with
// it, the built-in format lists it, and every instrument record names it as the plug-in it
// needs. It lives apart from the processor so those users need not include the processor.

#include <juce_audio_processors/juce_audio_processors.h>

namespace KVVirorov
{
    /** "Lumri Virorov" of the built-in format: an instrument with no inputs and a stereo output. */
    juce::PluginDescription getVirorovDescription();
}
