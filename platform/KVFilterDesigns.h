#pragma once

/*
    Our biquad filter designs, in the place of the DSPFilters kit the effects were drawn for:
    Butterworth low pass, high pass and band stop (bilinear transform with the band edges
    pre-warped, so a cut-off lies exactly at the asked frequency) and the RBJ cookbook's low
    shelf, high shelf and band shelf (peaking) sections.

    A design is a cascade of second-order sections; a channel runs through it in direct form II
    with a state in double precision. SmoothedFilterDesign glides a design from one setting to
    the next over a number of samples, as the kit's smoothed designs do, and nothing in it
    allocates once it exists.

    Parameters are kept in the kit's order, so callers can address them by the kit's indices:
      [0] sample rate (Hz), then per kind
      Butterworth high/low pass:  [1] order (1..4), [2] cut-off (Hz)
      Butterworth band stop:      [1] order (1..4), [2] centre (Hz), [3] width (Hz)
      RBJ low/high shelf:         [1] corner (Hz), [2] gain (dB), [3] shelf slope
      RBJ band shelf:             [1] centre (Hz), [2] gain (dB), [3] band width (octaves)
    Frequencies are kept inside (0, Nyquist) when a design is made.
*/

#include <array>
#include <complex>

namespace Dsp
{
    enum class Kind
    {
        butterworthLowPass,
        butterworthHighPass,
        butterworthBandStop,
        rbjLowShelf,
        rbjHighShelf,
        rbjBandShelf
    };

    constexpr int maxParameters = 4;
    constexpr int maxOrder = 4;
    constexpr int maxStages = 4;       // a band stop of order 4

    using Params = std::array<double, maxParameters>;

    /** One second-order section, normalised so that a0 is 1. */
    struct Biquad
    {
        double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;

        /** The complex response at a frequency given as a fraction of the sample rate. */
        std::complex<double> response (double normalisedFrequency) const;
    };

    /** A chain of sections. */
    struct Cascade
    {
        Biquad stages[maxStages];
        int numStages = 0;

        std::complex<double> response (double normalisedFrequency) const;
    };

    /** The state of one channel through a cascade, direct form II. */
    struct DirectFormII
    {
        double w1[maxStages] = {};
        double w2[maxStages] = {};

        void reset() noexcept;

        void process (float* samples, int numSamples, const Cascade& cascade) noexcept;
    };

    /** The cascade of a kind of filter for its parameters. */
    Cascade design (Kind kind, const Params& params);

    /** The parameters a kind takes (its sample rate included). */
    int getNumParams (Kind kind);

    //==============================================================================
    /**
        A design for up to two channels whose parameter changes glide linearly over a fixed
        number of samples (the coefficients follow every 16 samples). The audio thread owns
        it: setup, setParams, reset and process are not meant to run concurrently.
    */
    class SmoothedFilterDesign
    {
    public:
        static constexpr int maxChannels = 2;

        SmoothedFilterDesign (Kind kind, int transitionSamples);

        /** Takes a setting at once, without gliding (a new sample rate, a first setting). */
        void setup (const Params& params);

        /** Glides from the current setting to this one over the transition. */
        void setParams (const Params& params);

        /** The setting the design is at or gliding to. */
        const Params& getParams() const noexcept     { return target; }

        Kind getKind() const noexcept                { return kind; }

        /** Clears every channel's state. */
        void reset() noexcept;

        /** Filters up to maxChannels channels in place. */
        void process (int numSamples, float* const* channels, int numChannels) noexcept;

        /** The response of the setting it glides to. */
        std::complex<double> response (double normalisedFrequency) const;

    private:
        const Kind kind;
        const int transitionSamples;
        Params current {}, target {};
        int remainingSamples = 0;
        Cascade cascade, targetCascade;
        DirectFormII state[maxChannels];
    };
}
