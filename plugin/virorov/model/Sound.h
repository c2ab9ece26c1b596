#pragma once

#include "plugin/virorov/model/InstrumentBudget.h"
#include "plugin/virorov/model/Preset.h"
#include "plugin/virorov/model/Sample.h"
#include "plugin/virorov/params/TypedParamArray.h"

#include <map>
#include <memory>

namespace KVVirorov
{
    /**
        A sampler instrument: its samples, its presets, and which preset is active.

        On disk it is an instrument file (".sound", XML) that holds the samples' audio, with
        each preset in a file of its own (".lumrp") beside it, named after the preset. Two
        older layouts are still read: presets inside the instrument file, and the oldest
        single-preset file.

        Instrument files come from other users through the library, so reading trusts
        nothing: a file that cannot be used is refused with a reason (getLastError), a preset
        that cannot be used is skipped, and memory grows only with what is really there.
        Every sound keeps the limits of what one instrument may hold (InstrumentBudget); the
        importers fill it within them, opening refuses a file beyond them and saving refuses
        to write one.
        Files are written to a temporary file first and renamed into place, so a failed write
        leaves the earlier file as it was.

        A sound is built and saved on the message thread; the processor swaps it in with
        processing suspended.
    */
    class Sound
    {
    public:
        /** The sound parameter table. */
        enum Params
        {
            activePreset = 0,   // the active preset's position, as older files kept it
            numParams
        };

        static constexpr const char* fileExtension = ".sound";
        static constexpr const char* filePresetExtension = ".lumrp";
        static constexpr const char* filePresetWildCard = "*.lumrp";

        /** "KVVirorovSound": the root of an instrument file. */
        static const juce::String& getXmlTag();

        /** No samples, no presets, no active name; it holds at most what the limits allow. */
        explicit Sound (InstrumentBudget::Limits limits = InstrumentBudget::Limits::standard());
        ~Sound();

        const InstrumentBudget::Limits& getLimits() const noexcept { return limits; }

        TypedParamArray& getParams() noexcept               { return params; }
        const TypedParamArray& getParams() const noexcept   { return params; }

        //==============================================================================
        /** Takes the sample over unless one with the same path is already present (then the
            new one is dropped and the answer is false). */
        bool addSample (std::unique_ptr<Sample> sample);
        Sample* getSample (const juce::String& identifier) const;
        int getNumSamples() const noexcept                  { return samples.size(); }
        Sample* getSampleAt (int index) const noexcept      { return samples[index]; }

        //==============================================================================
        int getNumPresets() const noexcept                  { return presets.size(); }
        Preset* getPreset (int index) const noexcept        { return presets[index]; }
        void addPreset (std::unique_ptr<Preset> preset);

        /** Makes the preset at index the active one (by name); false when there is none. */
        bool setActivePreset (int index);
        /** The first preset of that name, or -1. */
        int getPresetIndex (const juce::String& presetName) const;
        /** The position of the preset named active, 0 when none is. */
        int getActivePresetIndex() const;
        /** The active preset, or null when there are no presets. */
        Preset* getActivePreset() const;
        const juce::String& getActivePresetName() const noexcept { return activePresetName; }

        /** Replaces the preset at index with a copy of the given one. */
        void setPreset (int index, const Preset&);

        /** Set when the presets came from the list inside the instrument file. */
        bool hasLegacyPresetList = false;
        /** Set while a file without "ActivePresetName" is read. */
        bool activePresetNameMissing = false;

        //==============================================================================
        /** Writes the instrument file and then every preset file beside it; false (with the
            reason in getLastError) when any file could not be written. An instrument beyond
            its limits, or one whose file would be larger than the open reads, is not written
            (an earlier file stays as it was). */
        bool saveToFile (const juce::File& file);

        /** The instrument element. With samples, every sample is first renamed to its
            position ("0", "1", ...), which the regions' sample identifiers then follow. */
        std::unique_ptr<juce::XmlElement> writeToXml (bool withSamples);

        /** Writes every preset as "<name>.lumrp" in file's folder. Names become legal file
            names, distinct from one another ("Lead", "Lead (2)"). False when one could not be
            written. */
        bool saveAllPresetsToFile (const juce::File& file);

        /** Writes the active preset into the given file. */
        bool saveCurrentPresetToFile (const juce::File& file);

        /** The file name (without extension) each preset is saved under, in preset order. */
        juce::StringArray getPresetFileNames() const;

        /** A new sound from an instrument file and the preset files beside it, or null (the
            reason in error). A file beyond the limits is refused. */
        static std::unique_ptr<Sound> loadFromFile (const juce::File& file);
        static std::unique_ptr<Sound> loadFromFile (const juce::File& file, juce::String& error,
                                                    InstrumentBudget::Limits limits = InstrumentBudget::Limits::standard());

        /** A new sound from instrument text (samples and settings; no presets), or null. */
        static std::unique_ptr<Sound> loadFromMemory (const juce::String& xmlText);

        /** Reads a preset from text and appends it when it is usable; false when the text
            does not parse. */
        bool loadPresetFromMemory (const juce::String& xmlText);

        /** Replaces the presets with those of every ".lumrp" file in file's folder (in file
            name order). A file that cannot be used is skipped and makes the answer false.
            Without any such file nothing changes and the answer is true. */
        bool loadPresetsFromFile (const juce::File& file);

        bool readFromXml (const juce::XmlElement& root, bool withSamples);

        void writeSamples (juce::XmlElement* root);
        bool readSamples (const juce::XmlElement& root);
        void writeParams (juce::XmlElement* root);
        bool readParams (const juce::XmlElement& root);
        void writeActivePresetName (juce::XmlElement* root) const;
        bool readActivePresetName (const juce::XmlElement& root);

        /** The oldest single-preset layout. */
        bool read_DEPRECATED (const juce::XmlElement& root);
        /** The presets inside an instrument file ("PresetList"). */
        bool readPresets_DEPRECATED (const juce::XmlElement& root);
        /** The "PresetList" of a written instrument: a copy of the first preset. */
        void writePresets_DEPRECATED (juce::XmlElement* root) const;

        /** Why the last load or save failed, or what it had to leave out. */
        const juce::String& getLastError() const noexcept { return lastError; }

        /** Preset files larger than this are not read: no preset is that large. (The
            instrument file's bound is in the limits.) */
        static constexpr juce::int64 maxPresetFileSize = (juce::int64) 64 << 20;

    private:
        void reindexSamples();
        void noteError (const juce::String& message);

        InstrumentBudget::Limits limits;
        TypedParamArray params;
        juce::OwnedArray<Sample> samples;
        std::map<juce::String, Sample*> sampleIndex;
        juce::OwnedArray<Preset> presets;
        juce::String activePresetName;
        juce::String lastError;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Sound)
    };
}
