#include "plugin/presets/PresetRatingComponent.h"

#include "plugin/host/PluginsManager.h"
#include "plugin/presets/IpcClient.h"
#include "plugin/presets/PresetFile.h"
#include "plugin/ui/kit/KVUtilsManager.h"
#include "plugin/virorov/processor/VirorovAudioProcessor.h"

namespace
{
    const juce::Image& unlitStar (bool grey)
    {
        auto* stars = KVUtilsManager::getInstance();
        return grey ? stars->GetInactiveStarGreyImage() : stars->GetInactiveStarImage();
    }
}

PresetRatingComponent::PresetRatingComponent (int initialRating, bool greyUnlit, PluginPresetManager* manager)
    : KVRatingComponent (nullptr, KVUtilsManager::getInstance()->GetActiveStarImage(), unlitStar (greyUnlit), initialRating),
      presetManager (manager)
{
}

bool PresetRatingComponent::applyRating (int newRating, void*)
{
    // In the sampler's editor the rating belongs to the instrument's library record.
    if (auto* editor = findParentComponentOfClass<juce::AudioProcessorEditor>())
    {
        if (auto* sampler = dynamic_cast<KVVirorov::VirorovAudioProcessor*> (editor->getAudioProcessor()))
        {
            if (auto* record = sampler->getCurrentClientPresetFile())
            {
                record->updateRating (newRating);
                if (auto* manager = PluginsManager::getInstanceWithoutCreating())
                    if (auto* client = manager->getInterProcessConnection())
                        client->setNewRatring (record->getID(), newRating);
            }
        }
    }
    return true;
}
