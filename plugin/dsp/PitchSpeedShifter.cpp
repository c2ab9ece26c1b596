#include "plugin/dsp/PitchSpeedShifter.h"

#include <algorithm>

namespace DSP
{
    PitchSpeedShifter::BiasedAudioSampleBuffer::~BiasedAudioSampleBuffer()
    {
        deallocBuffers();
    }

    void PitchSpeedShifter::BiasedAudioSampleBuffer::setSize (int channels, int newSize, int newBias)
    {
        deallocBuffers();

        numChannels = std::max (0, channels);
        size = std::max (0, newSize);
        bias = std::max (0, newBias);

        for (int c = 0; c < numChannels; ++c)
        {
            allocations.emplace_back (new float[(size_t) (size + bias)]());
            channelPointers.push_back (allocations.back().get() + bias);
        }
    }

    void PitchSpeedShifter::BiasedAudioSampleBuffer::deallocBuffers()
    {
        channelPointers.clear();
        allocations.clear();
    }

    //==============================================================================
    PitchSpeedShifter::PitchSpeedShifter() = default;
    PitchSpeedShifter::~PitchSpeedShifter() = default;

    void PitchSpeedShifter::init (int numChannels, int size)
    {
        buffer.setSize (numChannels, size, 1);

        const juce::ScopedLock sl (lock);
        readPosition = 0.0f;
        endOfSource = false;
        numValidSamples = 0;
    }

    void PitchSpeedShifter::reset()
    {
        const juce::ScopedLock sl (lock);
        readPosition = 0.0f;
        endOfSource = false;
        numValidSamples = 0;
    }

    void PitchSpeedShifter::setPitchFactor (float x)
    {
        // Set from the audio thread before every read: while a preparation holds the state,
        // the factor waits for the next call rather than the audio thread for the lock.
        const juce::ScopedTryLock sl (lock);

        if (sl.isLocked())
            pitchFactor = x * basePitchFactor;
    }

    void PitchSpeedShifter::setBasePitchFactor (float b)
    {
        basePitchFactor = b;

        const juce::ScopedLock sl (lock);

        if (pitchFactor > 0.0f)
            pitchFactor = pitchFactor * b;
    }

    float PitchSpeedShifter::getPitchFactor() const
    {
        const juce::ScopedLock sl (lock);
        return pitchFactor;
    }

    bool PitchSpeedShifter::hasReachedEndOfSource() const
    {
        const juce::ScopedLock sl (lock);
        return endOfSource;
    }

    int PitchSpeedShifter::readWithPitchShift (float* const* output, int numFrames)
    {
        // The audio thread never waits: while a preparation holds the reading state, this
        // call delivers silence and leaves the position where it was.
        const juce::ScopedTryLock sl (lock);

        if (! sl.isLocked())
        {
            for (int c = 0; c < buffer.getNumChannels(); ++c)
                std::fill (output[c], output[c] + std::max (0, numFrames), 0.0f);

            return std::max (0, numFrames);
        }

        if (endOfSource)
            return 0;

        const int numChannels = buffer.getNumChannels();
        const int bias = buffer.getBias();
        float** channels = buffer.getArrayOfWritePointers();
        const float factor = pitchFactor;
        int i = 0;

        while (i < numFrames)
        {
            // The position only moves forwards; a factor that is negative or not a number
            // must not walk it off the front of the history.
            if (! (readPosition >= 0.0f))
                readPosition = 0.0f;

            if (readPosition >= (float) numValidSamples)
            {
                readPosition -= (float) numValidSamples;

                for (int c = 0; c < numChannels; ++c)
                    for (int h = 0; h < bias; ++h)
                        channels[c][h - bias] = channels[c][numValidSamples - bias + h];

                const int grabbed = grabSamplesToProcess (channels, buffer.getSize());
                numValidSamples = juce::jlimit (0, buffer.getSize(), grabbed);

                if (numValidSamples > 0)
                    continue;

                endOfSource = true;
                break;
            }

            // The frames up to the end of the valid ones: those read from this block.
            const float valid = (float) numValidSamples;

            if (factor == 1.0f && readPosition == (float) (int) readPosition)
            {
                // At unit pitch on a whole position every frame is a stored one: copied.
                const int k = (int) readPosition;
                const int n = std::min (numFrames - i, numValidSamples - k);

                for (int c = 0; c < numChannels; ++c)
                    std::copy (channels[c] + k - 1, channels[c] + k - 1 + n, output[c] + i);

                readPosition += (float) n;
                i += n;
                continue;
            }

            for (; i < numFrames && readPosition >= 0.0f && readPosition < valid; ++i)
            {
                const int k = (int) readPosition;
                const float f = readPosition - (float) k;

                for (int c = 0; c < numChannels; ++c)
                    output[c][i] = channels[c][k - 1] * (1.0f - f) + channels[c][k] * f;

                readPosition += factor;
            }
        }

        return i;
    }
}
