// Writing instrument files (".sound") and preset files (".lumrp").

#include "plugin/virorov/model/Sound.h"
#include "platform/KVPathNames.h"

#include "plugin/virorov/model/Region.h"
#include "platform/KVWorkFile.h"

#include <algorithm>
#include <limits>

namespace KVVirorov
{
    namespace
    {
        juce::XmlElement::TextFormat fileFormat()
        {
            juce::XmlElement::TextFormat format;
            format.dtd = {};
            format.customEncoding = "UTF-8";
            format.lineWrapLength = 60;
            return format;
        }

        /** Writes the element to a temporary file beside the target and renames it into
            place, so that a failure leaves the earlier file as it was. A file that comes out
            larger than maxBytes is not put in place: it could not be read back. */
        juce::Result writeXmlFile (const juce::XmlElement& xml, const juce::File& file,
                                   juce::int64 maxBytes = std::numeric_limits<juce::int64>::max())
        {
            const auto failed = [&file] { return juce::Result::fail ("\"" + file.getFullPathName() + "\" could not be written."); };

            if (file.isDirectory())
                return failed();

            KVWorkFile temp (file);

            {
                juce::FileOutputStream out (temp.getFile());

                if (! out.openedOk())
                    return failed();

                xml.writeTo (out, fileFormat());
                out.flush();

                if (out.getStatus().failed())
                    return failed();
            }

            if (temp.getFile().getSize() > maxBytes)
                return juce::Result::fail ("\"" + file.getFullPathName() + "\" was not written: it would take "
                                           + juce::String (temp.getFile().getSize()) + " bytes, more than the "
                                           + juce::String (maxBytes) + " an instrument file may take to be opened again.");

            return temp.replaceTarget() ? juce::Result::ok() : failed();
        }

        /** A name that is a single legal file name: no separators or characters other systems
            refuse, no leading dot or "~" (a home-folder shortcut to path functions), not empty. */
        juce::String legalFileName (const juce::String& presetName)
        {
            auto legal = juce::File::createLegalFileName (presetName.removeCharacters ("\r\n\t"))
                             .trim()
                             .trimCharactersAtStart (".~")
                             .trimCharactersAtEnd (". ");

            return legal.isEmpty() ? juce::String ("Preset") : legal;
        }
    }

    //==============================================================================
    juce::StringArray Sound::getPresetFileNames() const
    {
        juce::StringArray taken, result;

        for (auto* preset : presets)
        {
            const auto base = legalFileName (preset->getName());
            auto candidate = base;

            // Other systems compare file names without case: keep them apart that way too.
            for (int n = 2; taken.contains (candidate, true); ++n)
                candidate = base + " (" + juce::String (n) + ")";

            taken.add (candidate);
            result.add (candidate);
        }

        return result;
    }

    bool Sound::saveToFile (const juce::File& file)
    {
        lastError.clear();

        // Checked before anything is written or renamed: what would not open again is not saved.
        const auto keeps = InstrumentBudget::check (*this, limits);

        if (keeps.failed())
        {
            noteError ("\"" + file.getFullPathName() + "\" was not written: the instrument could not be opened again. "
                       + keeps.getErrorMessage());
            return false;
        }

        const auto xml = writeToXml (true);

        // A sample whose audio could not be encoded would make the file refuse to open.
        if (const auto* list = xml->getChildByName ("sampleList"))
        {
            for (const auto* element : list->getChildWithTagNameIterator ("sample"))
            {
                if (! element->hasAttribute ("waveData"))
                {
                    noteError ("\"" + file.getFullPathName() + "\" was not written: the audio of sample \""
                               + element->getStringAttribute ("name", element->getStringAttribute ("path"))
                               + "\" could not be encoded.");
                    return false;
                }
            }
        }

        const auto written = writeXmlFile (*xml, file, limits.maxFileBytes);

        if (written.failed())
        {
            noteError (written.getErrorMessage());
            return false;
        }

        return saveAllPresetsToFile (file);
    }

