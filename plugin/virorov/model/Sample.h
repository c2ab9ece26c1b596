#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>
#include <mutex>

namespace KVVirorov
{
    /**
        One piece of audio of an instrument, held in memory. Voices play a reversed region by
        reading the audio backwards; the time-reversed copy that marker snapping and slicing
        work on is made only when first asked for, so a sample nobody reverses takes its
        memory once. Samples belong to their sound; regions point at them.
    */
    class Sample
    {
    public:
        /** An empty sample: rate 0, no path, two channels of no audio. */
        Sample();
        ~Sample();

        /** Copies the audio. */
        void setData (const juce::AudioBuffer<float>& audio);

        /** Takes the audio over without copying it. */
        void setData (juce::AudioBuffer<float>&& audio);

        /** Writes the sample into element (tagged "sample" by the caller): "viroroVate",
            "bitsPerSample", "path", the name the user knows it by in "name" (when it has one)
            and the audio as FLAC in "waveData". A bit depth the FLAC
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

        /** The name the user knows the sample by (the file it was imported from); saving
            turns the path into the sample's position, the name stays. Empty when unknown. */
        const juce::String& getName() const noexcept        { return name; }
        void setName (const juce::String& newName)          { name = newName; }

        /** The name a path gives the user: its file name; empty for a bare position ("3"). */
        static juce::String nameFromPath (const juce::String& path);

        const juce::AudioBuffer<float>& getData() const noexcept         { return data; }
        /** The time-reversed audio (reversed frame i is frame n - 1 - i), made on the first
            call after the audio was set. Not for the audio thread: it may allocate. */
        const juce::AudioBuffer<float>& getReversedData() const;
        int getNumFrames() const noexcept                   { return data.getNumSamples(); }

    private:
        double sampleRate = 0.0;
        int bitsPerSample = 0;
        juce::String path, name;
        juce::AudioBuffer<float> data { 2, 0 };
        mutable juce::AudioBuffer<float> reversedData;
        mutable bool reversedDataMade = false;
        mutable std::mutex reversedDataLock;

        JUCE_DECLARE_NON_COPYABLE (Sample)
    };
}
