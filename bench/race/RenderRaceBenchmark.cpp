// The sampler's offline render against FluidSynth, the synthesiser users would pick instead, on
// the same MIDI file in the same run, each as a whole process:
//   - writes a 15-sample SFZ instrument (24-bit 48 kHz looped tones with a few partials) and a
//     MIDI file of 8-note chords that overlap (about 16 sounding notes);
//   - the sampler: this program started again as a process of its own, which imports the SFZ
//     as a user imports it, reads the MIDI file, renders it in blocks of 512 at 48 kHz through
//     the sampler processor and writes a WAV file;
//   - FluidSynth: `fluidsynth -ni -F out.wav -r 48000 <sound font> <midi>`, once with Debian's
//     large General MIDI sound font (FluidR3, 148 MB, whose loading dominates) and once with
//     its small one (TimGM6mb, 6 MB);
//   - repeats all three, alternating, and prints the medians of wall and CPU time, the ratios
//     (ours / FluidSynth: below 1 means faster) and the level of each output.
//
//     bench_render_race [runs] [seconds of MIDI] [large sound font] [small sound font]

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

// POSIX leaves this declaration to the program. runProcess hands it to posix_spawnp so that the
// children run with this process's environment.
extern char** environ;

namespace juce
{
    // JUCE defines this function in its platform code but declares it in no public header. Called
    // with true it returns false at once when no message is waiting, instead of blocking, and
    // waitForGraph needs that to keep its deadline.
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{
    using Clock = std::chrono::steady_clock;

    // One rate for the sample files, the SFZ loop points, the processor and the sampler's WAV
    // file. renderFluidSynth passes the same rate as text, so the two have to change together.
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;
    // Counts the sample files of the instrument, not audio frames. The root keys run from 36 in
    // steps of 4 up to 36 + 4 * 14 = 92.
    constexpr int numSamples = 15;
    constexpr int lowestRoot = 36;
    constexpr int rootStep = 4;

    // Seconds spent on one child process. The CPU figure adds user and system time over its
    // threads, so it can exceed the wall time.
    struct Times
    {
        double wall = 0.0, cpu = 0.0;
    };

    // RUSAGE_CHILDREN counts only children that have ended and been waited for. The difference of
    // two readings is therefore the cost of one child only if that child was reaped in between and
    // no other was, which is why the renders run one after another.
    double childrenCpuSeconds()
    {
        rusage usage {};
        getrusage (RUSAGE_CHILDREN, &usage);
        return (double) usage.ru_utime.tv_sec + (double) usage.ru_stime.tv_sec
             + ((double) usage.ru_utime.tv_usec + (double) usage.ru_stime.tv_usec) * 1.0e-6;
    }

    // Sorts its own copy, so the caller's run order stays as it was. An even count averages the
    // middle pair: 1, 2, 4, 9 gives 3. An empty list gives 0.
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

        // A juce::FileOutputStream on an existing file starts at its end, so an old file has to go
        // first or the new WAV data would be appended to it.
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
        // The loop points below are worked out from this length, so it has to agree with the
        // length of the tone bench::makeNote returns: 3 s at 48 kHz is 144000 frames, looping from
        // 48000 to 143999.
        const int frames = (int) (3.0 * sampleRate);

        for (int s = 0; s < numSamples; ++s)
        {
            const int root = lowestRoot + rootStep * s;
            const auto name = "note" + juce::String (root) + ".wav";

            if (! writeSample (folder.getChildFile ("samples").getChildFile (name), 440.0 * std::pow (2.0, (root - 69) / 12.0)))
                return {};

            // Each region reaches from one key below its root to two above, so neighbours meet
            // without gap or overlap: root 40 takes keys 39 to 42 and root 44 takes 43 to 46. The
            // first and last regions are stretched to 0 and 127 so that every MIDI key finds a
            // sample.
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
                // Keys within a chord are five apart and the whole chord shifts by 0 to 3
                // semitones in turn. Two chords that sound together therefore share no key, and
                // the note-off of one can't end a note of the next.
                const int note = 40 + 5 * v + (chord % 4);
                // The eight notes start 3 ticks, about 3 ms, apart instead of all on the same
                // tick.
                const double on = chord * ticksPerSecond + v * 3;
                const double off = on + 1.9 * ticksPerSecond;
                sequence.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) (72 + 5 * v)), on);
                // A chord from tick 0 is released at 1824, after the next one starts at 960 and
                // before the third at 1920, which gives the 16 overlapping notes. The limit pulls
                // the last chord's releases inside the piece: for 60 s they fall on tick 57599 at
                // the latest.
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
        // 500000 microseconds per quarter note at 480 ticks each gives the 960 ticks per second
        // makeChords counts in; changing one without the other would alter the length of the
        // piece. Tempo and program go in before the chords, so they also precede the first note on
        // tick 0.
        track.addEvent (juce::MidiMessage::tempoMetaEvent (500000), 0.0);
        track.addEvent (juce::MidiMessage::programChange (1, 0), 0.0);
        track.addSequence (chords, 0.0);
        track.updateMatchedPairs();
        midi.addTrack (track);

        file.deleteFile();
        juce::FileOutputStream out (file);
        return out.openedOk() && midi.writeTo (out) ? file : juce::File();
    }

    // Keeps delivering messages while it waits, because the calling thread is the message thread
    // and work posted to it would otherwise stand still. It sleeps only when the queue is empty.
    // After five seconds it returns whether or not the graph is ready.
    void waitForGraph (KVVirorov::VirorovAudioProcessor& processor)
    {
        const auto until = juce::Time::getMillisecondCounter() + 5000;

        while (! processor.fxGraphIsReadyForProcessing() && juce::Time::getMillisecondCounter() < until)
            if (! juce::dispatchNextMessageOnSystemQueue (true))
                juce::Thread::sleep (1);
    }

    /** The chords of a MIDI file, time stamps in seconds. */
    juce::MidiMessageSequence readMidi (const juce::File& file)
    {
        juce::MidiFile midi;
        juce::FileInputStream in (file);

        if (! in.openedOk() || ! midi.readFrom (in))
            return {};

        // Uses the tempo event in the file, so it must run before the tracks are copied out. A
        // file that can't be read gives an empty sequence, which renderSamplerProcess takes as
        // failure.
        midi.convertTimestampTicksToSeconds();
        juce::MidiMessageSequence all;

        for (int t = 0; t < midi.getNumTracks(); ++t)
            all.addSequence (*midi.getTrack (t), 0.0);

        // The render loop walks the events once, front to back, so the merged tracks have to be in
        // time order.
        all.sort();
        return all;
    }

    /** The sampler's process: imports the instrument, renders the MIDI file block by block
        and writes the WAV file (32-bit float, so that a level above full scale shows). */
    int renderSamplerProcess (const juce::File& sfz, const juce::File& midiFile, const juce::File& output, double seconds)
    {
        juce::ScopedJuceInitialiser_GUI framework;
        PluginsManager::getInstance();
        const auto events = readMidi (midiFile);
        bool ok = events.getNumEvents() > 0;

        {
            // The inner scope ends the processor's life before PluginsManager is deleted and
            // before the JUCE framework shuts down.
            KVVirorov::VirorovAudioProcessor processor (false);
            ok = ok && processor.importSfz (sfz);
            processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
            processor.prepareToPlay (sampleRate, blockSize);
            waitForGraph (processor);

            const int totalFrames = (int) (seconds * sampleRate);
            juce::AudioBuffer<float> block (2, blockSize);
            juce::MidiBuffer midi;
            int event = 0;

            output.deleteFile();
            juce::WavAudioFormat wav;
            std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (output), sampleRate,
                                                                                  2, 32, {}, 0));
            ok = ok && writer != nullptr;

            for (int start = 0; ok && start < totalFrames; start += blockSize)
            {
                const int n = std::min (blockSize, totalFrames - start);
                midi.clear();

                // The event index carries over from block to block, and the first event beyond the
                // current block stops the walk until its own block comes. An event at frame 48000
                // waits for the block starting at 47616 and lands at offset 384. Messages other
                // than notes are passed over.
                for (; event < events.getNumEvents(); ++event)
                {
                    const auto& message = events.getEventPointer (event)->message;
                    const int frame = (int) (message.getTimeStamp() * sampleRate);

                    if (frame >= start + n)
                        break;

                    if (message.isNoteOnOrOff())
                        midi.addEvent (message, std::max (0, frame - start));
                }

                // Refers to the memory of block without copying it, and is shorter when the length
                // is no multiple of 512: 2 s is 96000 frames, so the last block holds 256.
                juce::AudioBuffer<float> view (block.getArrayOfWritePointers(), 2, n);

                {
                    // Held around the call as JUCE's own players do it, so that code taking the
                    // same lock can't change the processor in the middle of a block.
                    const juce::ScopedLock sl (processor.getCallbackLock());
                    processor.processBlock (view, midi);
                }

                writer->writeFromAudioSampleBuffer (view, 0, n);
            }

            // Destroying the writer completes the WAV header with the final length and closes the
            // file, which the parent process reads later.
            writer.reset();
            processor.releaseResources();
        }

        PluginsManager::deleteInstance();
        return ok ? 0 : 1;
    }

    /** Runs a program (no shell) with its output thrown away; its wall and CPU time. */
    Times runProcess (const juce::StringArray& args, bool& ok)
    {
        // posix_spawnp wants writable, null-terminated strings. Each argument gets its own buffer,
        // and argv points into those; when storage grows it moves the inner vectors but not their
        // heap memory, so the earlier pointers stay valid.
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
        // The chain waits only for a child that did start, and counts a signal or a non-zero exit
        // code as failure. Reaping the child here is also what makes its CPU time show up in the
        // second childrenCpuSeconds reading.
        ok = posix_spawnp (&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0
             && waitpid (pid, &status, 0) == pid && WIFEXITED (status) && WEXITSTATUS (status) == 0;
        posix_spawn_file_actions_destroy (&actions);

        return { std::chrono::duration<double> (Clock::now() - wallStart).count(), childrenCpuSeconds() - cpuStart };
    }

    Times renderFluidSynth (const juce::File& soundFont, const juce::File& midiFile, const juce::File& output, bool& ok)
    {
        return runProcess ({ "fluidsynth", "-ni", "-F", output.getFullPathName(), "-r", "48000",
                             soundFont.getFullPathName(), midiFile.getFullPathName() }, ok);
    }

    Times renderSampler (const juce::File& sfz, const juce::File& midiFile, const juce::File& output, double seconds, bool& ok)
    {
        // Starting this same executable again makes program start, SFZ import and file writing
        // count for the sampler, just as start-up and font loading count for FluidSynth. The flag
        // and four values must match the argument count and order main checks.
        const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile);
        return runProcess ({ self.getFullPathName(), "--render-sampler", sfz.getFullPathName(), midiFile.getFullPathName(),
                             output.getFullPathName(), juce::String (seconds) }, ok);
    }

    // The defaults equal the floors levelOf applies, so a missing or empty file reads the same as
    // silence: 10 * log10 (1e-20) and 20 * log10 (1e-10) are both -200.
    struct Level
    {
        double rmsDecibels = -200.0, peakDecibels = -200.0;
        int clipped = 0;
    };

    Level levelOf (const juce::File& wavFile)
    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (new juce::FileInputStream (wavFile), true));

        if (reader == nullptr || reader->lengthInSamples <= 0)
            return {};

        juce::AudioBuffer<float> audio ((int) reader->numChannels, (int) reader->lengthInSamples);
        reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
        Level level;
        double sum = 0.0;
        float peak = 0.0f;

        for (int c = 0; c < audio.getNumChannels(); ++c)
        {
            for (int i = 0; i < audio.getNumSamples(); ++i)
            {
                const auto x = std::abs (audio.getSample (c, i));
                sum += (double) x * x;
                peak = std::max (peak, x);
                // Counts samples of either sign in each channel, so a frame at full scale on both
                // sides adds two.
                level.clipped += x >= 1.0f ? 1 : 0;
            }
        }

        const auto count = (double) audio.getNumChannels() * audio.getNumSamples();
        // Ten times the logarithm of the mean square is the RMS level in decibels, with no square
        // root needed: a steady 0.5 gives 0.25, or about -6 dB.
        level.rmsDecibels = 10.0 * std::log10 (std::max (sum / count, 1.0e-20));
        level.peakDecibels = 20.0 * std::log10 (std::max ((double) peak, 1.0e-10));
        return level;
    }
}

