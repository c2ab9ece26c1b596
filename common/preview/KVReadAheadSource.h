#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

/**
    Reads a positionable source ahead on a background thread into a ring of samples, so that
    the audio callback only ever copies what is there.

    The framework's own buffering source holds the lock that its audio callback takes while
    it reads from its source; a reader on a network stream that waits for bytes would then
    hold up the audio callback. Here the source is read with no lock held, and the lock the
    callback shares with the reading thread covers only index updates and copies of at most
    one chunk. What has not arrived yet plays as silence.
*/
class KVReadAheadSource : public juce::PositionableAudioSource,
                          private juce::TimeSliceClient
{
public:
    /** The source is not owned and must outlive this object. */
    KVReadAheadSource (juce::PositionableAudioSource* source, juce::TimeSliceThread& thread,
                       int samplesToBuffer, int numChannels);
    ~KVReadAheadSource() override;

    void prepareToPlay (int samplesPerBlockExpected, double sampleRate) override;
    void releaseResources() override;
    void getNextAudioBlock (const juce::AudioSourceChannelInfo& info) override;

    void setNextReadPosition (juce::int64 position) override;
    juce::int64 getNextReadPosition() const override     { return nextPlayPos.load(); }
    juce::int64 getTotalLength() const override          { return source->getTotalLength(); }
    bool isLooping() const override                      { return false; }

    /** Samples from the play position on that are ready. */
    juce::int64 getReadySamples() const;

private:
    int useTimeSlice() override;

    static constexpr int chunkSize = 2048;

    juce::PositionableAudioSource* source;
    juce::TimeSliceThread& thread;
    const int samplesToBuffer;
    const int numChannels;

    juce::AudioBuffer<float> ring, scratch;
    mutable juce::CriticalSection bufferLock;   // the ring's range and contents
    juce::int64 validStart = 0, validEnd = 0;   // samples held, by source position
    juce::uint32 generation = 0;                // advanced by every jump of the position
    std::atomic<juce::int64> nextPlayPos { 0 };
    std::atomic<bool> prepared { false };

    JUCE_DECLARE_NON_COPYABLE (KVReadAheadSource)
};
