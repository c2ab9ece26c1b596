#pragma once

// The effects-chain host processor's editor, as its createEditor hands it to the host. Declared
// apart from the editor so that the processor and its editor need not include each other.

#include <juce_audio_processors/juce_audio_processors.h>

class KorvanthellAudioProcessor;

namespace HostEditorFactory
{
    juce::AudioProcessorEditor* createEditor (KorvanthellAudioProcessor& processor);
}
