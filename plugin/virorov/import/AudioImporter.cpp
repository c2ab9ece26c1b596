/*
 * Turns audio files or an SFZ file into a new Sound with one preset's worth of regions, and passes
 * it to the receiver only when the import has succeeded. Each import starts with begin, which
 * clears the messages and the budget shared by its steps. Audio files go through readFile, which
 * opens, budgets, decodes and builds a region in that order. When several files are imported,
 * readLayer sorts them by root key and velocity, and addLayers gives out the velocity ranges once
 * all are read. SFZ files are left to SfzParser.
 */
#include "plugin/virorov/import/AudioImporter.h"

#include "platform/KVFolderWalk.h"
#include "platform/KVUtf8.h"
#include "plugin/dsp/MidiKeys.h"
#include "plugin/virorov/import/KeyMapper.h"
#include "plugin/virorov/analysis/PitchDetector.h"
#include "plugin/virorov/import/SampleFileNames.h"
#include "plugin/virorov/import/SfzParser.h"

#include <algorithm>
#include <map>

namespace KVVirorov
{
    namespace
    {
        using Region = Preset::Region;
        using uchar = unsigned char;
        using uint = unsigned int;

        // Confines the region to the single key of its root. importAudios widens the ranges at the
        // end, when all regions are known.
        void setRootAndKeys (Region& region, int key)
        {
            const auto limited = (uchar) DSP::limitToMidiKey (key);

            for (auto index : { Region::rootKey, Region::keyLow, Region::keyHigh })
                region.getParams().setParamValue<uchar> (index, limited);
        }

        /** The root note a reader's metadata gives, else the pitch tracked on the sample just
            read from it, else middle C. The pitch is tracked in memory, not on the file:
            decoding the file a second time through aubio's own decoders doubled the work and
            leaked on damaged files. */
        int rootKeyOf (const juce::AudioFormatReader& reader, const Sample& sample)
        {
            const auto fromMetadata = PitchDetector::rootNoteFromMetadata (reader.metadataValues);

            // 0 is a valid root key, so only a negative answer moves on to pitch tracking.
            if (fromMetadata >= 0)
                return fromMetadata;

            PitchDetector detector;
            const auto detected = detector.detectMidiPitchOfMonophonicSample (sample.getData(), sample.getSampleRate());
            return detected >= 0 ? detected : 60;
        }

        /** Hands a layer's sample to the sound and its region to the preset. A file given
            twice (say, by itself and inside a given folder) is one sample of the sound: its
            second region plays the sample the sound kept. */
        void adopt (Sound& sound, Preset& preset, SSampleInfo& layer)
        {
            // Read before the move below, after which the layer's sample pointer can no longer be
            // used.
            const auto path = layer.sample->getPath();

            // On a refusal the region still refers to the sample from its own read, which the
            // sound did not keep, so it has to be pointed at the one stored under that path.
            if (! sound.addSample (std::move (layer.sample)))
                layer.region->setSample (sound.getSample (path));

            preset.addRegion (std::move (layer.region));
        }

        /** The audio files among the items and inside the folders among them (searched
            recursively); the import is named after the first item that exists. */
        std::vector<juce::File> expandItems (const std::vector<juce::File>& items, juce::String& importName,
                                             juce::StringArray& unreadable)
        {
            std::vector<juce::File> expanded;
            bool named = false;

            for (const auto& item : items)
            {
                if (! item.exists())
                    continue;

                // The name comes from the first existing item even if that item adds no file, for
                // example a folder without audio.
                if (! named)
                {
                    importName = item.getFileNameWithoutExtension();
                    named = true;
                }

                if (item.isDirectory())
                    AudioImporter::getSupportedFilesFromFolder (item, expanded, &unreadable);
                else if (AudioImporter::isValidFileExtension (item.getFileExtension()))
                    expanded.push_back (item);
            }

            return expanded;
        }

