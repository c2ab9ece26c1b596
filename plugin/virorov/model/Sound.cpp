/*
 * Owns an instrument's samples and presets and finds them for callers. Samples sit in an owning
 * array with a map from path to pointer beside it, and both must change together. Presets are
 * searched in order by name, and the active one is remembered by name, not by position.
 */
#include "plugin/virorov/model/Sound.h"

#include "plugin/virorov/model/Region.h"

#include <climits>

namespace KVVirorov
{
    const juce::String& Sound::getXmlTag()
    {
        static const juce::String tag ("KVVirorovSound");
        return tag;
    }

    Sound::Sound (InstrumentBudget::Limits l) : limits (l)
    {
        params.add<int> ("activePreset", 0, 0, { 0, INT_MAX });
    }

    Sound::~Sound()
    {
        // Presets go first: their regions point at the samples.
        presets.clear();
        samples.clear();
    }

    bool Sound::addSample (std::unique_ptr<Sample> sample)
    {
        // A refused duplicate is deleted with the unique_ptr.
        if (sample == nullptr || sampleIndex.count (sample->getPath()) != 0)
            return false;

        sampleIndex[sample->getPath()] = sample.get();
        samples.add (sample.release());
        return true;
    }

    Sample* Sound::getSample (const juce::String& identifier) const
    {
        const auto found = sampleIndex.find (identifier);
        return found != sampleIndex.end() ? found->second : nullptr;
    }

    // Needed after sample paths change, because the map still holds the old keys. If two samples
    // share a path, emplace keeps the first.
    void Sound::reindexSamples()
    {
        sampleIndex.clear();

        for (auto* sample : samples)
            sampleIndex.emplace (sample->getPath(), sample);
    }

    void Sound::addPreset (std::unique_ptr<Preset> preset)
    {
        if (preset != nullptr)
            presets.add (preset.release());
    }

    bool Sound::setActivePreset (int index)
    {
        if (! juce::isPositiveAndBelow (index, presets.size()))
            return false;

        activePresetName = presets.getUnchecked (index)->getName();
        return true;
    }

    int Sound::getPresetIndex (const juce::String& presetName) const
    {
        for (int i = 0; i < presets.size(); ++i)
            if (presets.getUnchecked (i)->getName() == presetName)
                return i;

        return -1;
    }

    int Sound::getActivePresetIndex() const
    {
        // An unknown name gives -1, raised here to 0; with no presets, getActivePreset then reads
        // index 0 of an empty array and gets null.
        return juce::jmax (0, getPresetIndex (activePresetName));
    }

    Preset* Sound::getActivePreset() const
    {
        return presets[getActivePresetIndex()];
    }

    void Sound::setPreset (int index, const Preset& preset)
    {
        // The old preset is deleted, so pointers to it from getPreset or getActivePreset must not
        // be used afterwards.
        if (juce::isPositiveAndBelow (index, presets.size()))
            presets.set (index, new Preset (preset), true);
    }

    void Sound::noteError (const juce::String& message)
    {
        // Messages add up, one per line.
        lastError = lastError.isEmpty() ? message : lastError + "\n" + message;
    }
}
