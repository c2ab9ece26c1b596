/*
 * Synthesises small sounds and pictures and puts them into a StoredFiles under names that begin
 * with "demo/". The sound functions fill a mono float buffer and share one WAV encoder, while
 * pictures are painted in memory and encoded as PNG. Encoded files travel as byte strings, and the
 * storing functions return the name they used. Random generators start from fixed or caller-given
 * seeds, so repeated calls draw the same numbers.
 */
#include "DemoAssets.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>

namespace
{
    // Sets both the time step of the synthesis and the rate in the WAV header, so pitch and length
    // stay right if it changes.
    constexpr double sampleRate = 22050.0;

    std::string wavOf (const juce::AudioBuffer<float>& samples)
    {
        // Declared outside the inner scope because its bytes are complete, and its size trimmed to
        // them, only once the writer and its stream are gone.
        juce::MemoryBlock block;
        {
            juce::WavAudioFormat wav;
            // The writer owns the stream and writes the header when it goes.
            std::unique_ptr<juce::AudioFormatWriter> writer (
                wav.createWriterFor (new juce::MemoryOutputStream (block, false), sampleRate, 1, 16, {}, 0));
            if (writer == nullptr)
                return {};
            writer->writeFromAudioSampleBuffer (samples, 0, samples.getNumSamples());
        }
        return std::string (static_cast<const char*> (block.getData()), block.getSize());
    }
}

namespace demo
{
    std::string toneWav (double frequency, double seconds)
    {
        const int length = (int) (seconds * sampleRate);
        juce::AudioBuffer<float> samples (1, length);
        for (int i = 0; i < length; ++i)
        {
            const double t = i / sampleRate;
            // Rises linearly over the first 5 ms (t * 200 reaches 1 at 0.005) to avoid a click,
            // and decays to about 8% by the end whatever the length.
            const double envelope = std::exp (-2.5 * t / seconds) * std::min (1.0, t * 200.0);
            const double value = std::sin (juce::MathConstants<double>::twoPi * frequency * t)
                               + 0.3 * std::sin (juce::MathConstants<double>::twoPi * frequency * 2.0 * t);
            samples.setSample (0, i, (float) (0.4 * envelope * value));
        }
        return wavOf (samples);
    }

    std::string drumWav (bool noise, double seconds)
    {
        const int length = (int) (seconds * sampleRate);
        juce::AudioBuffer<float> samples (1, length);
        juce::Random random (noise ? 7 : 3);
        double phase = 0.0;
        for (int i = 0; i < length; ++i)
        {
            const double t = i / sampleRate;
            double value;
            if (noise)
            {
                value = (random.nextFloat() * 2.0f - 1.0f) * std::exp (-18.0 * t);
            }
            else
            {
                // The pitch falls from 170 Hz towards 50 Hz, so the phase is summed step by step;
                // multiplying the current frequency by t would bend the sweep.
                phase += juce::MathConstants<double>::twoPi * (50.0 + 120.0 * std::exp (-30.0 * t)) / sampleRate;
                value = std::sin (phase) * std::exp (-6.0 * t);
            }
            samples.setSample (0, i, (float) (0.7 * value));
        }
        return wavOf (samples);
    }

    std::string picturePng (juce::Colour from, juce::Colour to, int size, int seed)
    {
        juce::Image image (juce::Image::RGB, size, size, true, juce::SoftwareImageType());
        {
            juce::Graphics g (image);
            g.setGradientFill (juce::ColourGradient (from, 0.0f, 0.0f, to, (float) size, (float) size, false));
            g.fillAll();

            juce::Random random (seed);
            for (int i = 0; i < 4; ++i)
            {
                // Between 20% and 50% of the side, so 32 to 80 pixels at size 160; the offsets
                // below keep the whole circle inside.
                const float diameter = size * (0.2f + 0.3f * random.nextFloat());
                g.setColour (juce::Colours::white.withAlpha (0.15f + 0.2f * random.nextFloat()));
                g.fillEllipse (random.nextFloat() * (size - diameter), random.nextFloat() * (size - diameter), diameter, diameter);
            }
        }

        juce::MemoryOutputStream bytes;
        juce::PNGImageFormat png;
        png.writeImageToStream (image, bytes);
        return std::string (static_cast<const char*> (bytes.getData()), bytes.getDataSize());
    }

    std::string store (StoredFiles& files, const std::string& name, const std::string& bytes)
    {
        files.put ("demo/" + name, bytes);
        return "demo/" + name;
    }

    std::string storePicture (StoredFiles& files, const std::string& name, juce::Colour from, juce::Colour to, int seed)
    {
        const auto stored = "demo/pictures/" + name + ".png";
        // Draws only when the name is absent, so a stored picture stays even if the colours or
        // seed differ, whereas store() puts its bytes every time.
        if (! files.has (stored))
            files.put (stored, picturePng (from, to, 160, seed));
        return stored;
    }
}
