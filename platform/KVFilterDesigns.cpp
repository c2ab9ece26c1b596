/*
 * Turns filter settings into cascades of second-order sections and runs sound through them. The
 * Butterworth kinds place analogue poles at pre-warped frequencies and map each section with the
 * bilinear transform, while the shelves and the peak compute one digital section directly.
 * SmoothedFilterDesign holds the setting in use and its target, redesigns the cascade as it glides
 * between them, and passes each channel to a DirectFormII that keeps the delays from block to
 * block. Its constructor designs nothing, so setup comes before process.
 */
#include "platform/KVFilterDesigns.h"

#include <algorithm>
#include <cmath>

namespace
{
    using Complex = std::complex<double>;

    constexpr double pi = 3.14159265358979323846;

    // Frequencies are kept this far inside 0 and Nyquist, as fractions of the sample rate.
    constexpr double lowestFraction = 1.0e-5;
    // Short of 0.5 because the tangent in prewarp grows without bound there; at 0.4999 it is about
    // 3183.
    constexpr double highestFraction = 0.4999;

    // Coefficients follow a gliding setting in steps of this many samples.
    constexpr int glideStep = 16;

    double sampleRateOf (const Dsp::Params& p)
    {
        // A rate that is zero, negative, infinite or not a number falls back to 44100, so later
        // divisions by it stay finite.
        return p[0] > 0.0 && std::isfinite (p[0]) ? p[0] : 44100.0;
    }

    /** A frequency as a fraction of the sample rate, kept inside (0, Nyquist). */
    double fractionOf (double hz, double sampleRate)
    {
        const double f = std::isfinite (hz) ? hz / sampleRate : highestFraction;
        return std::clamp (f, lowestFraction, highestFraction);
    }

    /** The analogue frequency that the bilinear transform maps onto a digital one. */
    double prewarp (double fraction)
    {
        // The usual factor of twice the sample rate is left out here and in bilinear alike; the
        // two must agree. A quarter of the sample rate gives tan(pi/4) = 1.
        return std::tan (pi * fraction);
    }

    int orderOf (double value)
    {
        // A gliding order is rounded at each step: 2.4 designs order 2 and 2.6 order 3.
        return std::clamp ((int) std::lround (std::isfinite (value) ? value : 1.0), 1, Dsp::maxOrder);
    }

    /** The digital section of an analogue one (b2 s^2 + b1 s + b0) / (a2 s^2 + a1 s + a0),
        by s = (1 - 1/z) / (1 + 1/z). */
    Dsp::Biquad bilinear (double b2, double b1, double b0, double a2, double a1, double a0)
    {
        // Dividing by d0 makes the digital a0 equal to 1, which is why Biquad does not store it. A
        // second-order low pass at a quarter of the sample rate has a1 = 1.4142 and the rest of
        // the denominator 1, so d0 = 3.4142, b0 = b2 = 0.2929, b1 = 0.5858, a1 = 0 and a2 =
        // 0.1716; numerator and denominator both sum to 1.1716, a gain of 1 at 0 Hz.
        const double d0 = a2 + a1 + a0;
        Dsp::Biquad q;
        q.b0 = (b2 + b1 + b0) / d0;
        q.b1 = 2.0 * (b0 - b2) / d0;
        q.b2 = (b2 - b1 + b0) / d0;
        q.a1 = 2.0 * (a0 - a2) / d0;
        q.a2 = (a2 - a1 + a0) / d0;
        return q;
    }

    /** The same for a first-order section (b1 s + b0) / (a1 s + a0). */
    Dsp::Biquad bilinearFirstOrder (double b1, double b0, double a1, double a0)
    {
        // b2 and a2 are not set, so the section is first order only as long as Biquad starts them
        // at zero.
        const double d0 = a1 + a0;
        Dsp::Biquad q;
        q.b0 = (b1 + b0) / d0;
        q.b1 = (b0 - b1) / d0;
        q.a1 = (a0 - a1) / d0;
        return q;
    }

