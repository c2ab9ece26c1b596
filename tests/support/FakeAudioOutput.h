/*
 * Drives an audio callback through its whole life without hardware. The device only describes a
 * format, which the callback can read when it is told that audio is about to start; the output's
 * own thread then asks the callback for blocks directly. Destruction ends the thread before it
 * reports the stop. The two counters are atomic, so a test can read them while blocks are still
 * being pulled.
 */
#pragma once

// A sound card for tests that have none: a stereo 44100 Hz device with 512-sample blocks, and a
// thread that pulls blocks from a device callback (one a millisecond, faster than real time)
// and counts the blocks that were not silent.

#include <juce_audio_devices/juce_audio_devices.h>

#include <atomic>
#include <thread>

namespace kvtest
{
    struct FakeAudioDevice : public juce::AudioIODevice
    {
        FakeAudioDevice() : juce::AudioIODevice ("fake", "fake") {}
        juce::StringArray getOutputChannelNames() override              { return { "L", "R" }; }
        juce::StringArray getInputChannelNames() override               { return {}; }
        juce::Array<double> getAvailableSampleRates() override          { return { 44100.0 }; }
        juce::Array<int> getAvailableBufferSizes() override             { return { 512 }; }
        int getDefaultBufferSize() override                             { return 512; }
        juce::String open (const juce::BigInteger&, const juce::BigInteger&, double, int) override { return {}; }
        void close() override                                           {}
        bool isOpen() override                                          { return true; }
        // Starts nothing: the blocks come from the thread in FakeAudioOutput, not from the device.
        void start (juce::AudioIODeviceCallback*) override              {}
        void stop() override                                            {}
        bool isPlaying() override                                       { return true; }
        juce::String getLastError() override                            { return {}; }
        int getCurrentBufferSizeSamples() override                      { return 512; }
        double getCurrentSampleRate() override                          { return 44100.0; }
        int getCurrentBitDepth() override                               { return 16; }
        // A bit mask: 3 is binary 11, so channels 0 and 1 are both active.
        juce::BigInteger getActiveOutputChannels() const override       { return 3; }
        juce::BigInteger getActiveInputChannels() const override        { return 0; }
        int getOutputLatencyInSamples() override                        { return 0; }
        int getInputLatencyInSamples() override                         { return 0; }
    };

    class FakeAudioOutput
    {
    public:
        explicit FakeAudioOutput (juce::AudioIODeviceCallback& target) : callback (target)
        {
            // Must precede the thread, so that the callback is prepared before its first block.
            callback.audioDeviceAboutToStart (&device);
            thread = std::thread ([this]
            {
                // Reused without clearing, so the callback must write every sample or the previous
                // block's are measured again.
                juce::AudioBuffer<float> out (2, 512);
                while (! stopping)
                {
                    callback.audioDeviceIOCallbackWithContext (nullptr, 0, out.getArrayOfWritePointers(), 2, 512, {});
                    // The peak over both channels decides: 0.02 counts, 0.005 does not.
                    if (out.getMagnitude (0, 512) > 0.01f)
                        ++loudBlocks;
                    // Raised after loudBlocks, so a block counted here has already been judged.
                    ++blocks;
                    // A block holds about 11.6 ms of sound (512 / 44100).
                    std::this_thread::sleep_for (std::chrono::milliseconds (1));
                }
            });
        }

        ~FakeAudioOutput()
        {
            stopping = true;
            // Waits out the block in progress, so none is requested after audioDeviceStopped.
            thread.join();
            callback.audioDeviceStopped();
        }

        std::atomic<int> loudBlocks { 0 }, blocks { 0 };

    private:
        // Held by reference: the callback must outlive this object.
        juce::AudioIODeviceCallback& callback;
        FakeAudioDevice device;
        std::atomic<bool> stopping { false };
        std::thread thread;
    };
}