    std::unique_ptr<juce::XmlElement> Sound::writeToXml (bool withSamples)
    {
        auto root = std::make_unique<juce::XmlElement> (getXmlTag());

        if (withSamples)
            writeSamples (root.get());

        writeParams (root.get());
        writeActivePresetName (root.get());
        writePresets_DEPRECATED (root.get());
        return root;
    }

    bool Sound::saveAllPresetsToFile (const juce::File& file)
    {
        const auto folder = file.getParentDirectory();
        const auto names = getPresetFileNames();
        bool allWritten = true;

        for (int i = 0; i < presets.size(); ++i)
        {
            juce::XmlElement element (Preset::getPresetXmlTag());
            presets.getUnchecked (i)->writeToXml (&element);
            const auto written = writeXmlFile (element, childOf (folder, names[i] + filePresetExtension));

            if (written.failed())
            {
                noteError (written.getErrorMessage());
                allWritten = false;
            }
        }

        return allWritten;
    }

    bool Sound::saveCurrentPresetToFile (const juce::File& file)
    {
        auto* preset = getActivePreset();

        if (preset == nullptr)
        {
            lastError = "The instrument has no preset to save.";
            return false;
        }

        juce::XmlElement element (Preset::getPresetXmlTag());
        preset->writeToXml (&element);
        const auto written = writeXmlFile (element, file);
        lastError = written.getErrorMessage();
        return written.wasOk();
    }

    //==============================================================================
    void Sound::writeSamples (juce::XmlElement* root)
    {
        // Samples are saved under their positions, whatever file they were imported from;
        // the regions hold the samples themselves and follow.
        for (int i = 0; i < samples.size(); ++i)
        {
            auto* sample = samples.getUnchecked (i);

            // The name of the file it came from stays with it, for the user.
            if (sample->getName().isEmpty())
                sample->setName (Sample::nameFromPath (sample->getPath()));

            sample->setPath (juce::String (i));
        }

        reindexSamples();

        auto* list = root->createNewChildElement ("sampleList");

        for (auto* sample : samples)
            sample->writeToXml (list->createNewChildElement ("sample"));
    }

    bool Sound::readSamples (const juce::XmlElement& root)
    {
        const auto* list = root.getChildByName ("sampleList");

        if (list == nullptr)
        {
            noteError ("The instrument has no sample list.");
            return false;
        }

        // The instrument as a whole keeps its limits, the same the importers fill it within;
        // no sample is decoded beyond what is left of them.
        InstrumentBudget budget (limits);

        for (auto* held : samples)
            budget.takeAudio (*held);

        int position = 0;

        for (const auto* element : list->getChildWithTagNameIterator ("sample"))
        {
            juce::String error;
            auto sample = Sample::readFromXml (*element, error, budget.getValuesLeft());

            if (sample == nullptr)
            {
                noteError (error);
                return false;
            }

            // Every element is decoded, whatever its path (two may share one): each counts.
            budget.takeAudio ("sampleList/" + juce::String (position++), sample->getNumFrames(),
                              sample->getData().getNumChannels());
            addSample (std::move (sample));
        }

        return true;
    }

    void Sound::writeParams (juce::XmlElement* root)
    {
        // Older readers find the active preset by position.
        params.setParamValue<int> (activePreset, getActivePresetIndex());
        params.writeToXml (root->createNewChildElement ("SoundParameters"));
    }

    bool Sound::readParams (const juce::XmlElement& root)
    {
        const auto* element = root.getChildByName ("SoundParameters");
        return element != nullptr && params.readFromXml (*element);
    }

    void Sound::writeActivePresetName (juce::XmlElement* root) const
    {
        root->createNewChildElement ("ActivePresetName")->addTextElement (activePresetName);
    }

    bool Sound::readActivePresetName (const juce::XmlElement& root)
    {
        const auto* element = root.getChildByName ("ActivePresetName");

        if (element == nullptr)
            return false;

        activePresetName = element->getAllSubText();
        return true;
    }

    void Sound::writePresets_DEPRECATED (juce::XmlElement* root) const
    {
        auto* list = root->createNewChildElement ("PresetList");
        auto* element = list->createNewChildElement (Preset::getPresetXmlTag());

        if (auto* first = presets.getFirst())
            first->writeToXml (element);
    }
}
