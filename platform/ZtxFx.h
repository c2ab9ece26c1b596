#pragma once

/*
    The ZTX kit's effect calls (ZtxFx*): a pitch shifter that processes blocks in place at a
    given pitch factor, with a fixed latency that depends on the sample rate only.

    Built on the streaming Ztx instance (Ztx.h) with Rubber Band's finer engine, which keeps the
    level of steady tones that the faster one loses when it lowers them: the effect feeds its
    input into a queue that starts with ZtxFxLatencyFrames of silence and lets the stream pull
    from it, so the output is the pitch-shifted input delayed by exactly that latency. Blocks of
    any size are taken; nothing is allocated once the effect exists.
*/

namespace Ztx
{
    /** ZtxFxCreate's effect kind: the pitch shifter, the only one there is. */
    constexpr long ZtxFxPitchShifter = 303;
}

/** A new effect of the kind for the channel count (1..8) and the sample rate
    (1000..768000 Hz), or null when those are unusable or the kind is unknown. */
void* ZtxFxCreate (long kind, long numChannels, float sampleRate);

/** The latency in frames of an effect at the sample rate; 0 for an unusable rate. */
long ZtxFxLatencyFrames (float sampleRate);

/** Processes numFrames frames of every channel of input into output (the two may be the same
    buffers) with the time factor (only 1 is supported; other values are taken as 1) and the
    pitch factor (output over input frequency, kept within 0.45..2.25, a little over an
    octave either way; a value that is not a finite
    positive number keeps the previous one). Answers the frames written: numFrames, or 0 for a
    null effect or unusable arguments. */
long ZtxFxProcessFloat (const float* const* input, float* const* output, long numFrames, void* effect,
                        long double timeFactor, long double pitchFactor);

/** Destroys the effect; null is ignored. */
void ZtxFxDestroy (void* effect);
