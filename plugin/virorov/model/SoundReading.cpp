// Reading instrument files (".sound") and preset files (".lumrp"), and the two older
// layouts.

#include "plugin/virorov/model/Sound.h"

#include "platform/KVFolderWalk.h"
#include "plugin/virorov/model/Region.h"
#include "platform/KVSafeXml.h"

#include <algorithm>

namespace KVVirorov
{
    namespace
    {
        /** Parses a file of at most maxSize bytes. */
        std::unique_ptr<juce::XmlElement> parseFile (const juce::File& file, juce::int64 maxSize, juce::String& error)
        {
            if (! file.existsAsFile())
            {
                error = "\"" + file.getFullPathName() + "\" does not exist.";
                return nullptr;
            }

            // An oversized file is turned away before it is opened, with its own message. The same
            // maximum also goes to the parser below.
            if (file.getSize() > maxSize)
            {
                error = "\"" + file.getFileName() + "\" is too large to be an instrument or preset file.";
                return nullptr;
            }

            KVSafeXml::Limits limits;
            limits.maxBytes = maxSize;
            juce::String reason;
            auto root = KVSafeXml::parseFile (file, reason, limits);

            if (root == nullptr)
                error = "\"" + file.getFileName() + "\" is not a readable XML file: " + reason;

            return root;
        }

        /** Parses an instrument or preset handed over in memory (from the link or the library). */
        std::unique_ptr<juce::XmlElement> parseText (const juce::String& xmlText, juce::int64 maxSize)
        {
            KVSafeXml::Limits limits;
            limits.maxBytes = maxSize;
            juce::String error;
            return KVSafeXml::parse (xmlText, error, limits);
        }
    }

    //==============================================================================
    std::unique_ptr<Sound> Sound::loadFromFile (const juce::File& file)
    {
        juce::String error;
        return loadFromFile (file, error);
    }

    // Null means failure, with the reason in error. A sound that did load can still come with a
    // message, since error takes getLastError() at the end, so callers must test the pointer and
    // not the text.
    std::unique_ptr<Sound> Sound::loadFromFile (const juce::File& file, juce::String& error, InstrumentBudget::Limits limits)
    {
        const auto root = parseFile (file, limits.maxFileBytes, error);

        if (root == nullptr)
            return nullptr;

        auto sound = std::make_unique<Sound> (limits);

        // The root tag picks the layout. Under the current tag the presets come from files beside
        // the instrument; any other root is tried as the older layout that holds a single preset.
        if (root->hasTagName (getXmlTag()))
        {
            // The samples have to be in the sound before any preset is read, because a preset that
            // names a sample the sound lacks is refused.
            if (! sound->readFromXml (*root, true))
            {
                error = "\"" + file.getFileName() + "\" cannot be loaded. " + sound->getLastError();
                return nullptr;
            }

            // The answer is ignored on purpose of the count below: one bad preset file does not
            // stop the load as long as another gives a preset.
            sound->loadPresetsFromFile (file);

            // The list inside the instrument is a fallback, read when the folder gave no preset.
            // With usable preset files present it is not looked at.
            if (sound->getNumPresets() == 0 && sound->readPresets_DEPRECATED (*root))
                sound->hasLegacyPresetList = true;

            if (sound->getNumPresets() == 0)
            {
                error = "\"" + file.getFileName() + "\" has no usable preset. " + sound->getLastError();
                return nullptr;
            }

            // Without a stored name, the position in the parameters selects the preset. This has
            // to wait until here, as readFromXml runs while the sound has no presets to select
            // from.
            if (sound->activePresetNameMissing)
            {
                sound->setActivePreset (sound->params.getParamValue<int> (activePreset));
                sound->activePresetNameMissing = false;
            }
        }
        else
        {
            if (! sound->read_DEPRECATED (*root))
            {
                error = "\"" + file.getFileName() + "\" cannot be loaded. " + sound->getLastError();
                return nullptr;
            }

            // An unnamed preset of the older layout takes the name of its file: "Pad.sound" gives
            // "Pad".
            if (auto* preset = sound->getPreset (0); preset != nullptr && preset->getName().isEmpty())
                preset->setName (file.getFileNameWithoutExtension());
        }

        error = sound->getLastError();
        return sound;
    }

