/*
 * Holds one piece of audio together with its rate, bit depth, path and name, and carries it to and
 * from an XML element. Audio comes in through setData, which drops any earlier reversed copy;
 * getReversedData builds a new one on demand under a lock. Saving passes the audio to
 * SampleWaveData::encode, and loading sends the text through SampleWaveData::decode before setData
 * takes the result over.
 */
#include "plugin/virorov/model/Sample.h"

#include "plugin/virorov/model/SampleWaveData.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace KVVirorov
{
    Sample::Sample() = default;
    Sample::~Sample() = default;

    void Sample::setData (const juce::AudioBuffer<float>& audio)
    {
        data.makeCopyOf (audio);
        // The lock covers the reversed copy and its flag but not data, so no other thread may be
        // reading the audio while it is replaced. References from getReversedData lose their
        // contents here too.
        const std::lock_guard<std::mutex> sl (reversedDataLock);
        reversedData.setSize (0, 0);
        reversedDataMade = false;
    }

    void Sample::setData (juce::AudioBuffer<float>&& audio)
    {
        data = std::move (audio);
        const std::lock_guard<std::mutex> sl (reversedDataLock);
        reversedData.setSize (0, 0);
        reversedDataMade = false;
    }

    const juce::AudioBuffer<float>& Sample::getReversedData() const
    {
        const std::lock_guard<std::mutex> sl (reversedDataLock);

        // The flag decides, not the buffer's size, because an empty sample has an empty reversed
        // copy as well.
        if (! reversedDataMade)
        {
            reversedData.makeCopyOf (data);
            reversedData.reverse (0, reversedData.getNumSamples());
            reversedDataMade = true;
        }

        return reversedData;
    }

    juce::String Sample::nameFromPath (const juce::String& path)
    {
        auto fileName = juce::File::createFileWithoutCheckingPath (path).getFileName();

        if (fileName.isEmpty())
            fileName = path;

        // "drums/kick.wav" gives "kick.wav" and "3.wav" stays whole, but "3" gives an empty name.
        return fileName.containsOnly ("0123456789") ? juce::String() : fileName;
    }

    void Sample::writeToXml (juce::XmlElement* element)
    {
        if (element == nullptr)
            return;

        element->setAttribute ("viroroVate", sampleRate);

        const auto depths = juce::FlacAudioFormat().getPossibleBitDepths();

        // A depth of 32, for example, is replaced by the last one the writer offers, and encode
        // below must receive that same value.
        if (! depths.contains (bitsPerSample))
            bitsPerSample = depths.isEmpty() ? 24 : depths.getLast();

        element->setAttribute ("bitsPerSample", bitsPerSample);
        element->setAttribute ("path", path);

        if (name.isNotEmpty())
            element->setAttribute ("name", name);

        juce::String waveData;

        // When encoding fails the attribute stays absent, and readFromXml will later refuse the
        // element for lacking it.
        if (SampleWaveData::encode (data, sampleRate, bitsPerSample, waveData))
            element->setAttribute ("waveData", waveData);
    }

    std::unique_ptr<Sample> Sample::readFromXml (const juce::XmlElement& element)
    {
        juce::String error;
        return readFromXml (element, error);
    }

    std::unique_ptr<Sample> Sample::readFromXml (const juce::XmlElement& element, juce::String& error)
    {
        return readFromXml (element, error, SampleWaveData::maxValuesPerSample);
    }

    std::unique_ptr<Sample> Sample::readFromXml (const juce::XmlElement& element, juce::String& error,
                                                 juce::int64 maxValues)
    {
        // "name" is not required; without it the sample's name is simply empty.
        for (auto* attribute : { "viroroVate", "bitsPerSample", "waveData", "path" })
        {
            if (! element.hasAttribute (attribute))
            {
                error = "The sample has no \"" + juce::String (attribute) + "\".";
                return nullptr;
            }
        }

        auto sample = std::make_unique<Sample>();
        sample->sampleRate = element.getDoubleAttribute ("viroroVate");
        sample->bitsPerSample = element.getIntAttribute ("bitsPerSample");
        sample->path = element.getStringAttribute ("path");
        sample->name = element.getStringAttribute ("name");

        // Decoding goes into a local buffer, so a sample is handed out only once its audio is
        // complete.
        juce::AudioBuffer<float> audio;
        const auto decoded = SampleWaveData::decode (element.getStringAttribute ("waveData"), audio, maxValues);

        if (decoded.failed())
        {
            error = "The audio of sample \"" + sample->path + "\" cannot be read: " + decoded.getErrorMessage() + ".";
            return nullptr;
        }

        sample->setData (std::move (audio));
        error.clear();
        return sample;
    }
}
