// Rubber Band's options for the sampler's time-stretched voices ("preserveSampleLength"). The
// voices stretch a sample by the pitch factor in real-time mode, keeping its pitch, and then
// read the stretched stream at the pitch factor (platform/Ztx.cpp). This program does the
// stretching part the way the voices do (start pad, start delay dropped, input in chunks of the
// size the stretcher asks for) for a stereo tone at 48 kHz, one option changed at a time from
// the voices' present set, and prints per option:
//   - cost: CPU seconds per second of stretched audio, and the voices one core keeps up with;
//   - pitch: the stretched tone's error in cents (zero crossings over its middle), worst of a
//     fifth up and a fourth down;
//   - length: the stretched length's error in per cent, worst of the same two.
//
//     bench_stretch_options [seconds of source]

#include <rubberband/RubberBandStretcher.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

namespace
{
    using RubberBand::RubberBandStretcher;

    constexpr double sampleRate = 48000.0;
    // The tone's fundamental, and also the reference for the cents error: the stretcher keeps the
    // pitch, so this frequency is expected back at every ratio.
    constexpr double toneHz = 440.0;

    // CPU time of the calling thread alone, so time spent waiting is not counted. It covers the
    // stretcher's work only because stretch() keeps that work on this thread.
    double cpuSeconds()
    {
        timespec t {};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
        return (double) t.tv_sec + (double) t.tv_nsec * 1.0e-9;
    }

    // The channel number shifts the second harmonic's phase, in radians, so left and right differ.
    // The harmonics are weak enough to leave one rising zero crossing per cycle, which
    // frequencyOf() relies on: the sum can be zero only where the fundamental is steep, and there
    // its slope (at least 0.47 per radian) outweighs the harmonics' 0.2 + 0.15.
    std::vector<float> makeTone (int frames, int channel)
    {
        std::vector<float> x ((size_t) frames);

        for (int i = 0; i < frames; ++i)
        {
            const double p = 2.0 * M_PI * toneHz * i / sampleRate;
            x[(size_t) i] = (float) (0.5 * std::sin (p) + 0.1 * std::sin (2.0 * p + 0.3 + channel) + 0.05 * std::sin (3.0 * p));
        }

        return x;
    }

    // Mean frequency from the rising zero crossings in [from, to), or 0 when there are fewer than
    // two. Only the first and last crossing times matter, so placement errors shrink as the range
    // grows.
    double frequencyOf (const std::vector<float>& x, size_t from, size_t to)
    {
        double first = -1.0, last = -1.0;
        int crossings = 0;

        // Starts at 1 at the earliest, as each step looks at the sample before.
        for (size_t i = std::max<size_t> (1, from); i < std::min (to, x.size()); ++i)
        {
            if (x[i - 1] < 0.0f && x[i] >= 0.0f)
            {
                // Crossing time in samples, on a straight line between the two: from -0.1 to 0.3
                // it lies a quarter of a sample after i - 1. The test above makes the divisor
                // positive.
                const double t = (double) (i - 1) + (double) -x[i - 1] / (double) (x[i] - x[i - 1]);
                if (first < 0.0) first = t;
                last = t;
                ++crossings;
            }
        }

        // n crossings enclose n - 1 periods: 5 crossings spread over 480 samples give 4 * 48000 /
        // 480 = 400 Hz.
        return crossings < 2 ? 0.0 : (crossings - 1) * sampleRate / (last - first);
    }

    struct Result
    {
        // The cents and per cent keep their sign here; main() takes the absolute values.
        double cpuPerSecond = 0.0, cents = 0.0, lengthPercent = 0.0;
    };

