/*
 * Turns the input into the reverb's wet sound one sample at a time while its controls glide. The
 * constructor allocates the rings and ends in reset, which puts the controls at their targets and
 * derives gains and delay lengths from them. processBlock steps the controls first, refreshes what
 * follows from them, and only then moves audio through pre-delay, loops, tanks and output mix.
 * skip advances controls and oscillators without touching audio memory; silence does the reverse.
 */
#include "plugin/effects/TarvoVerb.h"

#include "plugin/dsp/Crossfade.h"
#include "plugin/dsp/Rounding.h"

#include <algorithm>
#include <cmath>

namespace DSP
{
    namespace
    {
        // Ring sizes must be powers of two, because Line wraps its indices with length - 1 as a
        // bit mask.
        constexpr int tankLength = 4096;
        constexpr int stageLengths[7] = { 4096, 8192, 8192, 8192, 16384, 32768, 32768 };
        constexpr float stageCoefficients[7] = { -0.622f, -0.5980404f, -0.5740808f, -0.5501212f,
                                                 -0.5261617f, -0.023959562f, -0.5351f };

        // Delay-time ratios of the diffusers (c0 = 1 and the unused last entry 6.1689835 left out).
        constexpr float c1 = 1.2968438f, c2 = 1.6818037f, c3 = 2.1810367f,
                        c4 = 2.8284638f, c5 = 3.6680758f, c6 = 4.7569213f;

        constexpr float g0 = 0.44299397f;
        constexpr float g1 = 0.70838469f * 0.67f;
        constexpr float g2 = 0.81313282f * 0.67f;
        constexpr float g3 = 0.93336999f * 0.67f;

        /** Splits a delay length into whole samples, rounded to the nearest after taking half
            a sample off, and the remaining fraction. */
        inline void split (float length, int& whole, float& fraction) noexcept
        {
            // A length of 57.8 gives whole 57 and fraction 0.8. An exact 57 may come out as 56
            // with fraction 1 or as 57 with fraction 0; read returns the same sample for both.
            whole = roundToNearestInt (length - 0.5f);
            fraction = length - (float) whole;
        }
    }

    //==============================================================================
    void TarvoVerb::Line::allocate (int length)
    {
        buffer.reset (new float[(size_t) length]());
        mask = length - 1;
        position = 0;
    }

    void TarvoVerb::Line::clear() noexcept
    {
        std::fill (buffer.get(), buffer.get() + mask + 1, 0.0f);
        position = 0;
    }

    inline void TarvoVerb::Line::setDelay (float samples) noexcept
    {
        split (samples, whole, fraction);
    }

    // position is the slot written next, so whole = 1 finds the newest sample. With whole 57 and
    // fraction 0.33 the result is 0.67 of the sample 57 writes back plus 0.33 of the one 58 back.
    // The mask wraps negative indices too.
    inline float TarvoVerb::Line::read() const noexcept
    {
        return fraction * buffer[(size_t) ((position - whole - 1) & mask)]
             + (1.0f - fraction) * buffer[(size_t) ((position - whole) & mask)];
    }

    // The same coefficient feeds the input forward and the output back with opposite signs, which
    // passes all frequencies at equal level while the length holds still. The read comes first,
    // since v needs the delayed sample and the write needs v.
    inline float TarvoVerb::AllPass::process (float x) noexcept
    {
        const float r = line.read();
        const float v = r - coefficient * x;
        line.write (x + coefficient * v);
        return v;
    }

    inline float TarvoVerb::Oscillator::step() noexcept
    {
        // One cycle spans a phase of 2, from -1 to 1, hence the 2 in the constructor's increment:
        // 3.3075 Hz at 44100 Hz steps by 0.00015, about 13333 samples a cycle.
        phase += increment;

        if (phase > 1.0f)
            phase -= 2.0f;

        // A parabolic sine: +-depth / 4 seconds at its peaks.
        value = (1.0f - std::abs (phase)) * phase * depth;
        return value;
    }