int main (int argc, char** argv)
{
    // Has to come before the normal arguments are read, since the child would otherwise start a
    // benchmark of its own. The benchmark takes at most four arguments, so a count of 6 doesn't
    // collide with it.
    if (argc == 6 && juce::String (argv[1]) == "--render-sampler")
        return renderSamplerProcess (juce::File (argv[2]), juce::File (argv[3]), juce::File (argv[4]), std::atof (argv[5]));

    // Text that is no number becomes 0 in atoi and atof, and the check below then answers with the
    // usage line.
    const int runs = argc > 1 ? std::atoi (argv[1]) : 5;
    const double seconds = argc > 2 ? std::atof (argv[2]) : 60.0;
    const juce::File largeFont (argc > 3 ? juce::String (argv[3]) : juce::String ("/usr/share/sounds/sf2/FluidR3_GM.sf2"));
    const juce::File smallFont (argc > 4 ? juce::String (argv[4]) : juce::String ("/usr/share/sounds/sf2/TimGM6mb.sf2"));

    if (runs <= 0 || seconds < 2.0)
    {
        std::fprintf (stderr, "usage: bench_render_race [runs > 0] [seconds >= 2] [large sound font] [small sound font]\n");
        return 2;
    }

    // Both fonts are checked before anything is written or rendered, so a missing one shows at
    // once and not in the middle of the first run.
    for (const auto& [font, package] : { std::pair (largeFont, "fluid-soundfont-gm"), std::pair (smallFont, "timgm6mb-soundfont") })
    {
        if (! font.existsAsFile())
        {
            std::fprintf (stderr, "sound font %s missing (Debian package %s)\n", font.getFullPathName().toRawUTF8(), package);
            return 1;
        }
    }

    juce::ScopedJuceInitialiser_GUI framework;

    // Only supplies an unused name; the folder itself is created here and removed with its
    // contents by deleteRecursively.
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
    std::printf ("each a whole process on the same MIDI file:\n"
                 "  sampler:    bench_render_race --render-sampler race.sfz chords.mid out.wav\n"
                 "  fluidsynth: fluidsynth -ni -F out.wav -r 48000 <%s | %s> chords.mid\n\n",
                 largeFont.getFileName().toRawUTF8(), smallFont.getFileName().toRawUTF8());

    struct Peer
    {
        const char* name;
        std::vector<double> wall, cpu;
        juce::File output;
    };

    // The order is fixed: the index picks the matching entry in times and ok, and entry 0 is the
    // sampler, which the ratios at the end divide by the others.
    Peer peers[] = { { "sampler", {}, {}, folder.getChildFile ("sampler.wav") },
                     { "fluid large", {}, {}, folder.getChildFile ("fluid-large.wav") },
                     { "fluid small", {}, {}, folder.getChildFile ("fluid-small.wav") } };

    for (int run = 0; run < runs; ++run)
    {
        bool ok[3] = {};
        // A braced list is evaluated from left to right, so the three processes run one at a time
        // and don't compete for the cores. Taking turns within each run spreads slow changes in
        // the machine's speed over all three.
        const Times times[3] = { renderSampler (sfz, midiFile, peers[0].output, seconds, ok[0]),
                                 renderFluidSynth (largeFont, midiFile, peers[1].output, ok[1]),
                                 renderFluidSynth (smallFont, midiFile, peers[2].output, ok[2]) };

        std::printf ("run %d:", run + 1);

        for (int p = 0; p < 3; ++p)
        {
            if (! ok[p])
            {
                std::fprintf (stderr, "\nrun %d failed (%s)\n", run + 1, peers[p].name);
                folder.deleteRecursively();
                return 1;
            }

            peers[p].wall.push_back (times[p].wall);
            peers[p].cpu.push_back (times[p].cpu);
            std::printf ("  %s %.3f s wall %.3f s CPU%s", peers[p].name, times[p].wall, times[p].cpu, p < 2 ? " |" : "\n");
        }
    }

    std::printf ("\n%-12s %12s %12s %12s %12s %10s\n", "median", "wall (s)", "CPU (s)", "RMS (dBFS)", "peak (dBFS)", "clipped");

    for (auto& peer : peers)
    {
        // Each run overwrites the output files, so the level is that of the last run, while the
        // times are medians over all runs.
        const auto level = levelOf (peer.output);
        std::printf ("%-12s %12.3f %12.3f %12.1f %12.1f %10d\n", peer.name, median (peer.wall), median (peer.cpu),
                     level.rmsDecibels, level.peakDecibels, level.clipped);
    }

    // Divides the medians rather than taking a median of per-run ratios: 1.5 s against 3.0 s
    // prints 0.50.
    for (int p = 1; p < 3; ++p)
        std::printf ("ratio sampler / %-11s %8.2f wall %8.2f CPU   (below 1 is faster)\n", peers[p].name,
                     median (peers[0].wall) / median (peers[p].wall), median (peers[0].cpu) / median (peers[p].cpu));

    folder.deleteRecursively();
    return 0;
}