    /** Pole k of the normalised Butterworth low pass of the order (upper half first). */
    Complex butterworthPole (int k, int order)
    {
        // For k below order / 2 the angle lies between 90 and 180 degrees, so the real part is
        // negative and the filter stable. Order 3 puts pole 0 at 120 degrees (real part -0.5); its
        // real pole at 180 degrees is added by the callers.
        return std::polar (1.0, pi * (2.0 * k + order + 1.0) / (2.0 * order));
    }

    Dsp::Cascade lowOrHighPass (const Dsp::Params& p, bool highPass)
    {
        const double rate = sampleRateOf (p);
        const int order = orderOf (p[1]);
        const double wc = prewarp (fractionOf (p[2], rate));
        Dsp::Cascade c;

        // Conjugate pole pairs give one section each; an odd order leaves the real pole -1.
        for (int k = 0; k < order / 2; ++k)
        {
            const double twiceRe = 2.0 * butterworthPole (k, order).real();

            // Both kinds share the denominator. The numerator s^2 gives the high pass a gain of 1
            // at Nyquist, and wc^2 gives the low pass a gain of 1 at 0 Hz.
            c.stages[c.numStages++] = highPass ? bilinear (1.0, 0.0, 0.0, 1.0, -twiceRe * wc, wc * wc)
                                               : bilinear (0.0, 0.0, wc * wc, 1.0, -twiceRe * wc, wc * wc);
        }

        if (order % 2 != 0)
            c.stages[c.numStages++] = highPass ? bilinearFirstOrder (1.0, 0.0, 1.0, wc)
                                               : bilinearFirstOrder (0.0, wc, 1.0, wc);

        return c;
    }

    /** The low-pass prototype moved to a band stop between the pre-warped edges: each
        prototype pole p becomes the two roots of s^2 - (B/p) s + w0^2, and every section
        gets the zeros +-j w0. */
    Dsp::Cascade bandStop (const Dsp::Params& p)
    {
        const double rate = sampleRateOf (p);
        const int order = orderOf (p[1]);
        const double centre = std::isfinite (p[2]) ? p[2] : 1000.0;
        const double width = std::isfinite (p[3]) ? std::abs (p[3]) : 100.0;

        const double low = fractionOf (centre - 0.5 * width, rate);
        // Keeps the upper edge just above the lower one when the width is zero. With both at
        // highestFraction they coincide, and the floor on bandwidth below keeps it positive.
        const double high = std::max (fractionOf (centre + 0.5 * width, rate), std::min (highestFraction, low * 1.0001));
        const double w1 = prewarp (low), w2 = prewarp (high);
        // The notch lies at the geometric mean of the warped edges, not at the centre given: 1000
        // Hz with a width of 1000 at 44100 has edges at 500 and 1500 and its notch near 867 Hz.
        const double w0squared = w1 * w2;
        const double bandwidth = std::max (w2 - w1, 1.0e-12);

        Dsp::Cascade c;
        const auto addSection = [&] (double twiceRe, double magnitudeSquared)
        {
            c.stages[c.numStages++] = bilinear (1.0, 0.0, w0squared, 1.0, -twiceRe, magnitudeSquared);
        };

        for (int k = 0; k < order / 2; ++k)
        {
            const Complex bOverP = bandwidth / butterworthPole (k, order);
            const Complex root = std::sqrt (bOverP * bOverP - 4.0 * w0squared);

            // Each root is paired with its conjugate, which comes from the conjugate prototype
            // pole, so the coefficients are real. A pole pair thus gives two sections, and a band
            // stop of order n uses n stages where a low pass uses half as many, rounded up.
            for (const Complex r : { 0.5 * (bOverP + root), 0.5 * (bOverP - root) })
                addSection (2.0 * r.real(), std::norm (r));
        }

        if (order % 2 != 0)
            addSection (-bandwidth, w0squared);       // the real pole -1: s^2 + B s + w0^2

        return c;
    }