        /** Layers named alike should share a root: when most of them (70 %) agree on one, the
            few that the detector heard differently follow it. */
        void agreeOnRootKey (std::vector<SFileInfo>& group)
        {
            const auto size = group.size();

            if (size < 3)
                return;

            // Whole-number division rounds down: 3 files need 2 that agree, 5 need 3 and 10 need
            // 7. Roots of 60, 60 and 62 therefore all become 60.
            const auto needed = (7 * size) / 10;

            for (const auto& member : group)
            {
                const auto agreeing = (size_t) std::count_if (group.begin(), group.end(), [&] (const SFileInfo& other)
                                                              { return other.rootKey == member.rootKey; });
                if (agreeing >= needed)
                {
                    const auto agreed = member.rootKey;

                    for (auto& other : group)
                    {
                        if (other.rootKey != agreed)
                        {
                            other.rootKey = agreed;
                            // The region was already given its own root and keys in readLayer, so
                            // it must change together with the table entry, or the layer would be
                            // filed under one key and play on another.
                            setRootAndKeys (*other.layer.region, agreed);
                        }
                    }

                    // The first root that reaches the threshold settles the group; members are
                    // tried in the order their files were read.
                    return;
                }
            }
        }
    }

    struct AudioImporter::ReadFile
    {
        // Kept after decoding because rootKeyOf still needs its metadata. The region is declared
        // after the sample so that it is destroyed first, before the sample it was given.
        std::unique_ptr<juce::AudioFormatReader> reader;
        std::unique_ptr<Sample> sample;
        std::unique_ptr<Region> region;
    };

    /** The working tables of importAudios: velocity layers by root key, and files whose names
        carry a velocity index by their base name (their roots are agreed on first). */
    struct AudioImporter::Layers
    {
        // Ordered maps make the result repeatable: keys are worked through from low to high and
        // base names in string order.
        std::map<int, std::vector<SSampleInfo>> byKey;
        std::map<juce::String, std::vector<SFileInfo>> byBaseName;
    };

    AudioImporter::AudioImporter (SoundReceiver receiver, InstrumentBudget::Limits l)
        : setCurrentSound (std::move (receiver)), limits (l), budget (l)
    {
    }

    // Every public import calls this first. Without it, files of an earlier import would still
    // count against the budget and old messages would show up beside the new ones.
    void AudioImporter::begin()
    {
        problems.clear();
        failureReason.clear();
        budget = InstrumentBudget (limits);
    }

    // Returns false so that a caller can record the reason and leave in one statement.
    bool AudioImporter::fail (const juce::String& reason)
    {
        failureReason = reason;
        return false;
    }

    const juce::StringArray& AudioImporter::importPatterns()
    {
        static const auto patterns = juce::StringArray::fromTokens ("*.aif *.aiff *.mp3 *.sfz *.wav", false);
        return patterns;
    }

    bool AudioImporter::isValidFileExtension (const juce::String& extension)
    {
        if (extension.isEmpty())
            return false;

        // Dropping the asterisk leaves the extension with its dot, so "*.wav" matches ".WAV" but
        // not "wav".
        for (const auto& pattern : importPatterns())
            if (pattern.substring (1).equalsIgnoreCase (extension))
                return true;

        return false;
    }

    // Appends to the result without clearing it, which lets expandItems gather several folders in
    // one list.
    void AudioImporter::getSupportedFilesFromFolder (const juce::File& folder, std::vector<juce::File>& result,
                                                     juce::StringArray* unreadable)
    {
        KVFolderWalk::Options options;
        options.whatToLookFor = juce::File::findFiles;
        options.recursive = true;

        // A folder of such a name is not entered, so what it holds is left out too.
        if (unreadable != nullptr)
            options.onUnreadableName = [unreadable] (const juce::String& at, const std::string& rawName, bool isFolder)
            {
                const auto shown = KVUtf8::shownName (rawName.data(), rawName.size());
                // An unreadable file name is reported only if the file would have been imported; a
                // folder is reported whatever its name, since its contents are unknown.
                if (isFolder || isValidFileExtension (juce::File (at).getChildFile (shown).getFileExtension()))
                    unreadable->add (KVUtf8::unreadableName (at, rawName));
            };

        // The framework matches wildcards case-sensitively where the file system is, so the
        // extensions are compared here, ignoring case as on the systems the names come from.
        for (const auto& file : KVFolderWalk::find (folder, options))
            if (isValidFileExtension (file.getFileExtension()))
                result.push_back (file);
    }

