// Renders a preview of a multi-sample instrument through Quietforge, started as a child
// process by the plug-in side's launcher exactly as the plug-in starts it, and the same MIDI
// file through FluidSynth with a General MIDI sound font:
//
//     fluidsynth -ni -F out.wav /usr/share/sounds/sf2/FluidR3_GM.sf2 in.mid
//
// Both write a 16-bit WAV file at 44.1 kHz. Prints the wall-clock time of each (process start
// to file written), and their ratio; Quietforge's Ogg Vorbis preview is timed as well.
//
//     bench_quietforge [seconds of MIDI, default 60]

#include "plugin/host/PluginsManager.h"
#include "plugin/virorov/processor/VirorovAudioProcessor.h"
#include "render/MasterProcessorRenderer.h"
#include "render/PreviewRendererManager.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <stdlib.h>

namespace juce
{
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);   // the framework's Linux loop step
}

namespace
{
    using namespace KVVirorov;

    const double sampleRate = 44100.0;
    const int numSamples = 12, lowestRoot = 36;     // one recorded note every four semitones

    /** Two seconds of a plucked string: partials that fade, the upper ones faster. */
    juce::AudioBuffer<float> makeNote (double hz)
    {
        juce::AudioBuffer<float> audio (2, (int) (2.0 * sampleRate));

        for (int i = 0; i < audio.getNumSamples(); ++i)
        {
            const double t = i / sampleRate, w = juce::MathConstants<double>::twoPi * hz * t;
            double v = 0.0;

            for (int k = 1; k <= 4; ++k)
                v += std::exp (-t * k) * std::sin (k * w) / (2.0 * k);

            audio.setSample (0, i, (float) v);
            audio.setSample (1, i, (float) (0.95 * v));
        }

        return audio;
    }

    /** Twelve recorded notes over the keyboard (WAV files named by their key), imported and
        saved by the sampler's own code as it imports a user's files. The active preset's name,
        or empty text when the import fails. */
    juce::String writeInstrument (const juce::File& file)
    {
        const auto recordings = file.getParentDirectory().getChildFile ("recordings");
        recordings.createDirectory();
        std::vector<juce::File> notes;

        for (int s = 0; s < numSamples; ++s)
        {
            const int key = lowestRoot + 4 * s;
            const auto wav = recordings.getChildFile (juce::MidiMessage::getMidiNoteName (key, true, true, 3) + ".wav");
            const auto audio = makeNote (440.0 * std::pow (2.0, (key - 69) / 12.0));
            std::unique_ptr<juce::AudioFormatWriter> writer (juce::WavAudioFormat().createWriterFor (
                new juce::FileOutputStream (wav), sampleRate, 2, 24, {}, 0));

            if (writer == nullptr || ! writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()))
                return {};

            notes.push_back (wav);
        }

        VirorovAudioProcessor sampler (false);

        if (! sampler.importAudios (notes) || ! sampler.saveCurrentSound (file) || sampler.getActivePreset() == nullptr)
            return {};