    /** The cookbook's shelves: gain in dB at the far side of the corner, slope 1 the
        steepest without overshoot. */
    Dsp::Cascade shelf (const Dsp::Params& p, bool high)
    {
        const double rate = sampleRateOf (p);
        const double w0 = 2.0 * pi * fractionOf (p[1], rate);
        // Dividing by 40 makes a the square root of the linear gain, as the formulas expect: 6 dB
        // gives a = 1.4125, and the shelf reaches a * a = 1.995.
        const double a = std::pow (10.0, (std::isfinite (p[2]) ? p[2] : 0.0) / 40.0);
        const double slope = std::isfinite (p[3]) && p[3] > 0.0 ? p[3] : 1.0;
        const double cosW = std::cos (w0);
        // Steep slopes can turn the sum negative, and the floor keeps the square root real: 12 dB
        // with slope 10 gives about -0.25.
        const double alpha = std::sin (w0) / 2.0 * std::sqrt (std::max (0.0, (a + 1.0 / a) * (1.0 / slope - 1.0) + 2.0));
        const double twoRootAAlpha = 2.0 * std::sqrt (a) * alpha;
        const double sign = high ? -1.0 : 1.0;     // the high shelf mirrors the cosine terms

        const double b0 = a * ((a + 1.0) - sign * (a - 1.0) * cosW + twoRootAAlpha);
        const double b1 = sign * 2.0 * a * ((a - 1.0) - sign * (a + 1.0) * cosW);
        const double b2 = a * ((a + 1.0) - sign * (a - 1.0) * cosW - twoRootAAlpha);
        const double a0 = (a + 1.0) + sign * (a - 1.0) * cosW + twoRootAAlpha;
        const double a1 = -sign * 2.0 * ((a - 1.0) + sign * (a + 1.0) * cosW);
        const double a2 = (a + 1.0) + sign * (a - 1.0) * cosW - twoRootAAlpha;

        Dsp::Cascade c;
        c.stages[0] = { b0 / a0, b1 / a0, b2 / a0, a1 / a0, a2 / a0 };
        c.numStages = 1;
        return c;
    }

    /** The cookbook's peaking section with its band width in octaves. */
    Dsp::Cascade bandShelf (const Dsp::Params& p)
    {
        const double rate = sampleRateOf (p);
        const double w0 = 2.0 * pi * fractionOf (p[1], rate);
        const double a = std::pow (10.0, (std::isfinite (p[2]) ? p[2] : 0.0) / 40.0);
        const double octaves = std::isfinite (p[3]) && p[3] > 0.0 ? p[3] : 1.0;
        const double sinW = std::sin (w0);
        // The factor w0 / sinW makes up for the bilinear transform narrowing the band towards
        // Nyquist. The limits in fractionOf keep sinW above zero.
        const double alpha = sinW * std::sinh (std::log (2.0) / 2.0 * octaves * w0 / sinW);
        const double a0 = 1.0 + alpha / a;

        Dsp::Cascade c;
        c.stages[0] = { (1.0 + alpha * a) / a0, -2.0 * std::cos (w0) / a0, (1.0 - alpha * a) / a0,
                        -2.0 * std::cos (w0) / a0, (1.0 - alpha / a) / a0 };
        c.numStages = 1;
        return c;
    }
}

namespace Dsp
{
    std::complex<double> Biquad::response (double normalisedFrequency) const
    {
        const Complex zInv = std::polar (1.0, -2.0 * pi * normalisedFrequency);
        const Complex zInv2 = zInv * zInv;
        return (b0 + b1 * zInv + b2 * zInv2) / (1.0 + a1 * zInv + a2 * zInv2);
    }

    std::complex<double> Cascade::response (double normalisedFrequency) const
    {
        Complex h = 1.0;

        for (int i = 0; i < numStages; ++i)
            h *= stages[i].response (normalisedFrequency);

        return h;
    }

    void DirectFormII::reset() noexcept
    {
        std::fill (std::begin (w1), std::end (w1), 0.0);
        std::fill (std::begin (w2), std::end (w2), 0.0);
    }

