// Runs the parametric EQ and the pitch shifter over stereo audio at 48 kHz in host blocks and
// prints, per effect, the CPU seconds per second of audio and the real-time factor, beside a
// peer doing the same work:
//   - EQ: all nine filters sounding, the controls moving every 100 ms (so the glides run
//     too); the peer is nine stereo juce::dsp::IIR filters with the same sections, fixed;
//   - pitch shifter: a fifth up, mix 50 %; the peer is a Rubber Band stretcher (the same finer
//     engine, real-time mode) shifting the pitch itself, without the dry path and the fixed
//     latency's queue.
//
//     bench_eq_pitch [seconds of audio] [block size]

#include "../BenchNote.h"
#include "plugin/effects/ParametricEQ.h"
#include "plugin/effects/pitch/PitchShifterAudioProcessor.h"

#include <juce_dsp/juce_dsp.h>
#include <rubberband/RubberBandStretcher.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <vector>

namespace
{
    constexpr double sampleRate = 48000.0;

    double cpuSeconds()
    {
        timespec t {};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
        return (double) t.tv_sec + (double) t.tv_nsec * 1.0e-9;
    }

    /** CPU seconds spent running process over the audio block by block. */
    double timeBlocks (juce::AudioBuffer<float> audio, int blockSize,
                       const std::function<void (juce::AudioBuffer<float>&, int blockIndex)>& process)
    {
        const double start = cpuSeconds();

        for (int offset = 0, index = 0; offset < audio.getNumSamples(); offset += blockSize, ++index)
        {
            juce::AudioBuffer<float> part (audio.getArrayOfWritePointers(), 2, offset,
                                           juce::jmin (blockSize, audio.getNumSamples() - offset));
            process (part, index);
        }

        return cpuSeconds() - start;
    }

    void report (const char* what, double cpu, double audioSeconds)
    {
        std::printf ("  %-44s %8.4f s CPU per s of audio   real-time factor %8.1f\n", what, cpu / audioSeconds,
                     audioSeconds / cpu);
    }
}

int main (int argc, char** argv)
{
    const double seconds = argc > 1 ? std::atof (argv[1]) : 60.0;
    const int blockSize = argc > 2 ? std::atoi (argv[2]) : 512;

    if (seconds <= 0.0 || blockSize <= 0)
    {
        std::fprintf (stderr, "usage: bench_eq_pitch [seconds > 0] [block size > 0]\n");
        return 2;
    }

    const auto audio = bench::makeNote (220.0, sampleRate, seconds);
    const double audioSeconds = audio.getNumSamples() / sampleRate;
    std::printf ("stereo audio: %.1f s at %.0f Hz, blocks of %d samples\n", audioSeconds, sampleRate, blockSize);
    juce::MidiBuffer midi;

    //==============================================================================
    {
        ParametricEQ eq;
        eq.setParameter (ParametricEQ::getParameterNumber (6, ParametricEQ::muteSlot), 0.0f);   // all nine sound
        eq.setPlayConfigDetails (2, 2, sampleRate, blockSize);
        eq.prepareToPlay (sampleRate, blockSize);

        const int blocksPerMove = juce::jmax (1, (int) (0.1 * sampleRate) / blockSize);
        const double eqCpu = timeBlocks (audio, blockSize, [&] (juce::AudioBuffer<float>& b, int index)
        {
            if (index % blocksPerMove == 0)
            {
                const float x = 0.5f + 0.4f * (float) std::sin (index * 0.05);
                eq.setParameter (ParametricEQ::getParameterNumber (index % 9, 0), x);
            }

            eq.processBlock (b, midi);
        });

        // The peer: the same nine designs as fixed framework biquads, two channels each.
        std::vector<juce::dsp::IIR::Filter<float>> sections;

        for (int f = 0; f < ParametricEQ::numFilters; ++f)
        {
            const auto cascade = Dsp::design (ParametricEQ::getKind (f), eq.getDesignParams (f, sampleRate));

            for (int s = 0; s < cascade.numStages; ++s)
            {
                const auto& q = cascade.stages[s];
                auto coefficients = new juce::dsp::IIR::Coefficients<float> ((float) q.b0, (float) q.b1, (float) q.b2,
                                                                              1.0f, (float) q.a1, (float) q.a2);
                for (int ch = 0; ch < 2; ++ch)
                    sections.emplace_back (coefficients);
            }
        }

        const double peerCpu = timeBlocks (audio, blockSize, [&] (juce::AudioBuffer<float>& b, int)
        {
            for (size_t i = 0; i < sections.size(); ++i)
            {
                auto* data = b.getWritePointer ((int) (i % 2));

                for (int n = 0; n < b.getNumSamples(); ++n)
                    data[n] = sections[i].processSample (data[n]);
            }
        });

        std::printf ("parametric EQ, nine filters sounding, controls moving:\n");
        report ("ParametricEQ", eqCpu, audioSeconds);
        report ("peer: juce::dsp::IIR, the same sections", peerCpu, audioSeconds);
        std::printf ("  ratio (EQ / peer): %.2f\n", eqCpu / peerCpu);
    }

    //==============================================================================
    {
        PitchShifterAudioProcessor shifter (2);
        shifter.setParameter (PitchShifterAudioProcessor::semitoneParam, 19.0f / 24.0f);
        shifter.setParameter (PitchShifterAudioProcessor::mixParam, 0.5f);
        shifter.setPlayConfigDetails (2, 2, sampleRate, blockSize);
        shifter.prepareToPlay (sampleRate, blockSize);

        const double shifterCpu = timeBlocks (audio, blockSize, [&] (juce::AudioBuffer<float>& b, int)
        {
            shifter.processBlock (b, midi);
        });

        using RubberBand::RubberBandStretcher;
        RubberBandStretcher stretcher ((size_t) sampleRate, 2,
                                       RubberBandStretcher::OptionProcessRealTime | RubberBandStretcher::OptionThreadingNever
                                           | RubberBandStretcher::OptionEngineFiner,
                                       1.0, std::pow (2.0, 7.0 / 12.0));
        stretcher.setMaxProcessSize ((size_t) blockSize);
        std::vector<float> out0 ((size_t) blockSize * 4), out1 ((size_t) blockSize * 4);
        float* outs[] = { out0.data(), out1.data() };

        const double peerCpu = timeBlocks (audio, blockSize, [&] (juce::AudioBuffer<float>& b, int)
        {
            stretcher.process (b.getArrayOfReadPointers(), (size_t) b.getNumSamples(), false);

            while (stretcher.available() > 0)
                stretcher.retrieve (outs, (size_t) juce::jmin (stretcher.available(), blockSize * 4));
        });

        std::printf ("pitch shifter, a fifth up, mix 50 %%, latency %d samples:\n", shifter.getLatencySamples());
        report ("PitchShifterAudioProcessor", shifterCpu, audioSeconds);
        report ("peer: Rubber Band shifting the pitch itself", peerCpu, audioSeconds);
        std::printf ("  ratio (shifter / peer): %.2f\n", shifterCpu / peerCpu);
    }

    return 0;
}
