#pragma once

// Hands audio already in memory to aubio in hops of 256 frames, mixed down to one channel the
// way aubio's file sources mix a file's channels (their mean), so a detector can analyse a
// sample without decoding its file a second time.

#include "plugin/virorov/analysis/AubioFileReader.h"

class AubioBufferReader
{
public:
    static constexpr uint_t hopSize = AubioFileReader::hopSize;

    /** Hands every hop of the buffer's mix to analyse, up to and including the first one
        shorter than a hop (which may be empty); the missing end of that one is silence, as
        a file source gives it. Nothing happens for a buffer without channels. */
    static void forEachHop (const juce::AudioBuffer<float>& buffer,
                            const std::function<void (const fvec_t& block)>& analyse);
};