    std::unique_ptr<Sample> AudioImporter::initNewSample (juce::AudioFormatReader* reader, const juce::File& file)
    {
        if (reader == nullptr)
            return nullptr;

        juce::String error;
        juce::int64 nonFinite = 0;
        // Values that are no numbers don't fail the read: the sample is kept and the problem list
        // gets a note. Only a null sample counts as a failure.
        auto sample = SampleFileReader::readSample (*reader, file.getFullPathName(), error, &nonFinite);

        if (sample == nullptr)
            problems.add (file.getFullPathName() + ": " + error);
        else if (nonFinite > 0)
            problems.add (file.getFullPathName() + ": " + juce::String (nonFinite)
                          + " values that are no numbers (infinite or NaN) play as silence");

        return sample;
    }

    std::unique_ptr<Preset::Region> AudioImporter::initNewRegion (const Sample* sample)
    {
        if (sample == nullptr)
            return nullptr;

        auto region = std::make_unique<Region>();
        region->setSample (sample);

        const juce::int64 length = sample->getNumFrames();
        // The default loop is the middle third: 900 frames give 300 to 600. The limits keep both
        // points on an existing frame, so a single frame gives 0 and 0, and an empty sample gives
        // 0 as well.
        const auto loopStart = length > 0 ? juce::jmin (length / 3, length - 1) : (juce::int64) 0;
        const auto loopEnd = length > 0 ? juce::jmin (2 * loopStart, length - 1) : (juce::int64) 0;

        auto& p = region->getParams();
        // The end is the frame count, one past the last frame, while the loop points are frame
        // positions.
        p.setParamValue<uint> (Region::end, (uint) length);
        p.setParamValue<uint> (Region::loopStart, (uint) loopStart);
        p.setParamValue<uint> (Region::loopEnd, (uint) loopEnd);

        region->checkSampleBounds();
        region->updateWaveformZoomInfo();
        return region;
    }

    bool AudioImporter::readFile (const juce::File& file, ReadFile& result)
    {
        juce::String error;
        result.reader = sampleReader.createReaderFor (file, error);

        if (result.reader == nullptr)
        {
            problems.add (file.getFullPathName() + ": " + error);
            // The line just added to the problems also serves as the failure reason, so the list
            // and the reason agree.
            return fail (problems[problems.size() - 1]);
        }

        // Counted before its audio is decoded: a file given twice is one sample, counted once.
        const auto taken = SampleFileReader::takeFromBudget (budget, *result.reader, file.getFullPathName());

        if (taken.failed())
        {
            problems.add (file.getFullPathName() + ": " + taken.getErrorMessage());
            return fail (problems[problems.size() - 1]);
        }

        result.sample = initNewSample (result.reader.get(), file);
        result.region = initNewRegion (result.sample.get());

        // A null sample gives a null region, so this one test covers a failure of either step. The
        // last problem is then the one initNewSample has just added.
        if (result.region == nullptr)
            return fail (problems.isEmpty() ? file.getFullPathName() + ": its audio could not be read" : problems[problems.size() - 1]);

        return true;
    }

