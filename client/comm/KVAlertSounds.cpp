/*
 * Synthesises the alert sounds from short lists of notes and encodes each as a WAV held in memory.
 * Each accessor builds its sound on the first call in a function-local static, so the returned
 * reference stays valid and later calls cost nothing.
 */
#include "client/comm/KVAlertSounds.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace
{
    struct Note { double hz; double startSeconds; double seconds; };

    /** A soft sine chime of the given notes, as a 16-bit mono WAV file at 44100 Hz. */
    juce::MemoryBlock chime (std::initializer_list<Note> notes)
    {
        constexpr double rate = 44100.0;
        // The latest note end sets the length: for the send sound 0.08 + 0.25 gives 0.33 s.
        double total = 0;
        for (const auto& n : notes)
            total = juce::jmax (total, n.startSeconds + n.seconds);

        juce::AudioBuffer<float> audio (1, (int) (total * rate) + 1);
        audio.clear();
        for (const auto& n : notes)
        {
            const int start = (int) (n.startSeconds * rate);
            const int length = (int) (n.seconds * rate);
            for (int i = 0; i < length && start + i < audio.getNumSamples(); ++i)
            {
                const double t = i / rate;
                // The gain rises to full within 5 ms (t * 200), which avoids a click, and decays
                // to about 0.0025 at the note's end.
                const double envelope = std::exp (-6.0 * t / n.seconds) * juce::jmin (1.0, t * 200.0);
                // Added, not set, so overlapping notes mix. Two at 0.3 each stay below full scale.
                audio.addSample (0, start + i, (float) (0.3 * envelope * std::sin (juce::MathConstants<double>::twoPi * n.hz * t)));
            }
        }

        juce::MemoryBlock data;
        {
            // The writer owns the stream and completes the WAV header when destroyed, so this
            // scope must close before data is returned.
            auto* out = new juce::MemoryOutputStream (data, false);
            std::unique_ptr<juce::AudioFormatWriter> writer (juce::WavAudioFormat().createWriterFor (out, rate, 1, 16, {}, 0));
            if (writer == nullptr)
                delete out;
            else
                writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
        }
        return data;
    }
}

const juce::MemoryBlock& KVAlertSounds::chatSend_wav()
{
    static const auto data = chime ({ { 880.0, 0.0, 0.18 }, { 1318.5, 0.08, 0.25 } });
    return data;
}

const juce::MemoryBlock& KVAlertSounds::chatReceive_wav()
{
    static const auto data = chime ({ { 1318.5, 0.0, 0.18 }, { 987.8, 0.1, 0.3 } });
    return data;
}

const juce::MemoryBlock& KVAlertSounds::invitationAndMisc_wav()
{
    static const auto data = chime ({ { 659.3, 0.0, 0.2 }, { 830.6, 0.12, 0.2 }, { 987.8, 0.24, 0.35 } });
    return data;
}