    void DirectFormII::process (float* samples, int numSamples, const Cascade& cascade) noexcept
    {
        // The whole block passes through one section before the next, so numStages must fit the
        // delay arrays.
        for (int s = 0; s < cascade.numStages; ++s)
        {
            const auto& q = cascade.stages[s];
            double z1 = w1[s], z2 = w2[s];

            for (int i = 0; i < numSamples; ++i)
            {
                const double w = (double) samples[i] - q.a1 * z1 - q.a2 * z2;
                samples[i] = (float) (q.b0 * w + q.b1 * z1 + q.b2 * z2);
                z2 = z1;
                z1 = w;
            }

            w1[s] = z1;
            w2[s] = z2;
        }
    }

    // Slot 0 is the sample rate for every kind. The Butterworth kinds follow with order and
    // frequency, then the width for the band stop; the others with frequency, gain in dB, and
    // slope or octaves.
    int getNumParams (Kind kind)
    {
        switch (kind)
        {
            case Kind::butterworthLowPass:
            case Kind::butterworthHighPass:     return 3;
            case Kind::butterworthBandStop:
            case Kind::rbjLowShelf:
            case Kind::rbjHighShelf:
            case Kind::rbjBandShelf:            return 4;
        }

        return maxParameters;
    }

    Cascade design (Kind kind, const Params& params)
    {
        switch (kind)
        {
            case Kind::butterworthLowPass:      return lowOrHighPass (params, false);
            case Kind::butterworthHighPass:     return lowOrHighPass (params, true);
            case Kind::butterworthBandStop:     return bandStop (params);
            case Kind::rbjLowShelf:             return shelf (params, false);
            case Kind::rbjHighShelf:            return shelf (params, true);
            case Kind::rbjBandShelf:            return bandShelf (params);
        }

        return {};
    }

    //==============================================================================
    SmoothedFilterDesign::SmoothedFilterDesign (Kind kindToUse, int transition)
        : kind (kindToUse), transitionSamples (std::max (0, transition))
    {
    }

    void SmoothedFilterDesign::setup (const Params& params)
    {
        current = target = params;
        remainingSamples = 0;
        cascade = targetCascade = design (kind, params);
    }

    void SmoothedFilterDesign::setParams (const Params& params)
    {
        // Repeating the same setting must not restart a glide under way.
        if (params == target)
            return;

        target = params;
        targetCascade = design (kind, params);

        // A new sample rate cannot be glided through: the setting is taken at once.
        if (transitionSamples == 0 || params[0] != current[0])
        {
            current = target;
            cascade = targetCascade;
            remainingSamples = 0;
            return;
        }

        // current stays where it is, so a change in mid-glide starts from the setting reached,
        // with the full transition ahead.
        remainingSamples = transitionSamples;
    }

    void SmoothedFilterDesign::reset() noexcept
    {
        for (auto& s : state)
            s.reset();
    }

    void SmoothedFilterDesign::process (int numSamples, float* const* channels, int numChannels) noexcept
    {
        numChannels = std::min (numChannels, maxChannels);
        int done = 0;

        while (remainingSamples > 0 && done < numSamples)
        {
            const int n = std::min ({ glideStep, remainingSamples, numSamples - done });
            // A share of what remains makes the glide linear: 40 samples in one block go in steps
            // of 16, 16 and 8 with t = 0.4, 0.667 and 1, reaching 0.4, 0.8 and all of the way.
            const double t = (double) n / (double) remainingSamples;

            for (int i = 0; i < maxParameters; ++i)
                current[(size_t) i] += (target[(size_t) i] - current[(size_t) i]) * t;

            remainingSamples -= n;

            if (remainingSamples == 0)
            {
                // The target is copied rather than computed, so no rounding error is left after
                // the glide.
                current = target;
                cascade = targetCascade;
            }
            else
            {
                cascade = design (kind, current);
            }

            for (int c = 0; c < numChannels; ++c)
                state[c].process (channels[c] + done, n, cascade);

            done += n;
        }

        if (done < numSamples)
            for (int c = 0; c < numChannels; ++c)
                state[c].process (channels[c] + done, numSamples - done, cascade);
    }

    std::complex<double> SmoothedFilterDesign::response (double normalisedFrequency) const
    {
        // Describes the setting being glided to, not the cascade sounding at the moment.
        return targetCascade.response (normalisedFrequency);
    }
}