    //==============================================================================
    TarvoVerb::TarvoVerb (float rate, int inputs, int outputs)
        : sampleRate (rate),
          numInputs (inputs),
          numOutputs (outputs),
          k (0.7f / (0.1f * rate)),
          filters { ShelvingFilter (rate, 300.0f, ShelvingFilter::lowShelf),
                    ShelvingFilter (rate, 14000.0f, ShelvingFilter::highShelf),
                    ShelvingFilter (rate, 6000.0f, ShelvingFilter::highShelf),
                    ShelvingFilter (rate, 3500.0f, ShelvingFilter::highShelf),
                    ShelvingFilter (rate, 1200.0f, ShelvingFilter::highShelf) }
    {
        // Room for 0.1 seconds, 4410 samples at 44100 Hz, above the 0.09 seconds that
        // PRE_DELAY_RANGE_seconds allows. At least one slot keeps the wrap in processBlock valid.
        preDelayLength = std::max (1, (int) std::lround (0.1 * (double) rate));
        preDelayBuffer.reset (new float[(size_t) preDelayLength]());

        for (auto& line : tank)
            line.allocate (tankLength);

        for (int s = 0; s < 7; ++s)
        {
            for (auto& stage : stages[s])
            {
                stage.line.allocate (stageLengths[s]);
                stage.coefficient = stageCoefficients[s];
            }
        }

        const float frequencies[3] = { 3.3075f, 0.882f, 4.1895f };
        // In seconds, and a quarter of each is the peak: 0.0009 moves the sixth stage by up to
        // 0.000225 seconds, about 10 samples at 44100 Hz.
        const float depths[3] = { 0.00009f, 0.00007f, 0.0009f };

        for (int i = 0; i < 3; ++i)
        {
            lfo[i].increment = 2.0f * frequencies[i] / rate;
            lfo[i].depth = depths[i];
        }

        reset();
    }

    TarvoVerb::~TarvoVerb() = default;

    void TarvoVerb::reset()
    {
        std::fill (preDelayBuffer.get(), preDelayBuffer.get() + preDelayLength, 0.0f);
        preDelayPosition = 0;
        preDelay.current = preDelay.target;
        preDelayWhole = (int) std::lround (preDelay.current);

        for (auto& line : tank)
            line.clear();

        for (auto& stage : stages)
            for (auto& side : stage)
                side.line.clear();

        // Snapped before the gains and delay lengths below are derived, as those read current and
        // not target.
        for (auto* control : { &width, &size, &feedback, &lowGain, &highGain, &mix })
            control->current = control->target;

        filters[0].setGain (lowGain.current);

        for (int i = 1; i < 5; ++i)
            filters[(size_t) i].setGain (highGain.current);

        for (auto& filter : filters)
            filter.reset();

        for (auto& oscillator : lfo)
            oscillator.phase = oscillator.value = 0.0f;

        updateTapGains();
        updateFixedDelayTimes();
    }

    void TarvoVerb::updateDiffDlyTimes() noexcept
    {
        updateFixedDelayTimes();
        updateModulatedDelayTimes();
    }

    void TarvoVerb::updateFixedDelayTimes() noexcept
    {
        const float S = size.current;
        // At full width W stretches a delay by 0.98 percent: 57.33 samples become about 57.89.
        // Some stages are stretched on one side only, so the loops differ in length; at width 0
        // they match.
        const float W = 1.0f + 0.009799957f * width.current;
        const float sr = sampleRate;

        tank[0].setDelay (S * sr);
        tank[1].setDelay (S * sr);

        stages[0][0].line.setDelay (W * S * sr);
        stages[0][1].line.setDelay (W * S * sr);

        stages[1][0].line.setDelay (c1 * S * sr);
        stages[1][1].line.setDelay (c1 * S * sr);

        stages[3][0].line.setDelay (W * c3 * S * sr);
        stages[3][1].line.setDelay (c3 * S * sr);

        stages[6][0].line.setDelay (c6 * S * sr);
        stages[6][1].line.setDelay (c6 * S * sr);
    }