    /** Stretches the tone by ratio with the options, taking input in chunks of at most chunk. */
    Result stretch (RubberBandStretcher::Options options, double ratio, int chunk, double seconds)
    {
        const int frames = (int) (seconds * sampleRate);
        const std::vector<float> source[2] = { makeTone (frames, 0), makeTone (frames, 1) };
        std::vector<float> out[2];
        std::vector<float> in[2] = { std::vector<float> ((size_t) chunk), std::vector<float> ((size_t) chunk) };
        std::vector<float> got[2] = { std::vector<float> ((size_t) chunk), std::vector<float> ((size_t) chunk) };
        float* inPointers[2] = { in[0].data(), in[1].data() };
        float* gotPointers[2] = { got[0].data(), got[1].data() };

        // The time ratio is the stretch and the pitch scale stays 1. Without threads, cpuSeconds()
        // sees all the work.
        RubberBandStretcher stretcher ((size_t) sampleRate, 2, options | RubberBandStretcher::OptionProcessRealTime
                                                              | RubberBandStretcher::OptionThreadingNever, ratio, 1.0);
        // Must come before the first process() call, and no later block may be larger than this.
        stretcher.setMaxProcessSize ((size_t) chunk);

        // Building the tone and the stretcher is left out of the cost; the start pad is counted.
        const auto start = cpuSeconds();

        for (int c = 0; c < 2; ++c)
            std::fill (in[c].begin(), in[c].end(), 0.0f);

        // Silence ahead of the tone, in blocks of at most chunk: a pad of 1200 with chunk 512 goes
        // in as 512, 512 and 176.
        for (long pad = (long) stretcher.getPreferredStartPad(); pad > 0; pad -= chunk)
            stretcher.process (inPointers, (size_t) std::min<long> (pad, chunk), false);

        long toDrop = (long) stretcher.getStartDelay();
        int read = 0;
        bool ended = false;

        // Output is drained before more input is given, so each pass either retrieves a block or
        // feeds one.
        for (;;)
        {
            const int available = stretcher.available();

            if (available > 0)
            {
                const auto n = (size_t) std::min (available, chunk);
                // While the delay is being dropped, no more than its remainder is retrieved, so a
                // discarded block never holds wanted samples: 700 to drop with chunk 512 takes
                // 512, then 188.
                const auto taken = (long) stretcher.retrieve (gotPointers, toDrop > 0 ? std::min<size_t> (n, (size_t) toDrop) : n);

                if (toDrop > 0)
                {
                    toDrop -= taken;
                    continue;
                }

                for (int c = 0; c < 2; ++c)
                    out[c].insert (out[c].end(), got[c].begin(), got[c].begin() + taken);

                continue;
            }

            // A negative count means the stretcher has finished. Zero means it needs input, which
            // can no longer be given once the final block is in.
            if (available < 0 || ended)
                break;

            // At least 1, so that the loop advances even when the stretcher asks for nothing; at
            // most chunk, the size of the buffers and the declared maximum.
            const int wanted = std::clamp ((int) stretcher.getSamplesRequired(), 1, chunk);
            const int n = std::min (wanted, frames - read);

            for (int c = 0; c < 2; ++c)
                std::copy (source[c].begin() + read, source[c].begin() + read + n, in[c].begin());

            read += n;
            // The block that uses up the source is flagged as final, which lets the stretcher
            // release its tail.
            ended = n < wanted || read >= frames;
            stretcher.process (inPointers, (size_t) n, ended);
        }

        Result r;
        const double expectedLength = frames * ratio;
        // The divisor comes down to frames / sampleRate, the source's duration. That is also how
        // long a voice takes to play the stretched stream at the pitch factor.
        r.cpuPerSecond = (cpuSeconds() - start) / (expectedLength / ratio / sampleRate);
        r.lengthPercent = 100.0 * ((double) out[0].size() - expectedLength) / expectedLength;
        // The middle half only, away from the onset and the tail.
        const auto hz = frequencyOf (out[0], out[0].size() / 4, out[0].size() * 3 / 4);
        // 441 Hz against 440 is about 3.9 cents. With no measurable pitch, 9999 makes the option
        // fail the limit in main().
        r.cents = hz > 0.0 ? 1200.0 * std::log2 (hz / toneHz) : 9999.0;
        return r;
    }

    // One row of the table; chunk limits both the input blocks and the retrieved ones.
    struct Candidate
    {
        std::string name;
        RubberBandStretcher::Options options;
        int chunk;
    };
}

