// The samples an SFZ file names: found beside it (whatever their letter case), read once
// each, with their own metadata kept for the regions that play them.

#include "plugin/virorov/import/SfzParser.h"

namespace KVVirorov
{
    const Sample* SfzParser::loadSample (const tToken& token)
    {
        const auto path = defaultPath + token.value;

        if (const auto* known = sound->getSample (path))
            return known;

        // The same file spelt another way ("./a.wav") is the same sample, read once; a file
        // that could not be read is not tried again.
        const auto file = findSampleFile (path, token.line);
        const auto found = samplesByFile.find (file.getFullPathName());

        if (found != samplesByFile.end())
            return found->second;

        juce::String error;
        auto reader = sampleReader.createReaderFor (file, error);
        auto newSample = reader != nullptr ? SampleFileReader::readSample (*reader, path, error) : nullptr;

        if (newSample == nullptr)
        {
            note (token.line, "sample \"" + path + "\" skipped: " + error);
            samplesByFile[file.getFullPathName()] = nullptr;
            return nullptr;
        }

        const auto* sample = newSample.get();
        samplesByFile[file.getFullPathName()] = sample;
        sound->addSample (std::move (newSample));

        if (reader->metadataValues.size() > 0)
            sampleMetadata[sample] = reader->metadataValues;

        return sample;
    }

    juce::File SfzParser::findSampleFile (const juce::String& path, int line)
    {
        const auto file = folder.getChildFile (path);

        if (file.existsAsFile())
            return file;

        // SFZ files are often written where letter case does not matter: a file whose name
        // differs only in case, in the same folder, is the one meant.
        const auto parent = file.getParentDirectory();
        auto listing = folderListings.find (parent.getFullPathName());

        if (listing == folderListings.end())
        {
            auto files = parent.isDirectory() ? parent.findChildFiles (juce::File::findFiles, false) : juce::Array<juce::File>();
            files.sort();
            listing = folderListings.emplace (parent.getFullPathName(), std::move (files)).first;
        }

        for (const auto& candidate : listing->second)
        {
            if (candidate.getFileName().equalsIgnoreCase (file.getFileName()))
            {
                note (line, "sample \"" + path + "\" found as \"" + candidate.getFileName() + "\" (letter case differs)");
                return candidate;
            }
        }

        return file;
    }
}
