/*
 * Converts an impulse response channel by channel, feeding the converter pieces of up to 8192
 * frames until the expected output length is reached or nothing more comes. A failure or a stop
 * inside the channel loop returns false and leaves destination incomplete.
 */
#include "plugin/effects/convolution/Resampler.h"

#include <samplerate.h>

#include <cmath>
#include <memory>

bool Resampler::resample (juce::AudioBuffer<float>& destination, const juce::AudioBuffer<float>& source,
                          unsigned long sourceRate, unsigned long targetRate)
{
    if (sourceRate == targetRate)
    {
        destination.makeCopyOf (source);
        return true;
    }

    if (sourceRate == 0 || targetRate == 0)
        return false;

    const double ratio = (double) targetRate / (double) sourceRate;

    if (! src_is_valid_ratio (ratio))
        return false;

    const int numChannels = source.getNumChannels(), inLength = source.getNumSamples();
    // The converter is flushed at the end, so the whole response comes out: ratio x length.
    const int outLength = (int) std::ceil (inLength * ratio);
    destination.setSize (numChannels, outLength);
    // Cleared so that a channel whose converter yields fewer samples than outLength ends in zeros.
    destination.clear();

    constexpr int piece = 8192;

    for (int c = 0; c < numChannels; ++c)
    {
        if (shouldStop())
            return false;

        int error = 0;
        // A new converter per channel, so no filter history passes from one to the next.
        std::unique_ptr<SRC_STATE, SRC_STATE* (*) (SRC_STATE*)> converter (src_new (SRC_SINC_BEST_QUALITY, 1, &error),
                                                                           src_delete);
        if (converter == nullptr)
            return false;

        const float* in = source.getReadPointer (c);
        float* out = destination.getWritePointer (c);
        long read = 0, written = 0;

        while (written < outLength)
        {
            SRC_DATA data {};
            data.data_in = in + read;
            data.input_frames = std::min<long> (piece, inLength - read);
            data.data_out = out + written;
            data.output_frames = outLength - written;
            // Stays 1 once the input has run out, so later rounds with 0 input frames draw out
            // what the filter still holds; the break below ends the loop when a round neither
            // reads nor writes.
            data.end_of_input = read + data.input_frames >= inLength ? 1 : 0;
            data.src_ratio = ratio;

            if (src_process (converter.get(), &data) != 0)
                return false;

            read += data.input_frames_used;
            written += data.output_frames_gen;

            if (data.end_of_input && data.output_frames_gen == 0 && data.input_frames_used == 0)
                break;
        }
    }

    return true;
}
