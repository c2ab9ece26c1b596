/*
 * Keeps a running count of audio values, keyed by sample identity, and refuses a sample that would
 * push the count past the limit. The take calls first ask whether a file can store the audio and
 * then hand over to takeAudio, which alone changes the count. The static check runs a whole sound
 * through a budget of its own, so it neither sees nor alters any other budget.
 */
#include "plugin/virorov/model/InstrumentBudget.h"

#include "plugin/virorov/model/Sample.h"
#include "plugin/virorov/model/SampleWaveData.h"
#include "plugin/virorov/model/Sound.h"

namespace KVVirorov
{
    namespace
    {
        /** Bytes an instrument file spends on one value of audio at worst, in tenths: FLAC
            falls back to the plain 24-bit values (3 bytes) with small frame headers when it
            cannot compress, and base 64 makes four characters of three bytes. */
        constexpr juce::int64 worstFileTenthsPerValue = 41;

        /** The rest of an instrument file: the embedded preset, the samples' names and the
            XML around them. */
        constexpr juce::int64 fileBytesBesideAudio = (juce::int64) 256 << 20;
    }

    InstrumentBudget::Limits InstrumentBudget::Limits::forValues (juce::int64 maxValues) noexcept
    {
        Limits limits;
        limits.maxValues = juce::jmax ((juce::int64) 0, maxValues);
        // Dividing by ten before multiplying keeps the product small; the extra 41 covers the at
        // most nine values the division drops. The standard 268435456 values give 26843545 * 41 +
        // 41 + 268435456 = 1369020842 bytes.
        limits.maxFileBytes = limits.maxValues / 10 * worstFileTenthsPerValue + worstFileTenthsPerValue + fileBytesBesideAudio;
        return limits;
    }

    InstrumentBudget::Limits InstrumentBudget::Limits::standard() noexcept
    {
        return forValues (standardMaxValues);
    }

    InstrumentBudget::InstrumentBudget (Limits l) : limits (l)
    {
    }

    juce::Result InstrumentBudget::takeAudio (const juce::String& identity, juce::int64 numFrames, int numChannels)
    {
        // Comes before the shape is looked at, so a known identity passes even when the budget is
        // full.
        if (counted.count (identity) != 0)
            return juce::Result::ok();

        // A negative count becomes 0, so no sample can hand values back to the budget.
        const auto values = juce::jmax ((juce::int64) 0, numFrames) * juce::jmax (0, numChannels);

        // An exact fit passes: with a limit of 100 and 60 taken, 40 more are accepted and 41 are
        // refused.
        if (values > getValuesLeft())
            return juce::Result::fail ("with it the instrument's samples would hold "
                                       + juce::String (valuesTaken + values) + " values of audio (frames times channels), more than the "
                                       + juce::String (limits.maxValues) + " one instrument may hold");

        // Both changes follow the test, so a refused sample leaves the budget as it was and can be
        // offered again.
        valuesTaken += values;
        counted.insert (identity);
        return juce::Result::ok();
    }

    juce::Result InstrumentBudget::takeAudio (const Sample& sample)
    {
        return takeAudio (sample.getPath(), sample.getNumFrames(), sample.getData().getNumChannels());
    }

    juce::Result InstrumentBudget::take (const juce::String& identity, juce::int64 numFrames, int numChannels, double sampleRate)
    {
        // Asked even for an identity already counted, and before anything is counted.
        const auto storable = checkStorable (sampleRate, numChannels);
        return storable.failed() ? storable : takeAudio (identity, numFrames, numChannels);
    }

    juce::Result InstrumentBudget::take (const Sample& sample)
    {
        return take (sample.getPath(), sample.getNumFrames(), sample.getData().getNumChannels(), sample.getSampleRate());
    }

    juce::Result InstrumentBudget::check (const Sound& sound, Limits limits)
    {
        InstrumentBudget budget (limits);

        for (int i = 0; i < sound.getNumSamples(); ++i)
        {
            const auto* sample = sound.getSampleAt (i);
            const auto taken = budget.take (*sample);

            if (taken.failed())
            {
                // Falls back from the sample's name to one made from its path, then to its
                // position counted from 1.
                const auto name = sample->getName().isNotEmpty() ? sample->getName() : Sample::nameFromPath (sample->getPath());
                return juce::Result::fail ("Sample \"" + (name.isNotEmpty() ? name : juce::String (i + 1)) + "\": " + taken.getErrorMessage() + ".");
            }
        }

        return juce::Result::ok();
    }

    juce::Result InstrumentBudget::checkStorable (double sampleRate, int numChannels)
    {
        if (SampleWaveData::canEncode (sampleRate, numChannels))
            return juce::Result::ok();

        return juce::Result::fail ("an instrument file cannot store audio of " + juce::String (numChannels) + " channels at "
                                   + juce::String (sampleRate) + " Hz");
    }
}
