#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_data_structures/juce_data_structures.h>
#include <juce_graphics/juce_graphics.h>

#include <memory>

/**
    What the convolution reverb plays: an impulse-response sample and the edits made to it
    (crop start and end, reverse, amplitude envelope). Kept as ".irp" files in the reverb's
    preset folder and inside the reverb's saved state: a value tree "IRPresetData" whose
    "sampleData" holds a 64-bit little-endian length and that many bytes of FLAC.

    Everything read from a file or a state is checked before use: a length field that does
    not fit the data, or FLAC that does not decode to a sample within the limits below, loads
    as a preset without an IR.
*/
class IRPreset
{
public:
    static constexpr const char* presetFileExtension = ".irp";

    /** Limits of an impulse response read from outside. */
    static constexpr int maxChannels = 8;
    static constexpr juce::int64 maxTotalSamples = (juce::int64) 1 << 24;   // over all channels
    static constexpr double maxSampleRate = 768000.0;

    struct Sample
    {
        double sampleRate = 0.0;
        int bitsPerSample = 0;
        juce::AudioBuffer<float> samples { 2, 0 };
        juce::String fileName { "(no IR sample loaded)" };
    };

    /** Asked while a sample loads whether to give up. */
    struct ExitChecker
    {
        virtual ~ExitChecker() = default;
        virtual bool shouldExitPresetLoading() const = 0;
    };

    IRPreset();
    IRPreset (const IRPreset&) = default;
    IRPreset& operator= (const IRPreset&) = default;

    const juce::String& getName() const noexcept            { return name; }
    void setName (const juce::String& newName)              { name = newName; }

    /** Reads an audio file (the framework's basic formats) as the sample, in pieces of 16384
        samples, asking the checker before each. False when the file cannot be read, is
        outside the limits or the checker says stop. */
    bool loadIRSample (const juce::String& path, ExitChecker* checker);

    /** Replaces the samples and their rate (the bit depth and file name stay). */
    void setIRSampleData (const juce::AudioBuffer<float>& samples, double sampleRate);
    void setIRBitsPerSample (int bits) noexcept     { sample.bitsPerSample = bits; encodedSample.reset(); }
    void setIRSampleFileName (const juce::String& fileName) { sample.fileName = fileName; }

    const juce::AudioBuffer<float>& getSampleBuffer() const noexcept   { return sample.samples; }
    double getIRSampleRate() const noexcept                             { return sample.sampleRate; }
    int getIRBitsPerSample() const noexcept                             { return sample.bitsPerSample; }
    const juce::String& getIRSampleFileName() const noexcept           { return sample.fileName; }
    bool isIRSampleValid() const noexcept;

    const juce::Array<juce::Point<float>>& getAmplitudeEnvelopeControlPoints() const noexcept { return envelopePoints; }
    void setAmplitudeEnvelopeControlPoints (const juce::Array<juce::Point<float>>& points) { envelopePoints = points; }

    float getStartPoint() const noexcept    { return startPoint; }
    float getEndPoint() const noexcept      { return endPoint; }
    /** Keeps start <= end: a start past the end moves the end with it. */
    void setStartPoint (float start);
    /** An end before the start is raised to the start. */
    void setEndPoint (float end);

    bool isReversed() const noexcept        { return reversed; }
    void setReversed (bool shouldBeReversed) { reversed = shouldBeReversed; }

    /** Writes the preset beside the file and moves it into place; names the preset after the
        file. False without a valid sample or when it cannot be written. */
    bool saveToFile (const juce::File& file);

    /** The preset's ".irp" bytes; false (and nothing written) without a valid sample. */
    bool saveToMemoryBlock (juce::MemoryBlock& block) const;

    void writePresetDataToStream (juce::OutputStream& out) const;

    static std::unique_ptr<IRPreset> loadFromFile (const juce::File& file);
    static std::unique_ptr<IRPreset> loadFromMemoryBlock (const juce::MemoryBlock& block);
    /** A preset read from a stream has no name; null when the stream holds no preset. */
    static std::unique_ptr<IRPreset> loadPresetFromDataStream (juce::InputStream& in);

    /** Whether a sample of this shape may be read. */
    static bool fitsLimits (int numChannels, juce::int64 length, double sampleRate) noexcept;

    /** The five points of a flat envelope. */
    static juce::Array<juce::Point<float>> defaultEnvelope();

private:
    bool readGlobalData (const juce::ValueTree& root);
    bool readIRSampleData (const juce::ValueTree& root);
    bool writeSampleData (juce::MemoryBlock& data) const;

    juce::String name;
    Sample sample;

    // The sample's coded bytes as they were read, written back unchanged while the sample is
    // (decoding and coding again is not exact to the bit, so a saved state would change with
    // every round trip); any change of the sample drops them.
    juce::MemoryBlock encodedSample;
    juce::Array<juce::Point<float>> envelopePoints;
    float startPoint = 0.0f, endPoint = 1.0f;
    bool reversed = false;
};
