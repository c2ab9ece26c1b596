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
        const juce::ScopedLock sl (lock);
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
        const juce::ScopedLock sl (lock);

        if (endOfSource)
            return 0;

        const int numChannels = buffer.getNumChannels();
        const int bias = buffer.getBias();
        float** channels = buffer.getArrayOfWritePointers();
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

            const int k = (int) readPosition;
            const float f = readPosition - (float) k;

            for (int c = 0; c < numChannels; ++c)
                output[c][i] = channels[c][k - 1] * (1.0f - f) + channels[c][k] * f;

            readPosition += pitchFactor;
            ++i;
        }

        return i;
    }
}
