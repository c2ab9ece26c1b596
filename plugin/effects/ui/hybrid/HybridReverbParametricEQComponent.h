#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

class PluginUIWindowContent;

/**
    The hybrid reverb's equaliser panel: the built-in equaliser's own editor in the window
    content of hosted plug-ins, so it looks and behaves like any hosted effect, without the
    preset list. Takes the content's size once, when made.
*/
class HybridReverbParametricEQComponent : public juce::Component
{
public:
    HybridReverbParametricEQComponent (juce::AudioProcessor* processor, juce::ValueTree& tree);
    ~HybridReverbParametricEQComponent() override;

    PluginUIWindowContent* getContent() const noexcept     { return content.get(); }

private:
    std::unique_ptr<PluginUIWindowContent> content;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HybridReverbParametricEQComponent)
};