    // Steps the three oscillators by one sample. Setting the lengths is a separate method so that
    // skip can step many times and set them once.
    void TarvoVerb::updateModulatedDelayTimes() noexcept
    {
        const float o0 = lfo[0].step();
        const float o1 = lfo[1].step();
        const float o2 = lfo[2].step();
        setModulatedDelayTimes (o0, o1, o2);
    }

    void TarvoVerb::setModulatedDelayTimes (float o0, float o1, float o2) noexcept
    {
        const float S = size.current;
        const float W = 1.0f + 0.009799957f * width.current;
        const float sr = sampleRate;

        stages[2][0].line.setDelay ((c2 * S + o0) * W * sr);
        stages[2][1].line.setDelay ((c2 * S + o0) * W * sr);

        stages[4][0].line.setDelay ((c4 * S + o1) * sr);
        stages[4][1].line.setDelay (W * (c4 * S + o1) * sr);

        stages[5][0].line.setDelay (W * (c5 * S + o2) * sr);
        stages[5][1].line.setDelay ((c5 * S + o2) * sr);
    }

    void TarvoVerb::skip (int numSamples) noexcept
    {
        if (numSamples < 1)
            return;

        // The controls and oscillators step as in processBlock; what follows from them (tap
        // gains, delay lengths, filter gains) depends on their last values only.
        for (int n = 0; n < numSamples; ++n)
        {
            width.step (k);
            size.step (k);

            for (auto& oscillator : lfo)
                oscillator.step();

            feedback.step (k);
            lowGain.step (k);
            highGain.step (k);
            mix.step (k);
            preDelay.step (k);
        }

        updateTapGains();
        updateFixedDelayTimes();
        // Uses the values the loop left behind; updateModulatedDelayTimes here would step the
        // oscillators once too often.
        setModulatedDelayTimes (lfo[0].value, lfo[1].value, lfo[2].value);
        filters[0].setGain (lowGain.current);

        for (int i = 1; i < 5; ++i)
            filters[(size_t) i].setGain (highGain.current);

        preDelayWhole = (int) std::lround (preDelay.current);
    }

    void TarvoVerb::silence() noexcept
    {
        std::fill (preDelayBuffer.get(), preDelayBuffer.get() + preDelayLength, 0.0f);

        for (auto& line : tank)
            std::fill (line.buffer.get(), line.buffer.get() + line.mask + 1, 0.0f);

        for (auto& stage : stages)
            for (auto& side : stage)
                std::fill (side.line.buffer.get(), side.line.buffer.get() + side.line.mask + 1, 0.0f);

        for (auto& filter : filters)
            filter.reset();
    }

    void TarvoVerb::updateTapGains() noexcept
    {
        // At width 0 both sides get equal gains, so the wet outputs differ only by what the loops
        // still hold. At width 1 the first pair is 0.695416 left and 0.596406 right.
        const float w = width.current;
        tapGain[0][0] = 0.577286f + 0.11813f * w;   tapGain[0][1] = 0.577286f + 0.01912f * w;
        tapGain[1][0] = 0.353553f + 0.03347f * w;   tapGain[1][1] = 0.353553f + 0.03946f * w;
        tapGain[2][0] = 0.204101f + 0.01752f * w;   tapGain[2][1] = 0.204101f + 0.00139f * w;
        tapGain[3][0] = 0.165395f + 0.01491f * w;   tapGain[3][1] = 0.165395f;
    }

