#pragma once

#include "common/preview/KVReadAheadSource.h"
#include "platform/KVSafeAudioFile.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <atomic>
#include <memory>

/**
    Plays one audio file, reader or stream at a time through the framework's transport, with
    the reading done ahead on a background thread (KVReadAheadSource), so that the audio
    callback never waits for a file or a network stream.

    The preview player and the alert sounds use it as their audio source. Changing the source
    is safe while the audio callback runs.
*/
class KVAudioFilePlayer : public juce::AudioSource
{
public:
    /** Told of the player's changes; the alert sounds implement it without registering. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void fileChanged (KVAudioFilePlayer*) {}
        virtual void playerStoppedOrStarted (KVAudioFilePlayer*) {}
        virtual void audioSettingsChanged (KVAudioFilePlayer*) {}
    };

    KVAudioFilePlayer();
    ~KVAudioFilePlayer() override;

    /** Opens a local audio file through the door for outside audio; false when it is refused
        (the source is then empty). */
    bool setFile (const juce::File& file);
    /** Plays from a reader, which the player deletes only when owned; null clears the source. */
    void setSourceWithReader (juce::AudioFormatReader* reader, bool ownsReader);
    /** Plays a stream it takes over (the reader found for it owns it); null clears the source. */
    bool setInputStream (juce::InputStream* stream);

    /** Plays from the position; starts with the output when none runs yet. */
    void start();
    void startFromZero();
    /** Stops where it is. */
    void pause();
    /** Stops where it is (the start is startFromZero's business). */
    void stop();
    bool isPlaying() const;
    /** Whether an audio output pulls samples from the player. */
    bool isOutputRunning() const  { return outputRunning; }
    void setPosition (double seconds, bool ignoreLoopBounds);

    /** The output gain; any thread. The audio thread hands it to the transport at its next
        block (the transport's own gain is a plain member the audio thread reads). */
    void setGain (float newGain) noexcept                   { gain.store (newGain); }
    float getGain() const noexcept                         { return gain.load(); }

    juce::AudioTransportSource& getAudioTransportSource()  { return transport; }
    bool hasStreamFinished() const                         { return transport.hasStreamFinished(); }
    bool hasSource() const;

    void prepareToPlay (int samplesPerBlockExpected, double sampleRate) override;
    void releaseResources() override;
    void getNextAudioBlock (const juce::AudioSourceChannelInfo& info) override;

    /** The door every file and stream the player plays is opened through. */
    KVSafeAudioFile& getFormatManager()  { return formats; }

    /** Samples read ahead of the play position (for the tests and the benchmark). */
    juce::int64 getReadySamples() const;

private:
    void clearSource();

    KVSafeAudioFile formats;
    juce::TimeSliceThread readAheadThread { "KVAudioFilePlayer read-ahead" };
    juce::AudioTransportSource transport;
    std::atomic<float> gain { 1.0f };
    std::unique_ptr<juce::AudioFormatReader> ownedReader;
    std::unique_ptr<juce::AudioFormatReaderSource> readerSource;
    std::unique_ptr<KVReadAheadSource> readAhead;
    mutable juce::CriticalSection sourceLock;
    std::atomic<bool> wantPlaying { false }, outputRunning { false };

    JUCE_DECLARE_NON_COPYABLE (KVAudioFilePlayer)
};
