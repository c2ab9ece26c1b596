#pragma once

// Hands an audio file to aubio's detectors in hops of 256 frames at the file's own sample rate,
// for the onset, note and pitch detectors; and gives an in-memory buffer the same treatment by
// writing it to a temporary 16-bit WAV file first. The file is decoded through the program's
// audio door (it may come from anywhere), never by aubio's own decoders.

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include "plugin/virorov/analysis/AubioLibrary.h"

#include <functional>
#include <memory>

/** An aubio object, owned, deleted by the library's del_ function of its kind. */
template <typename Object>
using AubioObject = std::unique_ptr<Object, void (*) (Object*)>;

/** The values a detector hands back for each hop. */
using AubioVector = AubioObject<fvec_t>;

/** A vector of the given length made by the library. */
AubioVector makeAubioVector (const AubioLibrary& aubio, uint_t length);

class AubioFileReader
{
public:
    static constexpr uint_t hopSize = 256;

    /** Decodes the file (at most 2^28 values, as a sample); when it is missing or the audio
        door refuses it, the reader is not open and "Failed opening: ", the path and the reason
        have gone to standard output. */
    explicit AubioFileReader (const juce::File& file);
    ~AubioFileReader();

    bool isOpen() const noexcept            { return audio.getNumChannels() > 0 && sampleRate > 0; }
    uint_t getSampleRate() const noexcept   { return sampleRate; }

    /** A detector for the file's sample rate, made by create (which is given the rate) and
        deleted by destroy, or null when the file is not open or create gives none. */
    template <typename Object, typename Create>
    AubioObject<Object> createDetector (Create&& create, void (*destroy) (Object*)) const
    {
        return AubioObject<Object> (isOpen() ? create (sampleRate) : nullptr, destroy);
    }

    /** Hands every block to analyse, up to and including the first one shorter than a hop. */
    void forEachHop (const std::function<void (const fvec_t& block)>& analyse);

    /** Writes the buffer to a temporary WAV file (16 bits, labelled with sampleRate) and runs
        analyse on it; false when no WAV writer could be made. The file is deleted after. */
    static bool analyseBuffer (const juce::AudioBuffer<float>& buffer, double sampleRate,
                               const std::function<bool (const juce::File&)>& analyse);

private:
    juce::AudioBuffer<float> audio;
    uint_t sampleRate = 0;

    JUCE_DECLARE_NON_COPYABLE (AubioFileReader)
};