    // Sends one side through the seven stages in loop order. Taps a1 to a6 are taken after the
    // high shelves, so damping colours the wet sound as well as the feedback; the returned value
    // is what the tank takes back.
    inline float TarvoVerb::runSide (int side, float input, float& a1, float& a3, float& a5, float& a6) noexcept
    {
        float s = filters[0].process (input, side);
        s = stages[0][side].process (s);
        a1 = filters[1].process (s, side);
        s = stages[1][side].process (a1);
        s = stages[2][side].process (s);
        a3 = filters[2].process (s, side);
        s = stages[3][side].process (a3);
        s = stages[4][side].process (s);
        a5 = filters[3].process (s, side);
        s = stages[5][side].process (a5);
        a6 = filters[4].process (s, side);
        return stages[6][side].process (a6);
    }

    void TarvoVerb::processBlock (float* const* channels, int numSamples) noexcept
    {
        if (numSamples < 1 || numInputs < 1 || numOutputs < 1)
            return;

        float* in0 = channels[0];
        float* in1 = numInputs > 1 ? channels[1] : nullptr;
        float* out1 = numOutputs > 1 ? channels[1] : nullptr;

        for (int n = 0; n < numSamples; ++n)
        {
            const bool widthMoved = width.stepMoved (k);

            if (widthMoved)
                updateTapGains();

            // size has to stand left of the ||: swapped, a moving width would short-circuit the
            // test and hold size still.
            if (size.stepMoved (k) || widthMoved)
                updateFixedDelayTimes();

            updateModulatedDelayTimes();

            const float fb = feedback.step (k);

            if (lowGain.stepMoved (k))
                filters[0].setGain (lowGain.current);

            if (highGain.stepMoved (k))
                for (int i = 1; i < 5; ++i)
                    filters[(size_t) i].setGain (highGain.current);

            const float m = mix.step (k);

            if (preDelay.stepMoved (k))
                preDelayWhole = (int) std::lround (preDelay.current);

            const float dry0 = in0[n];
            const float dry1 = in1 != nullptr ? in1[n] : 0.0f;
            const float x = in1 != nullptr ? dry0 + dry1 : dry0;

            // Written before it is read, so a pre-delay of 0 passes x straight through. At
            // position 100 with a delay of 3969 and a length of 4410, index -3869 wraps to 541.
            preDelayBuffer[(size_t) preDelayPosition] = x;
            int readPosition = preDelayPosition - preDelayWhole;

            if (readPosition < 0)
                readPosition += preDelayLength;

            const float p = preDelayBuffer[(size_t) juce::jlimit (0, preDelayLength - 1, readPosition)];

            if (++preDelayPosition >= preDelayLength)
                preDelayPosition = 0;

            // The tanks are read here and written after runSide, so the way round a loop is the
            // tank's delay plus its seven stages.
            const float tL = fb * tank[0].read() + p;
            const float tR = fb * tank[1].read() + p;

            float a1L, a3L, a5L, a6L, a1R, a3R, a5R, a6R;
            const float a7L = runSide (0, tL, a1L, a3L, a5L, a6L);
            const float a7R = runSide (1, tR, a1R, a3R, a5R, a6R);

            // The two loops never cross: each tank takes back its own side.
            tank[0].write (a7L);
            tank[1].write (a7R);

            const float wetL = 0.3f * g0 * a1L + g1 * tapGain[0][0] * a3L + g2 * tapGain[1][0] * a5L
                             + g3 * tapGain[2][0] * a6L + tapGain[3][0] * a7L;
            const float wetR = 0.3f * g0 * a1R + g1 * tapGain[0][1] * a3R + g2 * tapGain[1][1] * a5R
                             + g3 * tapGain[2][1] * a6R + tapGain[3][1] * a7R;

            const auto [wetGain, dryGain] = crossfadeGains (m);

            in0[n] = wetGain * wetL + dryGain * dry0;

            // With one input and two outputs, what channel 1 already holds serves as its dry
            // signal. With two inputs and one output, channel 1 is left as it came.
            if (out1 != nullptr)
                out1[n] = wetGain * wetR + dryGain * (in1 != nullptr ? dry1 : out1[n]);
        }
    }
}
