/*
 * Mixes a buffer down to mono and passes it on in fixed-size hops. One block of memory serves
 * every hop, so the callback must use or copy the values before it returns.
 */
#include "plugin/virorov/analysis/AubioBufferReader.h"

#include <vector>

void AubioBufferReader::forEachHop (const juce::AudioBuffer<float>& buffer,
                                    const std::function<void (const fvec_t&)>& analyse)
{
    const int channels = buffer.getNumChannels();

    if (channels <= 0)
        return;

    // aubio's vector is a length and a pointer; the values live here.
    std::vector<smpl_t> values (hopSize);
    fvec_t hop { hopSize, values.data() };
    auto* block = &hop;

    const int frames = buffer.getNumSamples();
    const float scale = 1.0f / (float) channels;
    int start = 0;
    int read = 0;

    do
    {
        // A short read is still handed out and then ends the loop: 600 frames give 256, 256 and
        // 88, while 512 give 256, 256 and 0.
        read = juce::jmin ((int) hopSize, frames - start);

        for (int i = 0; i < (int) hopSize; ++i)
        {
            float sum = 0.0f;

            if (i < read)
                for (int c = 0; c < channels; ++c)
                    sum += buffer.getSample (c, start + i);

            block->data[i] = sum * scale;
        }

        analyse (*block);
        start += read;
    }
    while (read == (int) hopSize);
}
