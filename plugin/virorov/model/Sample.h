#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>

namespace KVVirorov
{
    /**
        One piece of audio of an instrument, held in memory together with a time-reversed
        copy, so that reversed regions play, slice and snap without reversing on the fly.
        Samples belong to their sound; regions point at them.
    */
    class Sample
    {
    public:
        /** An empty sample: rate 0, no path, two channels of no audio. */
        Sample();
        ~Sample();

        /** Copies the audio, and a time-reversed copy of it (reversed frame i is frame
            n - 1 - i). */
        void setData (const juce::AudioBuffer<float>& audio);

        /** Takes the audio over without copying it; only the time-reversed copy is made. */
        void setData (juce::AudioBuffer<float>&& audio);

        /** Writes the sample into element (tagged "sample" by the caller): "viroroVate",
            "bitsPerSample", "path" and the audio as FLAC in "waveData". A bit depth the FLAC
            writer does not offer becomes 24, and the sample keeps it. Without a FLAC writer
            for the sample's format "waveData" is left out. */
        void writeToXml (juce::XmlElement* element);

        /** A new sample from its element, or null when an attribute is missing or the audio
            cannot be decoded. */
        static std::unique_ptr<Sample> readFromXml (const juce::XmlElement& element);

        /** As above, with the reason for a refusal in error. */
        static std::unique_ptr<Sample> readFromXml (const juce::XmlElement& element, juce::String& error);

        /** As above, refusing audio of more than maxValues values (frames times channels)
            before decoding it. */
        static std::unique_ptr<Sample> readFromXml (const juce::XmlElement& element, juce::String& error,
                                                    juce::int64 maxValues);

        double getSampleRate() const noexcept               { return sampleRate; }
        void setSampleRate (double rate) noexcept           { sampleRate = rate; }
        int getBitsPerSample() const noexcept               { return bitsPerSample; }
        void setBitsPerSample (int bits) noexcept           { bitsPerSample = bits; }
        const juce::String& getPath() const noexcept        { return path; }
        void setPath (const juce::String& newPath)          { path = newPath; }

        const juce::AudioBuffer<float>& getData() const noexcept         { return data; }
        const juce::AudioBuffer<float>& getReversedData() const noexcept { return reversedData; }
        int getNumFrames() const noexcept                   { return data.getNumSamples(); }

    private:
        double sampleRate = 0.0;
        int bitsPerSample = 0;
        juce::String path;
        juce::AudioBuffer<float> data { 2, 0 };
        juce::AudioBuffer<float> reversedData;

        JUCE_DECLARE_NON_COPYABLE (Sample)
    };
}
