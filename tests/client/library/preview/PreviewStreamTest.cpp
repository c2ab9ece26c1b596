#include "client/library/preview/PreviewSession.h"

#include "common/preview/KVAudioFilePlayer.h"
#include "common/preview/PlayerInputStream.h"
#include "support/KVBoundedRun.h"

#include <condition_variable>
#include <mutex>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace PreviewStreamTestFile
{

using kvtest::PreviewSession;

namespace
{
    /** Gives its bytes up to a gate, then blocks until the gate opens; announces the length
        it is given. */
    class GatedStream : public juce::InputStream
    {
    public:
        GatedStream (std::string bytes, size_t gateAt, juce::int64 announced)
            : data (std::move (bytes)), gate (gateAt), length (announced) {}

        juce::int64 getTotalLength() override  { return length; }
        bool isExhausted() override            { return position >= data.size(); }
        juce::int64 getPosition() override     { return (juce::int64) position; }
        bool setPosition (juce::int64) override { return false; }

        int read (void* destination, int n) override
        {
            {
                std::unique_lock<std::mutex> guard (lock);
                opened.wait (guard, [&] { return open || position < gate; });
            }
            const auto limit = open ? data.size() : gate;
            const auto count = std::min ((size_t) n, limit - std::min (limit, position));
            std::memcpy (destination, data.data() + position, count);
            position += count;
            return (int) count;
        }

        void release()
        {
            std::lock_guard<std::mutex> guard (lock);
            open = true;
            opened.notify_all();
        }

    private:
        std::string data;
        size_t gate, position = 0;
        juce::int64 length;
        std::mutex lock;
        std::condition_variable opened;
        bool open = false;
    };

    /** Lends a stream to a reader, which then does not delete it. */
    struct Borrowed : public juce::InputStream
    {
        explicit Borrowed (juce::InputStream& s) : in (s) {}
        juce::int64 getTotalLength() override      { return in.getTotalLength(); }
        bool isExhausted() override                { return in.isExhausted(); }
        int read (void* d, int n) override         { return in.read (d, n); }
        juce::int64 getPosition() override         { return in.getPosition(); }
        bool setPosition (juce::int64 p) override  { return in.setPosition (p); }
        juce::InputStream& in;
    };
}

TEST (PlayerInputStream, ReadsWhatArrivedAndRefusesToSeekPastIt)
{
    const std::string bytes (300000, 'k');
    auto* source = new GatedStream (bytes, 100000, (juce::int64) bytes.size());
    PlayerInputStream stream (source, "test", 150000);

    ASSERT_TRUE (kvtest::pumpUntil ([&] { return stream.getDownloaded() == 100000; }));
    EXPECT_EQ (stream.getTotalLength(), 300000);
    EXPECT_FALSE (stream.setPosition (150000));
    EXPECT_EQ (stream.getPosition(), 0);
    EXPECT_TRUE (stream.setPosition (90000));
    EXPECT_NEAR (stream.getDownloadedFraction(), 1.0 / 3.0, 1e-9);

    std::string part (5000, 0);
    EXPECT_EQ (stream.read (part.data(), 5000), 5000);
    EXPECT_EQ (stream.getPosition(), 95000);

    source->release();
    std::string rest (300000, 0);
    EXPECT_EQ (stream.read (rest.data(), 300000), 205000);   // waits for the bytes, up to the length
    EXPECT_TRUE (stream.isComplete());
    EXPECT_EQ (stream.copyData().getSize(), 300000u);
}

TEST (PlayerInputStream, AbsurdOrMissingLengthsTakeNoMemoryAhead)
{
    // An announced length far beyond what arrives must not be allocated: the child has only
    // 256 MiB to spare (a thread's malloc arena alone reserves 64).
    EXPECT_EXIT (kvtest::runBounded ([]
    {
        for (const juce::int64 announced : { (juce::int64) 400 * 1024 * 1024, (juce::int64) 1 << 50, (juce::int64) -1 })
        {
            auto* source = new juce::MemoryInputStream (std::string (1000, 'a').data(), 1000, true);
            struct Lying : public juce::InputStream
            {
                Lying (juce::InputStream* s, juce::int64 l) : inner (s), length (l) {}
                juce::int64 getTotalLength() override   { return length; }
                bool isExhausted() override             { return inner->isExhausted(); }
                int read (void* d, int n) override      { return inner->read (d, n); }
                juce::int64 getPosition() override      { return inner->getPosition(); }
                bool setPosition (juce::int64 p) override { return inner->setPosition (p); }
                std::unique_ptr<juce::InputStream> inner;
                juce::int64 length;
            };

            PlayerInputStream stream (new Lying (source, announced), "lying", 150000);
            char buffer[4000];
            const int got = stream.read (buffer, sizeof (buffer));
            if (got != 1000 || ! stream.hasEnded())
                return false;
            // A believable length that was not met is a failed download; none, or one beyond
            // any preview, is complete at the end of the source.
            const bool believable = announced >= 0 && announced <= PlayerInputStream::maxBytes;
            if (stream.hasFailed() != believable)
                return false;
            if (! believable && stream.getTotalLength() != 1000)
                return false;
        }
        return true;
    }, 256), ::testing::ExitedWithCode (0), "");
}

TEST (KVAudioFilePlayer, AudioCallbackNeverWaitsForTheStream)
{
    const kvtest::TempFolder folder;
    const auto file = folder.get().getChildFile ("tone.wav");
    ASSERT_TRUE (kvtest::writeTone (file, 3.0));
    const auto bytes = kvtest::bytesOf (file);

    // The header and a quarter of a second arrive, then the network stalls.
    auto* source = new GatedStream (bytes, 44 + 44100, (juce::int64) bytes.size());
    PlayerInputStream buffered (source, "gated", 150000);

    KVAudioFilePlayer player;
    KVSafeAudioFile formats;
    juce::String error;
    auto reader = formats.createReaderFor (std::make_unique<Borrowed> (buffered), ".wav", error);
    ASSERT_NE (reader, nullptr) << error;

    player.prepareToPlay (512, 44100.0);
    player.setSourceWithReader (reader.get(), false);
    player.start();

    // The callback runs on its own thread; it has to get through many blocks although the
    // stream gives nothing more.
    std::atomic<int> blocks { 0 };
    std::atomic<bool> stop { false };
    std::thread callback ([&]
    {
        juce::AudioBuffer<float> out (2, 512);
        while (! stop)
        {
            player.getNextAudioBlock (juce::AudioSourceChannelInfo (out));
            ++blocks;
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
    });

    const bool ranOn = kvtest::pumpUntil ([&] { return blocks.load() >= 300; }, 20000);
    source->release();
    stop = true;
    callback.join();
    EXPECT_TRUE (ranOn);

    player.setSourceWithReader (nullptr, false);
    player.releaseResources();
    reader.reset();
}

TEST_F (PreviewSession, AlertSoundsFollowTheVolumeAndPlayThroughTheOutput)
{
    auto* sounds = KVSoundNotificationSystem::getInstance();
    EXPECT_FALSE (sounds->isPlayable());
    sounds->playSound (1);   // no output: nothing sounds, nothing fails

    for (const auto& [volume, gain] : { std::pair<double, float> { 50.0, 1.0f }, { 0.0, 0.0f }, { 100.0, 2.0f }, { 75.0, 1.5f } })
    {
        sounds->setVolume (volume);
        EXPECT_FLOAT_EQ (sounds->getGain(), gain);
    }

    sounds->setVolume (50.0);
    startOutput();
    EXPECT_TRUE (sounds->isPlayable());

    const int before = output->loudBlocks.load();
    sounds->messageReceived();
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return output->loudBlocks.load() > before + 5; }));
    EXPECT_TRUE (sounds->getPlayer().isPlaying());

    // A type without a sound leaves a playing one alone.
    sounds->notificationReceived (2);
    EXPECT_TRUE (sounds->getPlayer().isPlaying());
    EXPECT_EQ (sounds->getRequestedSounds(), (std::vector<int> { 1, 1, 2 }));

    // Silence at volume 0.
    sounds->setVolume (0.0);
    sounds->messageSent();
    kvtest::pumpFor (20);
    const int quiet = output->loudBlocks.load();
    kvtest::pumpFor (100);
    EXPECT_EQ (output->loudBlocks.load(), quiet);
}

} // namespace PreviewStreamTestFile