    // Imports one file as a preset with one region. Only the root key is set from the sample;
    // unlike in importAudios, the key and velocity ranges stay as the region was created.
    bool AudioImporter::importAudio (const juce::File& file)
    {
        begin();
        ReadFile read;

        if (! readFile (file, read))
            return false;

        auto sound = std::make_unique<Sound> (limits);
        auto preset = std::make_unique<Preset> (*sound);
        preset->setName (file.getFileNameWithoutExtension());

        const auto root = (uchar) DSP::limitToMidiKey (rootKeyOf (*read.reader, *read.sample));
        read.region->getParams().setParamValue<uchar> (Region::rootKey, root);

        // Taken while the sample is still owned here, because the move on the next line empties
        // the unique pointer.
        auto* sample = read.sample.get();
        sound->addSample (std::move (read.sample));
        read.region->setSample (sample);
        preset->addRegion (std::move (read.region));

        sound->addPreset (std::move (preset));
        // Comes last because it gives the sound away. The failure path above returns earlier, so
        // the receiver never gets a half-built sound.
        setCurrentSound (std::move (sound), file);
        return true;
    }

    void AudioImporter::addLayersOfKey (int rootKey, std::vector<SSampleInfo>& layers, Sound& sound, Preset& preset)
    {
        // A lone layer answers to the whole velocity range, whatever index its name carried.
        if (layers.size() == 1)
        {
            auto& p = layers.front().region->getParams();
            p.setParamValue<uchar> (Region::velocityLow, p.getTypedParam<uchar> (Region::velocityLow).getRange().getStart());
            p.setParamValue<uchar> (Region::velocityHigh, 127);
            adopt (sound, preset, layers.front());
            return;
        }

        // Stable, so layers with the same index keep the order in which they were filed.
        std::stable_sort (layers.begin(), layers.end(), [] (const SSampleInfo& a, const SSampleInfo& b)
                          { return a.velocityIndex < b.velocityIndex; });

        const auto n = (juce::int64) layers.size();
        // Three layers give a spacing of 42 and a step of 43, hence the ranges 0 to 42, 43 to 85
        // and 86 to 127, the last cut from 128. The ranges touch without overlapping, and the
        // final layer always reaches 127 because n steps cover at least 128 values.
        const auto spacing = 127 / n;
        const auto step = spacing + 1;

        for (juce::int64 k = 0; k < n; ++k)
        {
            const auto low = juce::jmin ((juce::int64) 127, k * step);
            const auto high = juce::jmin (spacing + k * step, (juce::int64) 127);
            auto& p = layers[(size_t) k].region->getParams();
            p.setParamValue<uchar> (Region::velocityLow, (uchar) low);
            p.setParamValue<uchar> (Region::velocityHigh, (uchar) high);
            adopt (sound, preset, layers[(size_t) k]);

            // Rounding can use up the range early: 100 layers have a step of 2, so the 64th ends
            // at 127 and 36 are left out. Going on would pile the rest onto velocity 127. Layers
            // left out add neither a sample nor a region.
            if (high == 127)
            {
                if (k + 1 < n)
                    problems.add (juce::String (n - k - 1) + " velocity layers of key " + juce::String (rootKey)
                                  + " were left out: the velocity range has no room for them");
                break;
            }
        }
    }

