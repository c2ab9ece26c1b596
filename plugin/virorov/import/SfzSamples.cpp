// The samples an SFZ file names: found beside it (whatever their letter case), read once
// each, with their own metadata kept for the regions that play them.

#include "plugin/virorov/import/SfzParser.h"

#include "platform/KVFolderWalk.h"
#include "plugin/virorov/import/FlacSampleMetadata.h"

namespace KVVirorov
{
    namespace
    {
        /** Standard base 64: groups of four characters, "=" only as the last one or two; a last
            group left short without its padding is accepted too. */
        bool isBase64 (const juce::String& text)
        {
            const auto padding = text.endsWith ("==") ? 2 : text.endsWith ("=") ? 1 : 0;
            const auto length = text.length();
            return (padding > 0 ? length % 4 == 0 : length % 4 != 1) && ! text.dropLastCharacters (padding).containsChar ('=');
        }

        /** The text with the padding its last group lacks. */
        juce::String padded (juce::String text)
        {
            while (text.length() % 4 != 0)
                text << "=";

            return text;
        }
    }

    void SfzParser::collectEmbeddedSample (const tToken& token, bool& inSampleHeader)
    {
        // Run over the whole file before any region is built, since a region may name a
        // <sample> that comes after it.
        if (token.name == "HEADER")
        {
            finishEmbeddedSample();
            inSampleHeader = token.value == "sample";
            embeddedName = {};
        }
        else if (inSampleHeader && token.name == "BASE64")
        {
            if (collectingData)
                embeddedData << token.value;    // a stream grows in linear time
        }
        else if (inSampleHeader)
        {
            onEmbeddedSampleOpcode (token);
        }
    }

    void SfzParser::onEmbeddedSampleOpcode (const tToken& token)
    {
        if (token.name == "name")
        {
            finishEmbeddedSample();
            embeddedName = token.value;
        }
        else if (token.name == "data")
        {
            // The data may go on over the lines that follow, up to the next header.
            finishEmbeddedSample();
            embeddedData.reset();
            embeddedData << token.value;
            embeddedLine = token.line;
            collectingData = true;
        }
    }

    void SfzParser::finishEmbeddedSample()
    {
        if (! collectingData)
            return;

        collectingData = false;
        const auto text = embeddedData.toUTF8();    // the tokenizer left the blanks out
        embeddedData.reset();
        juce::MemoryOutputStream bytes;

        if (embeddedName.isEmpty())
            note (embeddedLine, "<sample> data without a name (skipped)");
        else if (! isBase64 (text) || ! juce::Base64::convertFromBase64 (bytes, padded (text)))
            note (embeddedLine, "<sample> \"" + embeddedName + "\": its data is not base 64 (skipped)");
        else
            embeddedSamples[embeddedName] = bytes.getMemoryBlock();
    }

    const Sample* SfzParser::loadEmbeddedSample (const juce::String& name, const juce::MemoryBlock& data, int line)
    {
        const auto key = "<sample>" + name;
        const auto found = samplesByFile.find (key);

        if (found != samplesByFile.end())
            return found->second;

        // Read through the same door as a sample file beside the SFZ file, so that it plays
        // exactly as that file would.
        // framework-door: in the system's temporary folder, no person's or library's folder
        const juce::TemporaryFile temporary (juce::File (name).getFileExtension());
        juce::String error;
        std::unique_ptr<Sample> newSample;

        if (temporary.getFile().replaceWithData (data.getData(), data.getSize()))
            newSample = readSampleFile (temporary.getFile(), name, line, error);
        else
            error = "it cannot be unpacked into a temporary file";

        return keepSample (key, std::move (newSample), line, "sample \"" + name + "\" (held in the SFZ file) skipped: " + error);
    }

    const Sample* SfzParser::keepSample (const juce::String& key, std::unique_ptr<Sample> newSample, int line,
                                         const juce::String& whyNot)
    {
        // A sample that could not be read is not tried again.
        if (newSample == nullptr)
            note (line, whyNot);

        const auto* sample = newSample.get();
        samplesByFile[key] = sample;

        if (newSample != nullptr)
            sound->addSample (std::move (newSample));

        return sample;
    }

    const Sample* SfzParser::loadSample (const tToken& token)
    {
        const auto embedded = embeddedSamples.find (token.value);

        if (embedded != embeddedSamples.end())
            return loadEmbeddedSample (token.value, embedded->second, token.line);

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
        auto newSample = readSampleFile (file, path, token.line, error);
        return keepSample (file.getFullPathName(), std::move (newSample), token.line, "sample \"" + path + "\" skipped: " + error);
    }

    std::unique_ptr<Sample> SfzParser::readSampleFile (const juce::File& file, const juce::String& path, int line,
                                                       juce::String& error)
    {
        auto reader = sampleReader.createReaderFor (file, error);

        if (reader == nullptr)
            return nullptr;

        // Counted before its audio is decoded. One that does not fit refuses the whole
        // instrument: without it, it would not be the instrument the file describes.
        const auto taken = SampleFileReader::takeFromBudget (budget, *reader, file.getFullPathName());

        if (taken.failed())
        {
            error = taken.getErrorMessage();
            failureReason = "sample \"" + path + "\" (" + where (line) + "): " + error;
            return nullptr;
        }

        juce::int64 nonFinite = 0;
        auto sample = SampleFileReader::readSample (*reader, path, error, &nonFinite);

        if (sample == nullptr)
            return nullptr;

        if (nonFinite > 0)
            note (line, "sample \"" + path + "\": " + juce::String (nonFinite)
                        + " values that are no numbers (infinite or NaN) play as silence");

        auto metadata = reader->metadataValues;

        // The framework's FLAC reader leaves out what a FLAC file keeps of its WAV original.
        if (reader->getFormatName() == "FLAC file")
            metadata.addArray (FlacSampleMetadata::read (file));

        if (metadata.size() > 0)
            sampleMetadata[sample.get()] = metadata;

        return sample;
    }

    juce::File SfzParser::findSampleFile (const juce::String& path, int line)
    {
        const auto file = folder.getChildFile (path);

        if (file.existsAsFile())
            return file;

        // SFZ files are often written where letter case does not matter: a folder or file whose
        // name differs only in case is the one meant, at every step of the path.
        auto resolved = juce::File::isAbsolutePath (path) ? juce::File ("/") : folder;
        bool caseDiffers = false;

        for (const auto& part : juce::StringArray::fromTokens (path, "/", {}))
        {
            if (part.isEmpty() || part == ".")
                continue;

            if (part == "..")
            {
                resolved = resolved.getParentDirectory();
                continue;
            }

            auto next = resolved.getChildFile (part);

            if (! next.exists())
            {
                auto listing = folderListings.find (resolved.getFullPathName());

                if (listing == folderListings.end())
                {
                    auto children = KVFolderWalk::childrenOf (resolved);
                    listing = folderListings.emplace (resolved.getFullPathName(), std::move (children)).first;
                }

                for (const auto& candidate : listing->second)
                {
                    if (candidate.getFileName().equalsIgnoreCase (part))
                    {
                        next = candidate;
                        caseDiffers = true;
                        break;
                    }
                }
            }

            resolved = next;
        }

        if (! caseDiffers || ! resolved.existsAsFile())
            return file;

        note (line, "sample \"" + path + "\" found as \"" + resolved.getRelativePathFrom (folder) + "\" (letter case differs)");
        return resolved;
    }
}
