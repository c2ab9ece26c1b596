// The sampler processor's instrument and active preset: swapping them in with processing
// suspended, loading instruments from files and the catalogue, and finished downloads.

#include "plugin/virorov/processor/VirorovAudioProcessor.h"

#include "plugin/presets/PresetFile.h"
#include "plugin/presets/PresetsTracker.h"
#include "plugin/virorov/processor/SamplerEditor.h"
#include "plugin/virorov/model/Region.h"

namespace KVVirorov
{
    std::shared_ptr<Preset> VirorovAudioProcessor::getActivePreset() const
    {
        return activePreset.get();
    }

    void VirorovAudioProcessor::replaceActivePreset (std::shared_ptr<Preset> next)
    {
        // The voices may still point into the old preset until updateSynth has settled them,
        // so it only retires here; releaseRetiredPresets lets it go later.
        activePreset.publish (std::move (next));
    }

    void VirorovAudioProcessor::releaseRetiredPresets()
    {
        // Only presets no reader holds any more: never the last reference on the audio thread.
        activePreset.releaseRetired();
    }

    //==============================================================================
    void VirorovAudioProcessor::setCurrentSound (std::unique_ptr<Sound> newSound, const juce::File& file)
    {
        if (newSound == nullptr || newSound->getActivePreset() == nullptr)
            return;

        {
            const ScopedSuspend suspend (*this);

            // The old sound's samples stay until no voice and no preset can reach them.
            auto previous = std::move (sound);
            sound = std::move (newSound);
            soundFile = file;

            // The library record is always the loaded instrument's: the catalogue's record of
            // its file, none for the built-in instrument or an imported file until it is added.
            currentClientPresetFile = recordFor (file);
            setActivePreset (sound->getActivePresetIndex());
            previous.reset();
        }

        updateHostDisplay();
    }

    VirorovAudioProcessor::Record VirorovAudioProcessor::recordFor (const juce::File& file)
    {
        if (file == juce::File() || ! file.hasFileExtension (Sound::fileExtension))
            return nullptr;

        auto* catalogue = PresetsTracker::getInstanceWithoutCreating();
        return catalogue != nullptr ? catalogue->getInstrumentAtPath (file) : nullptr;
    }

    bool VirorovAudioProcessor::setActivePreset (int index)
    {
        if (sound == nullptr || ! juce::isPositiveAndBelow (index, sound->getNumPresets()))
            return false;

        const ScopedSuspend suspend (*this);
        const auto activated = setActivePreset (sound->getPreset (index));

        if (activated)
            sound->setActivePreset (index);

        return activated;
    }

    bool VirorovAudioProcessor::setActivePreset (const Preset* preset)
    {
        if (preset == nullptr)
            return false;

        {
            const ScopedSuspend suspend (*this);
            auto copy = std::make_shared<Preset> (*preset);
            replaceActivePreset (copy);
            updateGraph (*copy);
            updateSynth();
        }

        updateHostDisplay();
        return true;
    }

    bool VirorovAudioProcessor::setActivePreset (const juce::String& name)
    {
        if (sound == nullptr || name.isEmpty())
            return false;

        const auto index = sound->getPresetIndex (name);
        return index >= 0 && setActivePreset (index);
    }

    void VirorovAudioProcessor::updateSynth()
    {
        const auto preset = getActivePreset();

        if (preset == nullptr)
            return;

        synth.allNotesOff (0, false);

        {
            const ScopedSuspend suspend (*this);
            preset->sortRegionsByRootNote();

            for (int i = 0; i < synth.getNumVoices(); ++i)
                if (auto* voice = synth.getNoteVoice (i))
                    voice->forceSettle();

            synth.clearSounds();

            for (auto* region : preset->getRegions())
                synth.addSound (region);

            createOrDestroyZtxInstancesIfNeeded();
        }

        // No voice refers to a replaced preset any more.
        releaseRetiredPresets();
        updateHostDisplay();
    }

    void VirorovAudioProcessor::createOrDestroyZtxInstancesIfNeeded()
    {
        const auto preset = getActivePreset();

        // Before the first preparation there is no rate to make instances for; prepareToPlay
        // makes them then.
        if (preset == nullptr || synth.getSampleRate() <= 0.0)
            return;

        const ScopedSuspend suspend (*this);
        synth.createOrDestroyZtxInstances (synth.getSampleRate(),
                                           preset->getParams().getParamValue<bool> (Preset::preserveSampleLength));
    }

    void VirorovAudioProcessor::addNewPresetAndSetToActive (const juce::String& name, bool copyCurrent)
    {
        if (sound == nullptr)
            return;

        {
            const ScopedSuspend suspend (*this);
            const auto current = getActivePreset();
            std::unique_ptr<Preset> preset;

            if (copyCurrent && current != nullptr)
            {
                preset = std::make_unique<Preset> (*current);
                saveFxGraphState (*preset);
            }
            else
            {
                preset = std::make_unique<Preset> (*sound);
            }

            preset->setName (name);
            sound->addPreset (std::move (preset));
            setActivePreset (sound->getNumPresets() - 1);
        }

        updateHostDisplay();
    }

    void VirorovAudioProcessor::saveActivePresetToSound()
    {
        const auto preset = getActivePreset();

        if (preset == nullptr || sound == nullptr)
            return;

        saveFxGraphState (*preset);
        sound->setPreset (sound->getActivePresetIndex(), *preset);
    }

    //==============================================================================
    bool VirorovAudioProcessor::loadSound (const juce::File& file)
    {
        return adoptLoadedSound (Sound::loadFromFile (file), file, nullptr);
    }

    bool VirorovAudioProcessor::adoptLoadedSound (std::unique_ptr<Sound> loaded, const juce::File& file, Record record)
    {
        if (loaded == nullptr || loaded->getNumPresets() == 0)
            return false;

        setCurrentSound (std::move (loaded), file);

        // The record the instrument was chosen by (a restored state's among them) goes before
        // the catalogue's, and decides whether a waiting state is this instrument's.
        if (record != nullptr)
            currentClientPresetFile = std::move (record);

        applyPendingState();
        updateHostDisplay();
        return true;
    }

    bool VirorovAudioProcessor::loadSound (Record record)
    {
        if (record == nullptr)
            return false;

        const auto file = record->GetItemAsFile (false);

        if (adoptLoadedSound (Sound::loadFromFile (file), file, record))
            return true;

        // Missing here: the desktop application fetches it, and downloadFinished loads it.
        if (! file.exists() && record->downloadPreset())
        {
            currentClientPresetFile = record;
            return true;
        }

        return false;
    }

    void VirorovAudioProcessor::downloadFinished (int id)
    {
        const auto record = currentClientPresetFile;

        if (record == nullptr || record->getID() != id || ! record->GetItemAsFile (false).existsAsFile())
            return;

        auto* editor = getActiveEditor();

        if (auto* mainEditor = dynamic_cast<SamplerEditor*> (editor))
            mainEditor->loadAudio (record);
        else if (editor == nullptr)
            loadSound (record);
    }
}
