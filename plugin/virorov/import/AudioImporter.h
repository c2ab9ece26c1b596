#pragma once

#include "plugin/virorov/model/Preset.h"
#include "plugin/virorov/model/Region.h"
#include "plugin/virorov/model/Sample.h"
#include "plugin/virorov/import/SampleFileReader.h"
#include "plugin/virorov/model/Sound.h"

#include <functional>
#include <memory>
#include <vector>

namespace KVVirorov
{
    /** One velocity layer of one key, while an import sorts its files. */
    struct SSampleInfo
    {
        int velocityIndex = 0;
        std::unique_ptr<Preset::Region> region;   // until it is added to the preset
        std::unique_ptr<Sample> sample;           // until it is added to the sound
    };

    /** A file recognised as a velocity layer by its own name. */
    struct SFileInfo
    {
        int rootKey = 0;
        SSampleInfo layer;
    };

    /**
        Turns audio files and SFZ files into a playable instrument for the sampler: the
        processor's import commands, for files dropped on the editor or chosen in a browser.

        importAudio makes an instrument of one file (one sample, one region over the whole
        keyboard). importAudios takes any mix of files and folders, reads every supported audio
        file into a sample and a region, takes each region's root key from the file name (a
        note such as "C3" or "F#2"), the file's metadata or pitch detection, groups the files
        that are velocity layers of one another (an index at the end of the file name or in the
        folder's name), spreads each key's layers over the velocity range and widens the key
        ranges so that the whole keyboard plays. importSfz reads an SFZ instrument.

        Each import builds its sound privately and hands it to the processor only when it
        succeeded (the SoundReceiver, the processor's setCurrentSound); otherwise the current
        sound stays. What an import could not use is listed in getProblems(), and why a failed
        one failed in getFailureReason().

        An instrument is filled within the limits of one instrument (InstrumentBudget), the
        same the save and the open apply: each file's audio is counted before it is decoded,
        and a file that would take the instrument past them fails the import, so that what
        imports can be saved and opened again.

        Runs on the message thread; the detectors run synchronously.
    */
    class AudioImporter
    {
    public:
        /** Makes a new sound current, with the file it came from. */
        using SoundReceiver = std::function<void (std::unique_ptr<Sound>, const juce::File&)>;

        explicit AudioImporter (SoundReceiver setCurrentSound,
                                InstrumentBudget::Limits limits = InstrumentBudget::Limits::standard());

        /** The limits the imported instruments keep. */
        const InstrumentBudget::Limits& getLimits() const noexcept { return limits; }

        /** The tokens of "*.aif *.aiff *.mp3 *.sfz *.wav". */
        static const juce::StringArray& importPatterns();

        /** A sound of one file: one sample, one region over the whole keyboard on the file's
            root key, one preset named after the file. False when the file cannot be read. */
        bool importAudio (const juce::File& file);

        /** A sound of the audio files among the given files and folders (searched
            recursively). One file that cannot be read fails the whole import. */
        bool importAudios (const std::vector<juce::File>& files);

        /** A sound from an SFZ file; false only when the file is missing. */
        bool importSfz (const juce::File& sfzFile);

        /** Appends every file below the folder (recursively) that matches importPatterns. A
            file of those kinds, or a folder, whose name is not UTF-8 is passed over; with
            unreadable given, the sentence for each is added there. */
        static void getSupportedFilesFromFolder (const juce::File& folder, std::vector<juce::File>& result,
                                                 juce::StringArray* unreadable = nullptr);

        /** True when the extension (".wav", ".WAV") matches one of importPatterns. */
        static bool isValidFileExtension (const juce::String& extension);

        /** A new sample of all the reader's audio, its path the file's full path; null (with
            the reason in getProblems) when the memory for it cannot be had. */
        std::unique_ptr<Sample> initNewSample (juce::AudioFormatReader* reader, const juce::File& file);

        /** A new region on the sample that ends at its last frame and loops over its middle
            third. */
        static std::unique_ptr<Preset::Region> initNewRegion (const Sample* sample);

        /** What the last import could not use, one line each. */
        const juce::StringArray& getProblems() const noexcept { return problems; }

        /** Why the last import failed, for the person who asked for it; empty after one that
            succeeded. */
        const juce::String& getFailureReason() const noexcept { return failureReason; }

        SampleFileReader& getSampleFileReader() noexcept { return sampleReader; }

    private:
        struct ReadFile;
        struct Layers;
        bool readFile (const juce::File& file, ReadFile& result);
        /** Starts an import: no problems yet, a fresh budget. */
        void begin();
        /** Ends an import that failed, with the reason; answers false. */
        bool fail (const juce::String& reason);
        /** Reads the file into a layer on its root key and files it by its velocity index, or
            hands it to the sound and preset at once when it has none; false when it cannot be
            read. */
        bool readLayer (const juce::File& file, Layers& layers, Sound& sound, Preset& preset);
        /** Brings the roots of layers named alike together, then spreads each key's layers
            over the velocity range. */
        void addLayers (Layers& layers, Sound& sound, Preset& preset);
        void addLayersOfKey (int rootKey, std::vector<SSampleInfo>& layers, Sound& sound, Preset& preset);

        SampleFileReader sampleReader;
        SoundReceiver setCurrentSound;
        InstrumentBudget::Limits limits;
        InstrumentBudget budget;
        juce::StringArray problems;
        juce::String failureReason;

        JUCE_DECLARE_NON_COPYABLE (AudioImporter)
    };
}
