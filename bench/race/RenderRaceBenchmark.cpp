// The sampler's offline render against FluidSynth, the synthesiser users would pick instead, on
// the same MIDI file in the same run:
//   - writes a 15-sample SFZ instrument (24-bit 48 kHz looped tones with a few partials) and a
//     MIDI file of 8-note chords that overlap (about 16 sounding notes);
//   - renders the MIDI through the sampler processor (the SFZ imported as a user imports it,
//     blocks of 512 at 48 kHz, written to a 16-bit WAV file as FluidSynth writes its own);
//   - renders the same MIDI with `fluidsynth -ni -F out.wav -r 48000 <sound font> <midi>`;
//   - repeats both, alternating, and prints the medians of wall and CPU time and the ratios
//     (ours / FluidSynth: below 1 means faster).
//
//     bench_render_race [runs] [seconds of MIDI] [sound font]

#include "bench/BenchNote.h"
#include "plugin/host/PluginsManager.h"
#include "plugin/virorov/processor/VirorovAudioProcessor.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace juce
{
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{
    using Clock = std::chrono::steady_clock;

    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;
    constexpr int numSamples = 15;
    constexpr int lowestRoot = 36;
    constexpr int rootStep = 4;

    struct Times
    {
        double wall = 0.0, cpu = 0.0;
        double renderWall = 0.0, renderCpu = 0.0;     // the sampler's blocks alone, without the import
    };

    double processCpuSeconds()
    {
        timespec t {};
        clock_gettime (CLOCK_PROCESS_CPUTIME_ID, &t);
        return (double) t.tv_sec + (double) t.tv_nsec * 1.0e-9;
    }

    double childrenCpuSeconds()
    {
        rusage usage {};
        getrusage (RUSAGE_CHILDREN, &usage);
        return (double) usage.ru_utime.tv_sec + (double) usage.ru_stime.tv_sec
             + ((double) usage.ru_utime.tv_usec + (double) usage.ru_stime.tv_usec) * 1.0e-6;
    }

    double median (std::vector<double> values)
    {
        std::sort (values.begin(), values.end());
        const auto n = values.size();
        return n == 0 ? 0.0 : (n % 2 == 1 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]));
    }

    /** A 24-bit 48 kHz WAV of a three-second tone with a few partials and a slow swell. */
    bool writeSample (const juce::File& file, double hz)
    {
        const auto audio = bench::makeNote (hz, sampleRate);
        const int frames = audio.getNumSamples();

        file.deleteFile();
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (file), sampleRate,
                                                                              2, 24, {}, 0));
        return writer != nullptr && writer->writeFromAudioSampleBuffer (audio, 0, frames);
    }

    /** Fifteen samples a major third apart, each region looping its last two seconds. */
    juce::File writeInstrument (const juce::File& folder)
    {
        juce::String sfz ("<control>\ndefault_path=samples/\n\n<global>\nampeg_release=0.3\n\n");
        folder.getChildFile ("samples").createDirectory();
        const int frames = (int) (3.0 * sampleRate);

        for (int s = 0; s < numSamples; ++s)
        {
            const int root = lowestRoot + rootStep * s;
            const auto name = "note" + juce::String (root) + ".wav";

            if (! writeSample (folder.getChildFile ("samples").getChildFile (name), 440.0 * std::pow (2.0, (root - 69) / 12.0)))
                return {};

            sfz << "<region> sample=" << name << " pitch_keycenter=" << root
                << " lokey=" << (s == 0 ? 0 : root - 1) << " hikey=" << (s == numSamples - 1 ? 127 : root + 2)
                << " loop_mode=loop_continuous loop_start=" << frames / 3 << " loop_end=" << frames - 1 << "\n";
        }

        auto file = folder.getChildFile ("race.sfz");
        return file.replaceWithText (sfz) ? file : juce::File();
    }

    /** 8-note chords, a new one every second, each held for 1.9 s. */
    juce::MidiMessageSequence makeChords (double seconds)
    {
        juce::MidiMessageSequence sequence;
        const int ticksPerSecond = 960;     // 120 bpm at 480 ticks per quarter note

        for (int chord = 0; chord < (int) seconds; ++chord)
        {
            for (int v = 0; v < 8; ++v)
            {
                const int note = 40 + 5 * v + (chord % 4);
                const double on = chord * ticksPerSecond + v * 3;
                const double off = on + 1.9 * ticksPerSecond;
                sequence.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) (72 + 5 * v)), on);
                sequence.addEvent (juce::MidiMessage::noteOff (1, note), std::min (off, seconds * ticksPerSecond - 1.0));
            }
        }

        sequence.updateMatchedPairs();
        sequence.sort();
        return sequence;
    }

    juce::File writeMidi (const juce::File& file, const juce::MidiMessageSequence& chords)
    {
        juce::MidiFile midi;
        midi.setTicksPerQuarterNote (480);
        juce::MidiMessageSequence track;
        track.addEvent (juce::MidiMessage::tempoMetaEvent (500000), 0.0);
        track.addEvent (juce::MidiMessage::programChange (1, 0), 0.0);
        track.addSequence (chords, 0.0);
        track.updateMatchedPairs();
        midi.addTrack (track);

        file.deleteFile();
        juce::FileOutputStream out (file);
        return out.openedOk() && midi.writeTo (out) ? file : juce::File();
    }

    void waitForGraph (KVVirorov::VirorovAudioProcessor& processor)
    {
        const auto until = juce::Time::getMillisecondCounter() + 5000;

        while (! processor.fxGraphIsReadyForProcessing() && juce::Time::getMillisecondCounter() < until)
            if (! juce::dispatchNextMessageOnSystemQueue (true))
                juce::Thread::sleep (1);
    }

    /** Imports the instrument, renders the chords block by block and writes the WAV file. */
    Times renderOurs (const juce::File& sfz, const juce::MidiMessageSequence& chords, double seconds,
                      const juce::File& output, bool& ok)
    {
        const auto wallStart = Clock::now();
        const auto cpuStart = processCpuSeconds();

        KVVirorov::VirorovAudioProcessor processor (false);
        ok = processor.importSfz (sfz);
        processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
        processor.prepareToPlay (sampleRate, blockSize);
        waitForGraph (processor);

        const auto renderWallStart = Clock::now();
        const auto renderCpuStart = processCpuSeconds();
        const int totalFrames = (int) (seconds * sampleRate);
        juce::AudioBuffer<float> block (2, blockSize);
        juce::MidiBuffer midi;
        int event = 0;

        output.deleteFile();
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (output), sampleRate,
                                                                              2, 16, {}, 0));
        ok = ok && writer != nullptr;

        for (int start = 0; start < totalFrames; start += blockSize)
        {
            const int n = std::min (blockSize, totalFrames - start);
            midi.clear();

            // Ticks at 960 per second.
            for (; event < chords.getNumEvents(); ++event)
            {
                const auto& message = chords.getEventPointer (event)->message;
                const int frame = (int) (message.getTimeStamp() / 960.0 * sampleRate);

                if (frame >= start + n)
                    break;

                midi.addEvent (message, std::max (0, frame - start));
            }

            juce::AudioBuffer<float> view (block.getArrayOfWritePointers(), 2, n);

            {
                const juce::ScopedLock sl (processor.getCallbackLock());
                processor.processBlock (view, midi);
            }

            if (writer != nullptr)
                writer->writeFromAudioSampleBuffer (view, 0, n);
        }

        writer.reset();
        const auto renderWall = std::chrono::duration<double> (Clock::now() - renderWallStart).count();
        const auto renderCpu = processCpuSeconds() - renderCpuStart;
        processor.releaseResources();
        return { std::chrono::duration<double> (Clock::now() - wallStart).count(), processCpuSeconds() - cpuStart,
                 renderWall, renderCpu };
    }

    /** fluidsynth -ni -F output -r 48000 soundFont midi, started without a shell. */
    Times renderFluidSynth (const juce::File& soundFont, const juce::File& midiFile, const juce::File& output, bool& ok)
    {
        const juce::StringArray args { "fluidsynth", "-ni", "-F", output.getFullPathName(), "-r", "48000",
                                       soundFont.getFullPathName(), midiFile.getFullPathName() };
        std::vector<std::vector<char>> storage;
        std::vector<char*> argv;

        for (const auto& a : args)
        {
            storage.emplace_back (a.toRawUTF8(), a.toRawUTF8() + a.getNumBytesAsUTF8() + 1);
            argv.push_back (storage.back().data());
        }

        argv.push_back (nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        posix_spawn_file_actions_addopen (&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen (&actions, 2, "/dev/null", O_WRONLY, 0);

        const auto wallStart = Clock::now();
        const auto cpuStart = childrenCpuSeconds();
        pid_t pid = 0;
        int status = 0;
        ok = posix_spawnp (&pid, "fluidsynth", &actions, nullptr, argv.data(), environ) == 0
             && waitpid (pid, &status, 0) == pid && WIFEXITED (status) && WEXITSTATUS (status) == 0;
        posix_spawn_file_actions_destroy (&actions);

        return { std::chrono::duration<double> (Clock::now() - wallStart).count(), childrenCpuSeconds() - cpuStart };
    }

    double rmsOf (const juce::File& wavFile)
    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (new juce::FileInputStream (wavFile), true));

        if (reader == nullptr || reader->lengthInSamples <= 0)
            return 0.0;

        juce::AudioBuffer<float> audio ((int) reader->numChannels, (int) reader->lengthInSamples);
        reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
        return audio.getRMSLevel (0, 0, audio.getNumSamples());
    }
}

