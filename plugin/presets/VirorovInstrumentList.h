#pragma once

// The browser of sampler instruments beside the sampler's editor. So far it is the panel and
// the sampler's plug-in description, which every instrument record names as its required
// plug-in; the rows, tags and search of the preset browser come with the browser's own work.

#include <juce_audio_processors/juce_audio_processors.h>

class VirorovInstrumentList : public juce::Component
{
public:
    /** The sampler's description, filled once at start-up. */
    static const juce::PluginDescription* const virorovDescr;

    explicit VirorovInstrumentList (juce::AudioProcessor* processor = nullptr);

    juce::AudioProcessor* getAudioProcessor() const noexcept    { return processor; }

    void paint (juce::Graphics&) override;

private:
    juce::AudioProcessor* processor = nullptr;
};
