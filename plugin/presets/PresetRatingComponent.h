#pragma once

#include "plugin/presets/KVRatingComponent.h"

class PluginPresetManager;

/**
    The star rating of the preset bars and of the sampler editor. A rating the user sets goes
    to the library record it belongs to and, over the desktop link, to the desktop client.
*/
class PresetRatingComponent : public KVRatingComponent
{
public:
    PresetRatingComponent (int initialRating, bool greyUnlit, PluginPresetManager* presetManager);

    bool applyRating (int newRating, void* owner) override;

private:
    PluginPresetManager* presetManager = nullptr;
};
