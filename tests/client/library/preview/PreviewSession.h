/*
 * Surrounds each preview test with fresh services and a recorded listener. The fixture deletes the
 * singletons, keeps PrelistenManager from opening a device, shortens the stall timeout, logs in
 * and registers the listener; startOutput() then lets a FakeOutput pull from PrelistenManager's
 * callback. writeTone() and bytesOf() supply the files and the server's replies. The device and
 * timeout settings are static and outlive a test, so the destructor puts them back.
 */
#pragma once

// A logged-in client session for the preview player: no real sound card is opened; a fake
// output device pulls samples from the preview output on a thread of its own, faster than
// real time, and notes whether anything but silence came out.

#include "client/library/AudioPlayManager.h"
#include "client/library/AudioPlayThread.h"
#include "client/library/PlayerCache.h"
#include "common/preview/PrelistenManager.h"
#include "client/comm/KVSoundNotificationSystem.h"
#include "support/FakeAudioOutput.h"
#include "support/client/ClientSession.h"
#include "support/client/RecordedAlerts.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <thread>

namespace kvtest
{
    /** What drives the test sound card's callback. */
    using FakeOutput = FakeAudioOutput;

    /** What the preview player told a listener, in order. */
    struct RecordingPlayerListener : public AudioPlayManager::Listener
    {
        // The lock lets one thread note a call while another reads. all() returns a copy, which
        // stays valid after the lock is released.
        void note (const juce::String& call)         { const juce::ScopedLock g (lock); calls.add (call); }
        juce::StringArray all() const                { const juce::ScopedLock g (lock); return calls; }
        // Compares whole entries: "goToPlay" alone does not match "goToPlay second".
        bool has (const juce::String& call) const    { return all().contains (call); }
        // Empties the calls only; lastPosition and lastFraction keep the values of the preview
        // before.
        void clear()                                 { const juce::ScopedLock g (lock); calls.clear(); }

        void played() override                       { note ("played"); }
        void stopped() override                      { note ("stopped"); }
        void paused() override                       { note ("paused"); }
        void goToPlay (juce::String name) override   { note ("goToPlay " + name); }
        void progressChanged (double position, double, double fraction) override
        {
            lastPosition = position;
            lastFraction = fraction;
        }

        juce::CriticalSection lock;
        juce::StringArray calls;
        // -1 means that no progress has been reported yet. The two are stored one after the other,
        // so a reader may see a new position beside an old fraction.
        std::atomic<double> lastPosition { -1.0 }, lastFraction { -1.0 };
    };

    /** A local preview entry. */
    struct Entry : public KVPrelistenEntity
    {
        Entry (const juce::String& name, const juce::String& address, const juce::File& local = {},
               const juce::String& hash = {}, const juce::String& itemAddress = {})
        {
            prelistenName = name;
            prelistenUrl = address;
            file = local;
            fileHash = hash;
            // Without an item address the entry gets no action.
            if (itemAddress.isNotEmpty())
                action.reset (new KVPrelistenEntityPredplayingAction { itemAddress, "name", "url" });
        }
    };

    // Runs both before and after each test, so that no instance carries state from one test into
    // the next.
    inline void resetPreviewServices()
    {
        // The player first, as the application ends: its threads write to the cache as they end.
        AudioPlayManager::deleteInstance();
        KVSoundNotificationSystem::deleteInstance();
        PlayerCache::deleteInstance();
        PrelistenManager::deleteInstance();
    }

    /** A tone of the given length, written in the format that the extension names. */
    inline bool writeTone (const juce::File& file, double seconds, double hz = 440.0, double rate = 44100.0)
    {
        std::unique_ptr<juce::AudioFormat> format;
        const auto ext = file.getFileExtension().toLowerCase();
        if (ext == ".wav")       format = std::make_unique<juce::WavAudioFormat>();
        else if (ext == ".flac") format = std::make_unique<juce::FlacAudioFormat>();
        else if (ext == ".ogg")  format = std::make_unique<juce::OggVorbisAudioFormat>();
        else                     return false;

        // Half a second at 44100 Hz gives 22050 frames; a fraction of a frame is cut off.
        juce::AudioBuffer<float> audio (2, (int) (seconds * rate));
        for (int i = 0; i < audio.getNumSamples(); ++i)
        {
            // The product is a double before it is divided by the rate, so no precision is lost to
            // integers. The peak is half of full scale, the same on both channels.
            const float v = 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * hz * i / rate);
            audio.setSample (0, i, v);
            audio.setSample (1, i, v);
        }

        // A JUCE file output stream appends to an existing file, so an old one has to go first.
        file.deleteFile();
        auto out = file.createOutputStream();
        if (out == nullptr)
            return false;
        std::unique_ptr<juce::AudioFormatWriter> writer (format->createWriterFor (out.get(), rate, 2, 16, {}, ext == ".ogg" ? 5 : 0));
        if (writer == nullptr)
            return false;
        // The writer owns the stream once it has been created, so the pointer is let go only after
        // the null check: earlier, a failure would leak the stream; not at all, it would be
        // deleted twice. The writer is destroyed on return, which completes the file.
        out.release();
        return writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
    }

    inline std::string bytesOf (const juce::File& file)
    {
        juce::MemoryBlock data;
        file.loadFileAsData (data);
        // The size is passed along because audio data contains zero bytes, at which a plain C
        // string would end.
        return std::string ((const char*) data.getData(), data.getSize());
    }

    struct PreviewSession : public ::testing::Test
    {
        PreviewSession()
        {
            resetPreviewServices();
            PrelistenManager::setOpensAudioDevice (false);
            AudioPlayThread::setStallTimeout (1000);
        }

        void SetUp() override
        {
            // A fatal assertion needs a function that returns void, so the login is done here and
            // not in the constructor.
            ASSERT_TRUE (session.logIn ("ann", 1));
            AudioPlayManager::getInstance()->addListner (&heard);
        }

        ~PreviewSession() override
        {
            // The output's thread pulls from PrelistenManager's callback, so it must end before
            // the services are deleted.
            output.reset();
            // Asks without creating, since a test may have left no player and a new one would be
            // made just to be deleted.
            if (auto* player = AudioPlayManager::getInstanceWithoutCreating())
                player->removeListner (&heard);
            resetPreviewServices();
            PrelistenManager::setOpensAudioDevice (true);
            AudioPlayThread::setStallTimeout (10000);
        }

        void startOutput()  { output = std::make_unique<FakeOutput> (PrelistenManager::getInstance()->getOutputCallback()); }

        static AudioPlayManager& player()  { return *AudioPlayManager::getInstance(); }

        ClientSession session;
        RecordedAlerts alerts;
        RecordingPlayerListener heard;
        // Null until startOutput() is called; tests that read loudBlocks must call it first.
        std::unique_ptr<FakeOutput> output;
    };
}
