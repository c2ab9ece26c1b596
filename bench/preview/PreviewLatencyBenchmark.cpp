// Start-to-first-sound latency of the preview player: the time from play() to the first
// audible block the output pulls, for a preview held by the stream cache and for one
// streamed over loopback HTTP from the tests' fake service. The output is a device of our
// own pulling 512-sample blocks at the real rate of 44100 Hz. curl fetching the same preview
// over the same loopback runs beside it as the peer.

#include "client/library/preview/PreviewSession.h"
#include "client/net/Web.h"

#include <chrono>
#include <cstdio>

namespace
{
    using Clock = std::chrono::steady_clock;

    /** Pulls blocks at the real rate and notes when the first audible one came. */
    class TimedOutput
    {
    public:
        explicit TimedOutput (juce::AudioIODeviceCallback& target) : callback (target)
        {
            callback.audioDeviceAboutToStart (&device);
            thread = std::thread ([this]
            {
                juce::AudioBuffer<float> out (2, 512);
                auto next = Clock::now();
                while (! stopping)
                {
                    callback.audioDeviceIOCallbackWithContext (nullptr, 0, out.getArrayOfWritePointers(), 2, 512, {});
                    if (armed && out.getMagnitude (0, 512) > 0.01f)
                    {
                        heardAt = Clock::now();
                        armed = false;
                    }
                    next += std::chrono::microseconds (512 * 1000000 / 44100);
                    std::this_thread::sleep_until (next);
                }
            });
        }

        ~TimedOutput()
        {
            stopping = true;
            thread.join();
            callback.audioDeviceStopped();
        }

        void arm()                 { armed = true; }
        bool heard() const         { return ! armed.load(); }
        Clock::time_point when()   { return heardAt; }

    private:
        juce::AudioIODeviceCallback& callback;
        kvtest::FakeAudioDevice device;
        std::atomic<bool> stopping { false }, armed { false };
        Clock::time_point heardAt;
        std::thread thread;
    };

    double median (std::vector<double> v)
    {
        std::sort (v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    }

    double playUntilHeard (TimedOutput& output, kvtest::Entry& entry)
    {
        // Another preview first, so that every run starts a new play thread.
        output.arm();
        const auto start = Clock::now();
        AudioPlayManager::getInstance()->play (entry);
        kvtest::pumpUntil ([&] { return output.heard(); }, 20000);
        return std::chrono::duration<double, std::milli> (output.when() - start).count();
    }
}

int main()
{
    juce::ScopedJuceInitialiser_GUI framework;
    WEB::globalInit();
    PrelistenManager::setOpensAudioDevice (false);

    double cachedMs = 0, streamedMs = 0, curlMs = 0;
    {
        kvtest::ClientSession session;
        if (! session.logIn ("bench", 1))
        {
            std::printf ("login against the local service failed\n");
            return 1;
        }

        const auto tone = session.home().getChildFile ("tone.wav");
        kvtest::writeTone (tone, 10.0);
        const auto bytes = kvtest::bytesOf (tone);
        session.service.putStored ("tone.wav", bytes);
        const auto hash = juce::String ("00112233445566778899aabbccddeeff");
        PlayerCache::getInstance()->saveDataAsCache (juce::MemoryBlock (bytes.data(), bytes.size()), hash);

        auto output = std::make_unique<TimedOutput> (PrelistenManager::getInstance()->getOutputCallback());
        const auto item = URL_BASE() + "/media/1";

        std::vector<double> cached, streamed, fetched;
        for (int run = 0; run < 7; ++run)
        {
            kvtest::Entry fromCache ("cached", "not_empty_string_for_media_lib1", {}, hash, item);
            cached.push_back (playUntilHeard (*output, fromCache));

            kvtest::Entry overHttp ("streamed", session.service.storageUrl ("tone.wav") + "?run=" + std::to_string (run), {});
            streamed.push_back (playUntilHeard (*output, overHttp));

            juce::ChildProcess curl;
            const auto start = Clock::now();
            if (curl.start (juce::StringArray { "curl", "-s", "-o", "/dev/null", session.service.storageUrl ("tone.wav") }))
            {
                curl.waitForProcessToFinish (20000);
                fetched.push_back (std::chrono::duration<double, std::milli> (Clock::now() - start).count());
            }
        }

        cachedMs = median (cached);
        streamedMs = median (streamed);
        curlMs = median (fetched);
        AudioPlayManager::deleteInstance();
        output.reset();
        PlayerCache::deleteInstance();
        PrelistenManager::deleteInstance();
    }

    std::printf ("preview start-to-first-sound, median of 7 (10 s WAV, %d bytes, 512-sample blocks at 44.1 kHz):\n",
                 (int) (10 * 44100 * 4 + 44));
    std::printf ("  cached preview (stream cache file)   %8.1f ms\n", cachedMs);
    std::printf ("  streamed preview (loopback HTTP)     %8.1f ms\n", streamedMs);
    std::printf ("  curl, whole preview over loopback    %8.1f ms   (streamed / curl = %.2f)\n", curlMs,
                 curlMs > 0 ? streamedMs / curlMs : 0.0);
    return 0;
}
