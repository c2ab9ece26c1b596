#pragma once

/*
    The ZTX time-stretch and pitch-shift calls, over Rubber Band in real-time mode.

    A Ztx instance pulls its input through a callback and hands out stretched, pitch-shifted
    output in any block size the caller asks for. The sampler's voices use it to play a sample
    at another pitch while keeping its length ("preserveSampleLength").

    The output stream is aligned with the input: each (re)start feeds the stretcher its
    preferred lead-in of silence and drops its start delay, so the first output frame is the
    first input frame and the reported latency is constant (0). Processing allocates nothing
    once the instance exists, whatever the factors do; property changes are taken at the next
    ZtxProcess. Rubber Band does the time-stretch (by time x pitch, within 1/4..4); the layer
    reads its output at the pitch factor.

    Properties (values in extended precision, as the kit passes them):
      ZtxPropertyPitchFactor (100)  ratio of output to input frequency;
      ZtxPropertyTimeFactor  (101)  ratio of output to input length.
*/

namespace Ztx
{
    /** The input callback: writes up to numFrames frames into each channel and answers how
        many it wrote; fewer than asked means the source has ended. */
    using ReadCallback = long (*) (float** channels, long numFrames, void* userData);

    enum Property
    {
        ZtxPropertyPitchFactor = 100,
        ZtxPropertyTimeFactor = 101
    };

    /** The quality the caller asks for (the kit's option constants): up to 301 the faster
        engine, above it the finer (costlier) one. */
    enum Quality
    {
        ZtxQualityPreview = 300,
        ZtxQualityGood = 301,
        ZtxQualityBetter = 302,
        ZtxQualityBest = 303
    };

    /** The largest pitch or time factor an instance takes; larger values are limited. */
    constexpr double maxFactor = 16.0;

    /** ZtxCreate's lambda, as the sampler passes it. The kit's call form has the argument;
        this layer takes it and ignores it. */
    constexpr long ZtxLambdaDefault = 201;

    /** The channel counts ZtxCreate accepts, and the sampler's: left and right. */
    constexpr long ZtxMinChannels = 1;
    constexpr long ZtxMaxChannels = 8;
    constexpr long ZtxStereoChannels = 2;

    /** The sample rates ZtxCreate accepts, in Hz. */
    constexpr float ZtxMinSampleRate = 1000.0f;
    constexpr float ZtxMaxSampleRate = 768000.0f;

    /** ZtxReset's clear argument: forget all buffered input and output, so that the next
        output starts from silence as after creation. This layer resets that way whatever the
        argument. */
    constexpr long ZtxResetClear = 1;
}

/** A new instance, or null when the arguments are unusable (no callback, a channel count
    outside ZtxMinChannels..ZtxMaxChannels (1..8), a sample rate outside
    ZtxMinSampleRate..ZtxMaxSampleRate (1000..768000)). lambda is accepted for the kit's call
    form and does not change anything. */
void* ZtxCreate (long lambda, long quality, long numChannels, Ztx::ReadCallback readCallback,
                 void* userData, float sampleRate);

/** Sets a property; answers 0 when it was taken, -1 for an unknown property or instance.
    Factors are limited to 1/maxFactor .. maxFactor; a value that is not a finite positive
    number is refused. */
long ZtxSetProperty (long property, void* instance, long double value);

/** The property's current value; 0 for an unknown property or instance. */
long double ZtxGetProperty (long property, void* instance);

/** Writes up to numFrames frames into each channel of output and answers how many; fewer than
    asked only once the source has ended and everything it gave has come out. */
long ZtxProcess (float** output, long numFrames, void* instance);

/** Forgets all buffered input and output and starts anew: the next output starts from
    silence as after creation. The sampler passes Ztx::ZtxResetClear. */
void ZtxReset (long clear, void* instance);

/** Destroys the instance; null is ignored. */
void ZtxDestroy (void* instance);