    // Reads the samples and the active preset's name or position, but no presets, not even the
    // list inside the instrument; loadPresetFromMemory adds those one at a time. Null is the sole
    // sign of failure, as the parser's reason is dropped.
    std::unique_ptr<Sound> Sound::loadFromMemory (const juce::String& xmlText)
    {
        auto sound = std::make_unique<Sound>();
        const auto root = parseText (xmlText, sound->limits.maxFileBytes);

        if (root == nullptr || ! root->hasTagName (getXmlTag()))
            return nullptr;

        return sound->readFromXml (*root, true) ? std::move (sound) : nullptr;
    }

    bool Sound::loadPresetFromMemory (const juce::String& xmlText)
    {
        const auto root = parseText (xmlText, maxPresetFileSize);

        if (root == nullptr)
            return false;

        // The preset is built on this sound, so the samples it names must already be loaded.
        auto preset = std::make_unique<Preset> (*this);

        if (preset->readFromXml (*root))
            addPreset (std::move (preset));

        return true;
    }

    // Takes the instrument's file only to find its folder: every preset file there is read,
    // whatever its name. False means at least one was skipped, while the ones that could be read
    // are kept.
    bool Sound::loadPresetsFromFile (const juce::File& file)
    {
        auto files = KVFolderWalk::childrenOf (file.getParentDirectory(), juce::File::findFiles, filePresetWildCard);

        // Finding no files counts as success and leaves the presets already held, because the list
        // is cleared further down.
        if (files.isEmpty())
            return true;

        // The order of a folder listing differs from system to system: take them by name,
        // "Lead" before "Lead (2)", so that saving again writes each preset to its own file.
        std::sort (files.begin(), files.end(), [] (const juce::File& a, const juce::File& b)
        {
            // The natural comparison takes digits as numbers, so "Lead (2)" comes before "Lead
            // (10)".
            return a.getFileNameWithoutExtension().compareNatural (b.getFileNameWithoutExtension()) < 0;
        });

        presets.clear();
        bool allRead = true;

        for (const auto& presetFile : files)
        {
            juce::String error;
            const auto root = parseFile (presetFile, maxPresetFileSize, error);

            if (root == nullptr)
            {
                noteError (error);
                allRead = false;
                continue;
            }

            auto preset = std::make_unique<Preset> (*this);

            if (preset->readFromXml (*root))
            {
                addPreset (std::move (preset));
            }
            else
            {
                noteError ("The preset \"" + presetFile.getFileName() + "\" is incomplete or names a sample the instrument does not have.");
                allRead = false;
            }
        }

        return allRead;
    }

    // With withSamples false the samples already held stay as they are. The presets are not
    // touched in either case.
    bool Sound::readFromXml (const juce::XmlElement& root, bool withSamples)
    {
        if (! root.hasTagName (getXmlTag()))
        {
            noteError ("This is not an instrument.");
            return false;
        }

        if (withSamples && ! readSamples (root))
            return false;

        // A stored name settles the matter, and the parameters are then not read at all. The
        // position in them counts just when the name is absent.
        if (readActivePresetName (root))
            return true;

        // Tells loadFromFile to turn the position into an active preset once the presets are
        // there.
        activePresetNameMissing = true;

        if (! readParams (root))
        {
            noteError ("The instrument does not say which preset is active.");
            return false;
        }

        return true;
    }

    // Replaces the presets with those in the instrument's own list. Elements that cannot be read
    // are passed over, and one readable preset is enough for true.
    bool Sound::readPresets_DEPRECATED (const juce::XmlElement& root)
    {
        presets.clear();
        const auto* list = root.getChildByName ("PresetList");

        if (list == nullptr)
            return false;

        for (const auto* element : list->getChildWithTagNameIterator (Preset::getPresetXmlTag()))
        {
            auto preset = std::make_unique<Preset> (*this);

            if (preset->readFromXml (*element))
                addPreset (std::move (preset));
        }

        return presets.size() > 0;
    }

    bool Sound::read_DEPRECATED (const juce::XmlElement& root)
    {
        auto preset = std::make_unique<Preset> (*this);

        // The order matters: && stops at the first part that fails, and the samples go into the
        // sound before the regions that refer to them are read.
        const auto read = preset->readHeader_DEPRECATED (root)
                       && readSamples (root)
                       && preset->readParamData (root)
                       && preset->readFilterGraphData_DEPRECATED (root)
                       && preset->readRegionData (root, false);

        if (! read)
        {
            noteError ("The single-preset instrument lacks its header, samples, parameters, effect chain or regions.");
            return false;
        }

        // The preset joins the sound only when all five parts were read. After a failure, samples
        // already read stay in the sound, which loadFromFile then discards.
        addPreset (std::move (preset));
        return true;
    }
}
