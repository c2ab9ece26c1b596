#pragma once

#include "plugin/presets/KVRatingComponent.h"

class PluginPresetManager;
class PresetFile;

/**
    The star rating of the preset bars, the preset browser's rows and the sampler editor. A
    rating the user sets goes to the library record it belongs to and, while the desktop link
    is connected, to the desktop client: a row's record, else the active preset of the preset
    bar (its own or the one it sits in; a preset the library does not know cannot be rated and
    the stars go back to none), and in the sampler editor the instrument's record.
*/
class PresetRatingComponent : public KVRatingComponent
{
public:
    /** A browser row that holds a rating widget: the record it rates. */
    class RatedRow
    {
    public:
        virtual ~RatedRow() = default;
        virtual PresetFile* getRatedRecord() const = 0;
    };

    PresetRatingComponent (int initialRating, bool greyUnlit, PluginPresetManager* presetManager);

    bool applyRating (int newRating, void* owner) override;

private:
    PluginPresetManager* presetManager = nullptr;
};