int main (int argc, char** argv)
{
    const double seconds = argc > 1 ? std::atof (argv[1]) : 4.0;

    // Written as a negation so that NaN is refused too; text that is not a number reads as 0 and
    // ends here as well.
    if (! (seconds >= 1.0))
    {
        std::fprintf (stderr, "usage: bench_stretch_options [seconds >= 1]\n");
        return 2;
    }

    using S = RubberBandStretcher;
    const S::Options present = S::OptionEngineFaster;   // what the voices use today

    // The first row is the baseline. The finer-engine rows replace the engine instead of adding to
    // the present set, and the last rows combine options.
    const std::vector<Candidate> candidates
    {
        { "present: faster engine, standard window, crisp, laminar, apart, chunk 512", present, 512 },
        { "finer engine (R3)",                    S::OptionEngineFiner, 512 },
        { "finer engine, short window",           S::OptionEngineFiner | S::OptionWindowShort, 512 },
        { "window short",                         present | S::OptionWindowShort, 512 },
        { "window long",                          present | S::OptionWindowLong, 512 },
        { "transients mixed",                     present | S::OptionTransientsMixed, 512 },
        { "transients smooth",                    present | S::OptionTransientsSmooth, 512 },
        { "detector soft",                        present | S::OptionDetectorSoft, 512 },
        { "phase independent",                    present | S::OptionPhaseIndependent, 512 },
        { "channels together",                    present | S::OptionChannelsTogether, 512 },
        { "smoothing on",                         present | S::OptionSmoothingOn, 512 },
        { "chunk 128",                            present, 128 },
        { "chunk 256",                            present, 256 },
        { "chunk 1024",                           present, 1024 },
        { "window short + transients smooth",     present | S::OptionWindowShort | S::OptionTransientsSmooth, 512 },
        { "window short + channels together",     present | S::OptionWindowShort | S::OptionChannelsTogether, 512 },
        { "window short + smooth + together",     present | S::OptionWindowShort | S::OptionTransientsSmooth | S::OptionChannelsTogether, 512 },
        { "smooth + together",                    present | S::OptionTransientsSmooth | S::OptionChannelsTogether, 512 },
    };

    // 2^(7/12) is about 1.498 and 2^(-5/12) about 0.749, so each option is tried both lengthening
    // and shortening.
    const double ratios[] = { std::pow (2.0, 7.0 / 12.0), std::pow (2.0, -5.0 / 12.0) };

    std::printf ("stereo %.0f Hz tone, %.1f s at %.0f Hz, stretch ratios %.3f (a fifth up) and %.3f (a fourth down)\n",
                 toneHz, seconds, sampleRate, ratios[0], ratios[1]);
    std::printf ("acceptable: pitch within 5 cents, length within 1 %%\n\n");
    std::printf ("%-76s %10s %8s %8s %8s  %s\n", "options", "CPU s/s", "voices", "cents", "length%", "ok");

    double bestCost = 1.0e9;
    std::string best;

    for (const auto& c : candidates)
    {
        double cost = 0.0, cents = 0.0, length = 0.0;

        for (const auto ratio : ratios)
        {
            const auto r = stretch (c.options, ratio, c.chunk, seconds);
            // The weight 0.5 makes this the mean over exactly two ratios; it has to change with
            // their number. The errors below keep the worst case instead.
            cost += 0.5 * r.cpuPerSecond;
            cents = std::max (cents, std::abs (r.cents));
            length = std::max (length, std::abs (r.lengthPercent));
        }

        // The same limits are spelled out in the heading printed above, so the two must change
        // together.
        const bool ok = cents <= 5.0 && length <= 1.0;

        // Strictly cheaper, so on a tie the earlier row stays.
        if (ok && cost < bestCost)
        {
            bestCost = cost;
            best = c.name;
        }

        // Voices per core is the inverse of the cost: 0.02 CPU seconds per second gives 50.
        std::printf ("%-76s %10.4f %8.0f %8.2f %8.3f  %s\n", c.name.c_str(), cost, cost > 0.0 ? 1.0 / cost : 0.0, cents,
                     length, ok ? "yes" : "no");
    }

    // If no option passed, the name is empty and the starting cost of 1.0e9 prints as 0 voices.
    std::printf ("\ncheapest acceptable: %s (%.0f voices of stretching on one core)\n", best.c_str(),
                 bestCost > 0.0 ? 1.0 / bestCost : 0.0);
    return 0;
}