        return sampler.getActivePreset()->getName();
    }

    /** Four-note chords every half second, each held for a second, over `seconds`; 480 PPQ at
        120 beats per minute. */
    void writeMidi (const juce::File& file, double seconds)
    {
        juce::MidiMessageSequence track;
        track.addEvent (juce::MidiMessage::tempoMetaEvent (500000), 0.0);
        const int ticksPerSecond = 960;
        int chord = 0;

        for (double t = 0.0; t + 1.0 <= seconds; t += 0.5, ++chord)
        {
            for (int n = 0; n < 4; ++n)
            {
                const int key = 40 + (chord * 5) % 36 + 4 * n;
                track.addEvent (juce::MidiMessage::noteOn (1, key, (juce::uint8) 90), t * ticksPerSecond);
                track.addEvent (juce::MidiMessage::noteOff (1, key), (t + 1.0) * ticksPerSecond);
            }
        }

        track.addEvent (juce::MidiMessage::controllerEvent (1, 7, 100), seconds * ticksPerSecond);
        track.updateMatchedPairs();

        juce::MidiFile midi;
        midi.setTicksPerQuarterNote (480);
        midi.addTrack (track);
        file.deleteFile();
        juce::FileOutputStream out (file);
        midi.writeTo (out);
    }

    struct EndWatch : public MasterProcessorRenderer::MasterProcessorRendererListener
    {
        void renderingStarted() override    {}
        void renderingFinished() override   { finished = true; }
        bool finished = false;
    };

    /** Seconds from the launch to the reply, or -1. */
    double runQuietforge (const juce::File& instrument, const juce::String& preset, const juce::File& midiFile,
                          const juce::File& output)
    {
        juce::MidiFile midi;
        PreviewRendererManager::readMidiFileInSeconds (midiFile, midi);
        juce::MidiMessageSequence sequence;
        sequence.addSequence (*midi.getTrack (0), 0.0);

        QuietforgeIPCMessage request;
        request.setProperties (QuietforgeIPCMessage::samplerRendererName, sequence, output.getFullPathName(),
                               sampleRate, instrument.getFullPathName());
        request.setProperty ("PresetName", preset, nullptr);

        output.deleteFile();
        MasterProcessorRenderer launcher;
        EndWatch watch;
        const auto start = std::chrono::steady_clock::now();

        if (! launcher.launchChildProcessAndRender (request, &watch))
            return -1.0;

        // The end arrives on the message thread: deliver its messages until then.
        while (! watch.finished)
            if (! juce::dispatchNextMessageOnSystemQueue (true))
                juce::Thread::sleep (1);

        const double elapsed = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        return output.existsAsFile() ? elapsed : -1.0;
    }

    double runFluidSynth (const juce::File& midiFile, const juce::File& output)
    {
        output.deleteFile();
        juce::ChildProcess fluid;
        const auto start = std::chrono::steady_clock::now();

        if (! fluid.start (juce::StringArray { "fluidsynth", "-ni", "-F", output.getFullPathName(),
                                               "/usr/share/sounds/sf2/FluidR3_GM.sf2", midiFile.getFullPathName() }, 0))
            return -1.0;

        fluid.waitForProcessToFinish (-1);
        const double elapsed = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        return output.existsAsFile() ? elapsed : -1.0;
    }
}

int main (int argc, char** argv)
{
    const double seconds = argc > 1 ? juce::jmax (2.0, juce::String (argv[1]).getDoubleValue()) : 60.0;

    juce::ScopedJuceInitialiser_GUI framework;
    const juce::File work (juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("kv-bench-quietforge"));
    work.deleteRecursively();
    work.createDirectory();

    // The launcher finds the program where the plug-in looks for it: a home of our own.
    setenv ("HOME", work.getFullPathName().toRawUTF8(), 1);
    const auto installed = PluginsManager::getMiscFolder().getChildFile ("Quietforge");
    installed.getParentDirectory().createDirectory();
    juce::File (KV_QUIETFORGE_EXECUTABLE).createSymbolicLink (installed, true);

    const auto instrument = work.getChildFile ("Bench/Bench.sound");
    const auto midiFile = work.getChildFile ("in.mid");

    const auto preset = writeInstrument (instrument);

    if (preset.isEmpty())
    {
        std::printf ("could not write the instrument\n");
        return 1;
    }

    writeMidi (midiFile, seconds);

    const double quietforge = runQuietforge (instrument, preset, midiFile, work.getChildFile ("quietforge.wav"));
    const double quietforgeOgg = runQuietforge (instrument, preset, midiFile, work.getChildFile ("quietforge.ogg"));
    const double fluidsynth = runFluidSynth (midiFile, work.getChildFile ("fluidsynth.wav"));

    std::printf ("%.0f s of four-note chords, 12-sample instrument, 44.1 kHz 16-bit WAV\n", seconds);
    std::printf ("Quietforge (process, WAV):  %.3f s\n", quietforge);
    std::printf ("Quietforge (process, Ogg):  %.3f s\n", quietforgeOgg);
    std::printf ("FluidSynth -ni -F (WAV):    %.3f s\n", fluidsynth);

    if (quietforge > 0.0 && fluidsynth > 0.0)
        std::printf ("ratio Quietforge / FluidSynth: %.2f (below 1: Quietforge is faster)\n", quietforge / fluidsynth);
    else
    {
        std::printf ("a render failed; the render log:\n%s\n", PluginsManager::getMiscFolder().getChildFile ("Preview Rendering/Log.txt")
                                                                  .loadFileAsString().toRawUTF8());
        return 1;
    }

    work.deleteRecursively();
    return 0;
}
