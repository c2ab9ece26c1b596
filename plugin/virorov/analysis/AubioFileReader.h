#pragma once

// Hands an audio file to aubio's detectors in hops of 256 frames at the file's own sample rate,
// for the onset, note and pitch detectors; and gives an in-memory buffer the same treatment by
// writing it to a temporary 16-bit WAV file first. The file is decoded through the program's
// audio door (it may come from anywhere), never by aubio's own decoders.

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <aubio/aubio.h>

#include <functional>
#include <memory>

/** Deletes an aubio object with the del_ function of its kind. */
template <typename Object, void (*destroy) (Object*)>
struct AubioDeleter
{
    void operator() (Object* object) const noexcept    { destroy (object); }
};

/** An aubio object, owned. */
template <typename Object, void (*destroy) (Object*)>
using AubioObject = std::unique_ptr<Object, AubioDeleter<Object, destroy>>;

/** The values a detector hands back for each hop. */
using AubioVector = AubioObject<fvec_t, del_fvec>;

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

    /** A detector for the file's sample rate, made by create (which is given the rate), or
        null when the file is not open or create gives none. */
    template <typename Object, void (*destroy) (Object*), typename Create>
    AubioObject<Object, destroy> createDetector (Create&& create) const
    {
        return AubioObject<Object, destroy> (isOpen() ? create (sampleRate) : nullptr);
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
