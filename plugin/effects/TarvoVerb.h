#pragma once

#include "plugin/effects/ShelvingFilter.h"

#include <juce_core/juce_core.h>

#include <array>
#include <memory>

namespace DSP
{
    /**
        The algorithmic reverb: the input summed to mono and pre-delayed feeds two feedback
        loops, one per output side, each a chain of seven modulated all-pass diffusers with
        shelving filters between them; five taps along each chain make the wet signal, which
        is crossfaded with the dry input.

        Every buffer is allocated at construction (power-of-two rings addressed by masks);
        processing allocates nothing. The controls glide to their targets with a time constant
        of about a seventh of a second; the delay lengths, tap gains and filter coefficients
        follow them every sample while they move, and stay as they are once they have settled.
    */
    class TarvoVerb
    {
    public:
        static constexpr juce::Range<float> PRE_DELAY_RANGE_seconds { 0.0f, 0.09f };
        static constexpr juce::Range<float> SIZE_RANGE              { 0.0013f, 0.037f };
        static constexpr juce::Range<float> WIDTH_RANGE             { 0.0f, 1.0f };
        static constexpr juce::Range<float> FEEDBACK_RANGE          { 0.0f, 0.89f };
        static constexpr juce::Range<float> LO_DAMP_GAIN_RANGE_dB   { -10.0f, 0.0f };
        static constexpr juce::Range<float> HI_DAMP_GAIN_RANGE_dB   { -10.0f, 0.0f };
        static constexpr juce::Range<float> MIX_RANGE               { 0.0f, 1.0f };

        /** The base that turns the damping decibels into a linear factor. */
        static constexpr float dBBase = 1.122018f;

        TarvoVerb (float sampleRate, int numInputChannels, int numOutputChannels);
        ~TarvoVerb();

        /** Silences every line and filter and puts every control at its target. */
        void reset();

        void setWidth (float w) noexcept                { width.target = w; }
        void setSize_seconds (float s) noexcept         { size.target = s; }
        void setFeedback (float fb) noexcept            { feedback.target = fb; }
        void setLowShelfGain (float A) noexcept         { lowGain.target = A; }
        void setHighShelfGain (float A) noexcept        { highGain.target = A; }
        void setMix (float m) noexcept                  { mix.target = m; }
        void setPreDelay_samples (float d) noexcept     { preDelay.target = d; }

        /** Moves the controls and the modulation numSamples on as processBlock would, without
            running the audio (for a reverb nobody listens to). */
        void skip (int numSamples) noexcept;

        /** Silences every line and filter, leaving the controls and the modulation as they
            are: where a long stretch of silent input leaves the reverb's memories. */
        void silence() noexcept;

        /** Processes in place: channel 0 (and 1 with two inputs) feed the reverb, channel 0
            (and 1 with two outputs) receive the result. */
        void processBlock (float* const* channels, int numSamples) noexcept;

        /** Advances the oscillators and recomputes every delay length. */
        void updateDiffDlyTimes() noexcept;

        float getSampleRate() const noexcept            { return sampleRate; }
        int getNumInputChannels() const noexcept        { return numInputs; }
        int getNumOutputChannels() const noexcept       { return numOutputs; }
        float getCurrentMix() const noexcept            { return mix.current; }
        float getCurrentSize() const noexcept           { return size.current; }

    private:
        struct Smoothed
        {
            float target, current;
            float step (float k) noexcept { return current += (target - current) * k; }

            /** One step; answers whether the value moved (a settled control stops moving). */
            bool stepMoved (float k) noexcept
            {
                const auto before = current;
                step (k);
                return current != before;
            }
        };

        /** A power-of-two ring with a fractional read. */
        struct Line
        {
            void allocate (int length);
            void clear() noexcept;
            [[gnu::always_inline]] void setDelay (float samples) noexcept;
            [[gnu::always_inline]] float read() const noexcept;
            void write (float x) noexcept { buffer[(size_t) position] = x; position = (position + 1) & mask; }

            std::unique_ptr<float[]> buffer;
            int mask = 0, position = 0;
            int whole = 0;
            float fraction = 0.0f;
        };

        struct AllPass
        {
            [[gnu::always_inline]] float process (float x) noexcept;

            Line line;
            float coefficient = 0.0f;
        };

        struct Oscillator
        {
            [[gnu::always_inline]] float step() noexcept;

            float phase = 0.0f, value = 0.0f, increment = 0.0f, depth = 0.0f;
        };

        // The lines whose length follows the oscillators change every sample; the others and
        // the tap gains only while size or width glide.
        void updateModulatedDelayTimes() noexcept;
        void setModulatedDelayTimes (float o0, float o1, float o2) noexcept;
        void updateFixedDelayTimes() noexcept;
        void updateTapGains() noexcept;

        [[gnu::always_inline]] float runSide (int side, float input, float& a1, float& a3, float& a5, float& a6) noexcept;

        float sampleRate;
        int numInputs, numOutputs;
        float k;

        Smoothed width { 1.0f, 1.0f }, size { 0.0013f, 0.0013f }, feedback { 0.0f, 0.0f };
        Smoothed lowGain { 1.0f, 1.0f }, highGain { 1.0f, 1.0f }, mix { 1.0f, 1.0f };
        Smoothed preDelay { 0.0f, 0.0f };

        std::unique_ptr<float[]> preDelayBuffer;
        int preDelayLength = 1, preDelayPosition = 0;
        int preDelayWhole = 0;              // the pre-delay in whole samples, rounded

        Line tank[2];
        AllPass stages[7][2];
        std::array<ShelvingFilter, 5> filters;
        Oscillator lfo[3];

        // Width-dependent tap gains, [tap][side] for the taps after stages 3, 5, 6 and 7.
        float tapGain[4][2] = {};

        JUCE_DECLARE_NON_COPYABLE (TarvoVerb)
    };
}