int main (int argc, char** argv)
{
    const int runs = argc > 1 ? std::atoi (argv[1]) : 5;
    const double seconds = argc > 2 ? std::atof (argv[2]) : 60.0;
    const juce::File soundFont (argc > 3 ? juce::String (argv[3]) : juce::String ("/usr/share/sounds/sf2/FluidR3_GM.sf2"));

    if (runs <= 0 || seconds < 2.0)
    {
        std::fprintf (stderr, "usage: bench_render_race [runs > 0] [seconds >= 2] [sound font]\n");
        return 2;
    }

    if (! soundFont.existsAsFile())
    {
        std::fprintf (stderr, "sound font %s missing (Debian package fluid-soundfont-gm)\n", soundFont.getFullPathName().toRawUTF8());
        return 1;
    }

    juce::ScopedJuceInitialiser_GUI framework;
    PluginsManager::getInstance();

    const juce::TemporaryFile folderName;
    const auto folder = folderName.getFile();
    folder.createDirectory();

    const auto sfz = writeInstrument (folder);
    const auto chords = makeChords (seconds);
    const auto midiFile = writeMidi (folder.getChildFile ("chords.mid"), chords);

    if (sfz == juce::File() || midiFile == juce::File())
    {
        std::fprintf (stderr, "could not write the instrument or the MIDI file in %s\n", folder.getFullPathName().toRawUTF8());
        return 1;
    }

    std::printf ("work: %.0f s of 8-note chords (new chord every second, held 1.9 s), %d-sample SFZ (24-bit, 48 kHz)\n",
                 seconds, numSamples);
    std::printf ("peer: fluidsynth -ni -F out.wav -r 48000 %s chords.mid\n\n", soundFont.getFileName().toRawUTF8());

    std::vector<double> oursWall, oursCpu, fluidWall, fluidCpu, renderWall, renderCpu;
    const auto ourWav = folder.getChildFile ("ours.wav"), fluidWav = folder.getChildFile ("fluidsynth.wav");

    for (int run = 0; run < runs; ++run)
    {
        bool oursOk = false, fluidOk = false;
        const auto ours = renderOurs (sfz, chords, seconds, ourWav, oursOk);
        const auto fluid = renderFluidSynth (soundFont, midiFile, fluidWav, fluidOk);

        if (! oursOk || ! fluidOk)
        {
            std::fprintf (stderr, "run %d failed (%s)\n", run + 1, oursOk ? "fluidsynth" : "sampler");
            folder.deleteRecursively();
            return 1;
        }

        std::printf ("run %d: sampler %.3f s wall %.3f s CPU (blocks alone %.3f s wall %.3f s CPU) | fluidsynth %.3f s wall %.3f s CPU\n",
                     run + 1, ours.wall, ours.cpu, ours.renderWall, ours.renderCpu, fluid.wall, fluid.cpu);
        renderWall.push_back (ours.renderWall);
        renderCpu.push_back (ours.renderCpu);
        oursWall.push_back (ours.wall);
        oursCpu.push_back (ours.cpu);
        fluidWall.push_back (fluid.wall);
        fluidCpu.push_back (fluid.cpu);
    }

    const double ow = median (oursWall), oc = median (oursCpu), fw = median (fluidWall), fc = median (fluidCpu);
    std::printf ("\n%-12s %12s %12s\n", "median", "wall (s)", "CPU (s)");
    std::printf ("%-12s %12.3f %12.3f\n", "sampler", ow, oc);
    std::printf ("%-12s %12.3f %12.3f   (the sampler's blocks alone, without importing the instrument)\n", "  blocks",
                 median (renderWall), median (renderCpu));
    std::printf ("%-12s %12.3f %12.3f\n", "fluidsynth", fw, fc);
    std::printf ("%-12s %12.2f %12.2f   (sampler / fluidsynth; below 1 is faster)\n", "ratio", ow / fw, oc / fc);
    std::printf ("output RMS: sampler %.4f, fluidsynth %.4f\n", rmsOf (ourWav), rmsOf (fluidWav));

    folder.deleteRecursively();
    PluginsManager::deleteInstance();
    return 0;
}
