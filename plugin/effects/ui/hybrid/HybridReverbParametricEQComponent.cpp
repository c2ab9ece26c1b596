/*
 * Wraps the equaliser's window content in a component that takes over its size, with the preset
 * list hidden.
 */
#include "plugin/effects/ui/hybrid/HybridReverbParametricEQComponent.h"

#include "plugin/effects/ParametricEQ.h"
#include "plugin/host/PluginUIWindowContent.h"

HybridReverbParametricEQComponent::HybridReverbParametricEQComponent (juce::AudioProcessor* processor, juce::ValueTree& tree)
{
    const auto description = ParametricEQ::getPluginDescription();
    content = std::make_unique<PluginUIWindowContent> (processor, description.pluginFormatName, description.manufacturerName,
                                                       description.name, tree, false);
    content->setPresetSideBarListVisible (false);
    addAndMakeVisible (*content);
    setBounds (content->getBounds());
}

// Defined here because the header merely forward-declares the content's class, and deleting it
// through the unique_ptr needs the full type.
HybridReverbParametricEQComponent::~HybridReverbParametricEQComponent()
{
    content.reset();
}
