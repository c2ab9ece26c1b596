// CPU time per second of audio of the convolution reverb and of zita-convolver on the same
// work: a two-second stereo impulse response at 48 kHz, stereo noise in 256-sample blocks.
// CPU time is the whole process's (zita-convolver runs its longer partitions on threads of its
// own), so the figures compare the total work. Also the real-time factor of the complete
// effect (gains, pre-delay, mix, cuts). Prints figures; asserts nothing.

#include "plugin/effects/HybridReverbProcessor.h"
#include "plugin/effects/convolution/ConvolutionReverbProcessor.h"
#include "plugin/effects/convolution/ZeroDelayConvolution.h"

#include <juce_events/juce_events.h>

#if KV_HAVE_ZITA
 #include <zita-convolver.h>
 #include <sched.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <functional>

namespace
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 256;
    constexpr int irLength = 96000;

    double cpuSeconds()
    {
        timespec t {};
        clock_gettime (CLOCK_PROCESS_CPUTIME_ID, &t);
        return (double) t.tv_sec + 1.0e-9 * (double) t.tv_nsec;
    }

    juce::AudioBuffer<float> hall()
    {
        juce::AudioBuffer<float> ir (2, irLength);
        juce::Random random (2);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < irLength; ++i)
                ir.setSample (c, i, (random.nextFloat() * 2.0f - 1.0f) * std::exp (-3.0f * (float) i / (float) irLength));

        return ir;
    }

    /** CPU seconds per second of audio for blocks rendered by render(left, right, n): the
        process's CPU time over the whole run, so work the other side's threads do between
        calls counts too. The input is noise copied from a prepared second. */
    double measure (double seconds, const std::function<void (float*, float*, int)>& render)
    {
        juce::Random random (7);
        juce::AudioBuffer<float> noise (2, (int) rate), block (2, blockSize);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < noise.getNumSamples(); ++i)
                noise.setSample (c, i, random.nextFloat() - 0.5f);

        const int blocksPerNoise = noise.getNumSamples() / blockSize;
        const auto run = [&] (int numBlocks)
        {
            for (int b = 0; b < numBlocks; ++b)
            {
                for (int c = 0; c < 2; ++c)
                    block.copyFrom (c, 0, noise, c, (b % blocksPerNoise) * blockSize, blockSize);

                render (block.getWritePointer (0), block.getWritePointer (1), blockSize);
            }
        };

        // Warm up (plans, caches, the other side's threads), then time.
        run (200);
        const int numBlocks = (int) (seconds * rate / blockSize);
        const double start = cpuSeconds();
        run (numBlocks);
        return (cpuSeconds() - start) / (numBlocks * blockSize / rate);
    }
}

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI framework;
    const double seconds = argc > 1 ? juce::jmax (1.0, std::atof (argv[1])) : 30.0;
    const auto ir = hall();

    std::printf ("Two-second stereo response at 48 kHz, %d-sample blocks, %.0f s of stereo noise\n", blockSize, seconds);
    std::printf ("CPU seconds per second of audio (lower is better)\n\n");

    // The two sides take turns, several rounds, and each keeps its best round: other work on
    // the machine only ever adds time.
    constexpr int rounds = 6;
    const double perRound = seconds / rounds;

    ZeroDelayConvolution engine (rate, 2);
    engine.loadConvolutionData (ir, rate);
    const auto renderOurs = [&] (float* l, float* r, int n)
    {
        float* channels[] = { l, r };
        engine.render (channels, 2, n);
    };

#if KV_HAVE_ZITA
    Convproc zita;
    // Its fastest setting: FFTW plans measured, vector mode.
    zita.set_options (Convproc::OPT_FFTW_MEASURE | Convproc::OPT_VECTOR_MODE);

    if (zita.configure (2, 2, irLength, blockSize, blockSize, Convproc::MAXPART, 0.5f) != 0)
    {
        std::printf ("  zita-convolver: configure failed\n");
        return 1;
    }

    juce::AudioBuffer<float> copy (ir);
    zita.impdata_create (0, 0, 1, copy.getWritePointer (0), 0, irLength);
    zita.impdata_create (1, 1, 1, copy.getWritePointer (1), 0, irLength);
    zita.start_process (0, SCHED_OTHER);

    const auto renderTheirs = [&] (float* l, float* r, int n)
    {
        std::copy (l, l + n, zita.inpdata (0));
        std::copy (r, r + n, zita.inpdata (1));
        zita.process (true);
        std::copy (zita.outdata (0), zita.outdata (0) + n, l);
        std::copy (zita.outdata (1), zita.outdata (1) + n, r);
    };
#endif

    double ours = 1.0e9, theirs = 1.0e9;

    for (int round = 0; round < rounds; ++round)
    {
        ours = std::min (ours, measure (perRound, renderOurs));
       #if KV_HAVE_ZITA
        theirs = std::min (theirs, measure (perRound, renderTheirs));
       #endif
    }

    std::printf ("  convolution engine (ZeroDelayConvolution):        %.5f\n", ours);

#if KV_HAVE_ZITA
    zita.stop_process();
    zita.cleanup();
    std::printf ("  zita-convolver (Convproc, synchronous, %d..%d):  %.5f\n", blockSize, (int) Convproc::MAXPART, theirs);
    std::printf ("  ratio engine / zita-convolver:                    %.2f\n", ours / theirs);
#else
    (void) theirs;
    std::printf ("  zita-convolver: not found at build time (libzita-convolver-dev)\n");
#endif

    // The whole effect, as a chain runs it.
    ConvolutionReverbProcessor reverb;
    reverb.setPlayConfigDetails (2, 2, rate, blockSize);
    reverb.prepareToPlay (rate, blockSize);
    auto* preset = new IRPreset();
    preset->setIRSampleData (ir, rate);
    preset->setIRBitsPerSample (24);
    reverb.setCurrentPreset (preset, {});

    while (reverb.getBackgroundIRManager().isRendering() || reverb.getConvolution()->getCurrent()->isSilent())
        juce::Thread::sleep (5);

    juce::MidiBuffer midi;
    const double effect = measure (seconds, [&] (float* l, float* r, int n)
    {
        float* channels[] = { l, r };
        juce::AudioBuffer<float> buffer (channels, 2, n);
        reverb.processBlock (buffer, midi);
    });
    std::printf ("\n  Convolution Reverb effect:                      %.5f  (real-time factor %.0f)\n", effect, 1.0 / effect);

    // The hybrid reverb with the same response in its convolution stage, both reverbs in series.
    HybridReverbProcessor hybrid;
    hybrid.setPlayConfigDetails (2, 2, rate, blockSize);
    hybrid.prepareToPlay (rate, blockSize);
    auto* stage = dynamic_cast<ConvolutionReverbProcessor*> (hybrid.getStage (HybridReverbProcessor::convolutionStage));
    auto* hybridPreset = new IRPreset();
    hybridPreset->setIRSampleData (ir, rate);
    hybridPreset->setIRBitsPerSample (24);
    stage->setCurrentPreset (hybridPreset, {});

    while (stage->getBackgroundIRManager().isRendering() || stage->getConvolution()->getCurrent()->isSilent())
        juce::Thread::sleep (5);

    const double hybridCost = measure (seconds / 2, [&] (float* l, float* r, int n)
    {
        float* channels[] = { l, r };
        juce::AudioBuffer<float> buffer (channels, 2, n);
        hybrid.processBlock (buffer, midi);
    });
    std::printf ("  Hybrid Reverb effect:                           %.5f  (real-time factor %.0f)\n", hybridCost, 1.0 / hybridCost);
    return 0;
}
