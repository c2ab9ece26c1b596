/*
 * Carries a rating picked in the star widget to the library record it belongs to and on to the
 * desktop link. The target is found by walking up the parent components: a browser row settles the
 * matter alone, otherwise the preset bar's current preset is rated, and after that the instrument
 * record of a surrounding sampler editor as well. For rows and preset bars the record needs an id
 * above zero and the client must be online, or the stars go back to none.
 */
#include "plugin/presets/PresetRatingComponent.h"

#include "plugin/host/PluginsManager.h"
#include "plugin/presets/IpcClient.h"
#include "plugin/presets/PluginPresetManager.h"
#include "plugin/presets/PresetFile.h"
#include "plugin/presets/PresetFileMenu.h"
#include "plugin/ui/kit/KVUtilsManager.h"
#include "render/PreviewSource.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace
{
    const juce::Image& unlitStar (bool grey)
    {
        auto* stars = KVUtilsManager::getInstance();
        return grey ? stars->GetInactiveStarGreyImage() : stars->GetInactiveStarImage();
    }

    IpcClient* ratingLinkClient()
    {
        auto* manager = PluginsManager::getInstanceWithoutCreating();
        return manager != nullptr ? manager->getInterProcessConnection() : nullptr;
    }

    void rate (PresetFile& record, int rating, IpcClient& client)
    {
        record.updateRating (rating);
        client.setNewRatring (record.getID(), rating);
    }
}

PresetRatingComponent::PresetRatingComponent (int initialRating, bool greyUnlit, PluginPresetManager* manager)
    : KVRatingComponent (nullptr, KVUtilsManager::getInstance()->GetActiveStarImage(), unlitStar (greyUnlit), initialRating),
      presetManager (manager)
{
}

bool PresetRatingComponent::applyRating (int newRating, void*)
{
    // A row of the preset browser rates its own record.
    if (auto* row = findParentComponentOfClass<RatedRow>())
    {
        // With no client object at all, the stars the user picked stay as they are; with a client
        // that is not online, they are cleared.
        if (ratingLinkClient() != nullptr)
        {
            auto* record = row->getRatedRecord();
            auto* client = PluginsManager::getOnlineClient();

            if (record != nullptr && record->getID() > 0 && client != nullptr)
                rate (*record, newRating, *client);
            else
                setRating (0, juce::dontSendNotification);
        }
        repaint();
        return true;
    }

    // A preset bar rates its active library preset; a local preset cannot be rated.
    auto* manager = presetManager != nullptr ? presetManager : findParentComponentOfClass<PluginPresetManager>();

    if (manager != nullptr && ratingLinkClient() != nullptr)
    {
        auto* record = manager->getCurrentPreset();
        auto* client = PluginsManager::getOnlineClient();

        if (record != nullptr && record->getID() > 0 && client != nullptr)
        {
            rate (*record, newRating, *client);
        }
        else
        {
            // Cleared without a notification, so the reset is not announced as a rating of its
            // own.
            setRating (0, juce::dontSendNotification);
            PluginDialogs::showError ("Error", "You cannot assign rating to non-cloud preset");
        }
    }

    // In the sampler's editor the rating belongs to the instrument's library record.
    if (auto* editor = findParentComponentOfClass<juce::AudioProcessorEditor>())
        if (auto* sampler = dynamic_cast<KVVirorov::PreviewSource*> (editor->getAudioProcessor()))
            if (auto* record = sampler->getCurrentClientPresetFile())
            {
                // The record takes the rating even when offline; only the message to the desktop
                // depends on an online client.
                record->updateRating (newRating);
                if (auto* client = PluginsManager::getOnlineClient())
                    client->setNewRatring (record->getID(), newRating);
            }

    repaint();
    return true;
}
