#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

namespace DSP
{
    /**
        Base of a source played at a variable rate: the derived class hands over blocks of
        source audio through grabSamplesToProcess(), and readWithPitchShift() reads them with
        linear interpolation at the pitch factor. One history sample before each block keeps
        the interpolation seamless from block to block.

        Preparation (sample-rate changes) and rendering reach the reading state from different
        threads, so the pitch factor, read position, end flag and valid count are guarded by a
        lock. Reading only tries it, once per call: the audio thread never waits for a
        preparation (it gets silence for that call instead).
    */
    class PitchSpeedShifter
    {
    public:
        /** Per-channel storage whose indices run from -bias to size - 1: the bias samples
            before index 0 hold the end of the previous block. */
        class BiasedAudioSampleBuffer
        {
        public:
            BiasedAudioSampleBuffer() = default;
            ~BiasedAudioSampleBuffer();

            void setSize (int numChannels, int size, int bias);
            void deallocBuffers();

            int getNumChannels() const noexcept   { return numChannels; }
            int getSize() const noexcept          { return size; }
            int getBias() const noexcept          { return bias; }

            /** Channel pointers, each pointing at index 0 (bias samples into its storage). */
            float** getArrayOfWritePointers() noexcept { return channelPointers.data(); }
            float* getWritePointer (int channel) noexcept { return channelPointers[(size_t) channel]; }

        private:
            int bias = 0, size = 0, numChannels = 0;
            std::vector<std::unique_ptr<float[]>> allocations;
            std::vector<float*> channelPointers;

            JUCE_DECLARE_NON_COPYABLE (BiasedAudioSampleBuffer)
        };

        PitchSpeedShifter();
        virtual ~PitchSpeedShifter();

        /** Sizes the block buffer (one history sample) and starts reading from the beginning. */
        void init (int numChannels, int size);

        /** Starts reading from the beginning of the source. */
        void reset();

        /** The playback-rate factor: x times the base pitch factor. */
        void setPitchFactor (float x);
        void setBasePitchFactor (float b);

        float getPitchFactor() const;
        float getBasePitchFactor() const noexcept { return basePitchFactor; }
        bool hasReachedEndOfSource() const;

        /**
            Fills up to numFrames frames of every buffer channel of output by linear
            interpolation at the pitch factor, pulling new blocks from grabSamplesToProcess()
            as the read position passes the valid ones. Answers the number of frames delivered:
            fewer than asked when the source has ended. Allocates nothing and takes the lock
            only if it is free: while another thread holds it, the frames are silence and the
            position stays. At unit pitch on a whole position the frames are copied.
        */
        int readWithPitchShift (float* const* output, int numFrames);

        juce::CriticalSection& getLock() noexcept { return lock; }

    protected:
        /** Writes up to maximum samples into each destination channel and answers how many. */
        virtual int grabSamplesToProcess (float** destination, int maximum) = 0;

        BiasedAudioSampleBuffer& getBuffer() noexcept { return buffer; }

    private:
        float pitchFactor = 1.0f;
        float readPosition = 0.0f;
        bool endOfSource = false;
        int numValidSamples = 0;
        juce::CriticalSection lock;
        float basePitchFactor = 1.0f;
        BiasedAudioSampleBuffer buffer;

        JUCE_DECLARE_NON_COPYABLE (PitchSpeedShifter)
    };
}
