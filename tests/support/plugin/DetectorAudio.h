/*
 * Builds test signals in memory and writes them as 16-bit WAV files. A caller makes a silent
 * buffer, mixes tones and clicks into it at times in seconds, and hands it to writeWav with the
 * same rate. Both add functions sum onto what is there, put the same value on every channel and
 * drop what falls past the buffer's end.
 */
#pragma once

// Audio the detector tests write as real files: clicks at known times, sine tones at known
// pitches, melodies of tones with short rests between them.

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <vector>

namespace kvtest
{
    // Twelve notes double the frequency: note 81 gives 440 * 2^(12/12) = 880 Hz.
    inline double midiToHz (int note) { return 440.0 * std::pow (2.0, (note - 69) / 12.0); }

    /** Adds a sine tone with 5 ms fades at both ends. */
    inline void addTone (juce::AudioBuffer<float>& buffer, double rate, double start, double seconds,
                         double hz, float level = 0.5f)
    {
        const int first = (int) std::lround (start * rate);
        const int length = (int) std::lround (seconds * rate);
        const int fade = (int) (0.005 * rate);

        for (int i = 0; i < length && first + i < buffer.getNumSamples(); ++i)
        {
            // At 44100 Hz fade is 220 samples, so sample 110 has gain 0.5. fade is a divisor, so
            // the rate must be high enough to make it at least 1.
            const float envelope = (float) juce::jmin (1.0, juce::jmin (i, length - 1 - i) / (double) fade);
            const float v = level * envelope * (float) std::sin (juce::MathConstants<double>::twoPi * hz * i / rate);

            for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                buffer.addSample (ch, first + i, v);
        }
    }

    /** Adds a click: a 20 ms burst of decaying noise starting at the given time. */
    inline void addClick (juce::AudioBuffer<float>& buffer, double rate, double at, float level = 0.8f)
    {
        // The fixed seed gives every click the same noise, which keeps the files repeatable.
        juce::Random random (1234);
        const int first = (int) std::lround (at * rate);
        const int length = (int) (0.02 * rate);

        for (int i = 0; i < length && first + i < buffer.getNumSamples(); ++i)
        {
            const float v = level * std::exp (-5.0f * (float) i / (float) length) * (random.nextFloat() * 2.0f - 1.0f);

            for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                buffer.addSample (ch, first + i, v);
        }
    }

    inline juce::AudioBuffer<float> silence (int channels, double rate, double seconds)
    {
        juce::AudioBuffer<float> buffer (channels, (int) std::lround (seconds * rate));
        buffer.clear();
        return buffer;
    }

    inline bool writeWav (const juce::File& file, const juce::AudioBuffer<float>& buffer, double rate,
                          const juce::StringPairArray& metadata = {})
    {
        // A JUCE output stream on an existing file appends, so the old file has to go first.
        file.deleteFile();
        auto stream = file.createOutputStream();
        if (stream == nullptr)
            return false;

        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), rate,
                                                                              (unsigned int) buffer.getNumChannels(),
                                                                              16, metadata, 0));
        if (writer == nullptr)
            return false;

        // The writer owns the stream from here on; until it exists, the unique_ptr frees the
        // stream on the early return.
        stream.release();
        return writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
    }
}
