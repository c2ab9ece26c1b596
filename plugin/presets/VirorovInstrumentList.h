#pragma once

// The browser of sampler instruments beside the sampler's editor: the mode chooser is a combo
// box under the logo, the player bar takes the bottom strip, and clicking a row loads the
// instrument into the sampler.

#include "plugin/presets/browser/PresetList.h"

class VirorovInstrumentList : public PresetList
{
public:
    /** The sampler's description, filled once at start-up. */
    static const juce::PluginDescription* const virorovDescr;

    explicit VirorovInstrumentList (juce::AudioProcessor* processor = nullptr);

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VirorovInstrumentList)
};
