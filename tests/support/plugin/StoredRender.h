#pragma once

// Stored renders: short scenes rendered once and kept under tests/fixtures/renders as raw
// little-endian 32-bit floats, channels interleaved. A speed change of the signal path must
// give the same audio, so the tests compare today's output with those files, never with
// output of the code under test.
//
// KV_WRITE_RENDERS=1 in the environment (re)writes the files instead of comparing; do that
// only with the code the renders are meant to pin down.

#include <gtest/gtest.h>
#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace stored
{
    inline juce::File renderFile (const juce::String& name)
    {
        return juce::File (KV_TEST_FIXTURES).getChildFile ("renders").getChildFile (name + ".f32");
    }

    inline bool writing()
    {
        const auto* value = std::getenv ("KV_WRITE_RENDERS");
        return value != nullptr && std::strcmp (value, "1") == 0;
    }

    /** Writes the render (when asked to) or compares it with the stored one: same channel
        count and length, and every sample within tolerance (0 asks for identical bits). */
    inline void check (const juce::String& name, const juce::AudioBuffer<float>& audio, float tolerance)
    {
        const auto file = renderFile (name);
        const int channels = audio.getNumChannels(), frames = audio.getNumSamples();

        std::vector<float> interleaved ((size_t) (channels * frames));

        for (int i = 0; i < frames; ++i)
            for (int c = 0; c < channels; ++c)
                interleaved[(size_t) (i * channels + c)] = audio.getSample (c, i);

        static_assert (sizeof (float) == 4, "stored renders are 32-bit floats");

        if (writing())
        {
            file.getParentDirectory().createDirectory();
            ASSERT_TRUE (file.replaceWithData (interleaved.data(), interleaved.size() * sizeof (float))) << name;
            return;
        }

        juce::MemoryBlock stored;
        ASSERT_TRUE (file.loadFileAsData (stored)) << "missing stored render " << file.getFullPathName();
        ASSERT_EQ (stored.getSize(), interleaved.size() * sizeof (float)) << name;

        const auto* expected = static_cast<const float*> (stored.getData());
        float worst = 0.0f;
        size_t worstIndex = 0;

        for (size_t i = 0; i < interleaved.size(); ++i)
        {
            const auto difference = std::abs (interleaved[i] - expected[i]);

            if (! (difference <= worst) || (std::isnan (interleaved[i]) != std::isnan (expected[i])))
            {
                worst = std::isnan (difference) ? INFINITY : difference;
                worstIndex = i;
            }
        }

        if (tolerance == 0.0f)
            EXPECT_EQ (std::memcmp (stored.getData(), interleaved.data(), stored.getSize()), 0)
                << name << ": largest difference " << worst << " at frame " << worstIndex / (size_t) channels;
        else
            EXPECT_LE (worst, tolerance) << name << ": at frame " << worstIndex / (size_t) channels
                                         << " channel " << worstIndex % (size_t) channels;
    }
}