    bool AudioImporter::readLayer (const juce::File& file, Layers& layers, Sound& sound, Preset& preset)
    {
        ReadFile read;

        if (! readFile (file, read))
            return false;

        const auto name = file.getFileNameWithoutExtension();
        // The base name has two uses: the note is looked for in it, and layers that differ only in
        // velocity index share it as their group.
        const auto baseName = removeVelocityIndexFromFileName (name);

        // A note in the name wins; only without one are the metadata and the detector asked.
        int root = 0;

        if (! getNoteFromBaseName (baseName, root))
            root = rootKeyOf (*read.reader, *read.sample);

        root = DSP::limitToMidiKey (root);
        setRootAndKeys (*read.region, root);

        SSampleInfo layer;
        layer.region = std::move (read.region);
        layer.sample = std::move (read.sample);

        const auto folderName = file.getParentDirectory().getFileName();

        // The folder name is tried before the file name. The test for an empty name is needed
        // because containsOnly is true for an empty string.
        if ((folderName.isNotEmpty() && folderName.containsOnly ("0123456789"))
             || fileNameContainsVelocityPattern (folderName))
        {
            layer.velocityIndex = extractVelocityIndexFromFileName (folderName);
            // Filed by key at once, so these layers take no part in the agreement on a shared
            // root; that is only for files grouped by base name.
            layers.byKey[root].push_back (std::move (layer));
        }
        else if (fileNameContainsVelocityPattern (name))
        {
            layer.velocityIndex = extractVelocityIndexFromFileName (name);
            layers.byBaseName[baseName].push_back ({ root, std::move (layer) });
        }
        else
        {
            // Without a velocity index there is nothing to wait for, so the region goes straight
            // in with the velocity range it was created with.
            adopt (sound, preset, layer);
        }

        return true;
    }

    void AudioImporter::addLayers (Layers& layers, Sound& sound, Preset& preset)
    {
        for (auto& [baseName, group] : layers.byBaseName)
        {
            // Must run before the members are filed by key, since it may change the root they are
            // filed under.
            agreeOnRootKey (group);

            for (auto& member : group)
                layers.byKey[member.rootKey].push_back (std::move (member.layer));
        }

        // Starts only when all groups are filed, because the split of the velocity range depends
        // on the final number of layers on each key.
        for (auto& [rootKey, keyLayers] : layers.byKey)
            addLayersOfKey (rootKey, keyLayers, sound, preset);
    }

    bool AudioImporter::importAudios (const std::vector<juce::File>& files)
    {
        begin();

        juce::String importName;
        juce::StringArray unreadable;
        const auto expanded = expandItems (files, importName, unreadable);

        // A file of a folder the person chose that could not be named fails the import, as
        // one that cannot be read does: the instrument would not be the folder they chose.
        if (! unreadable.isEmpty())
        {
            problems.addArray (unreadable);
            return fail (unreadable[0]);
        }

        auto sound = std::make_unique<Sound> (limits);
        auto preset = std::make_unique<Preset> (*sound);
        Layers layers;
        juce::File firstImported;
        int imported = 0;

        for (const auto& file : expanded)
        {
            if (! file.existsAsFile())
                continue;   // gone since the folder was searched

            // One file that can't be read ends the whole import; the sound and preset built so far
            // are discarded and the receiver is not called.
            if (! readLayer (file, layers, *sound, *preset))
                return false;

            if (imported++ == 0)
            {
                // The preset is named after the chosen item, which may be a folder, while the
                // receiver is later given the first file actually read.
                preset->setName (importName);
                firstImported = file;
            }
        }

        addLayers (layers, *sound, *preset);

        if (imported == 0)
        {
            problems.add ("No audio file was found to import");
            return fail (problems[problems.size() - 1]);
        }

        // Needs the complete preset: until this point each region covers only its root key, and a
        // region added afterwards would stay that narrow.
        KeyMapper::fillInPlayableRangeKeyboardGaps (*preset);
        sound->addPreset (std::move (preset));
        setCurrentSound (std::move (sound), firstImported);
        return true;
    }

    bool AudioImporter::importSfz (const juce::File& sfzFile)
    {
        begin();

        SfzParser parser (limits);
        auto sound = parser.load (sfzFile);
        // Copied before the result is checked, so the parser's messages are available after a
        // failure and also after a successful load.
        problems = parser.getProblems();

        if (sound == nullptr)
            return fail (parser.getFailureReason());

        // A sound without an active preset is still delivered, just without this setting.
        if (auto* preset = sound->getActivePreset())
            preset->getParams().setParamValue<int> (Preset::lfo2SyncType, 1);

        setCurrentSound (std::move (sound), sfzFile);
        return true;
    }
}
