// The preset browser's previews against a loopback REST service: a record without a local file
// asks "/media/{id}" with the link user's Basic credentials, then its storage file plays and is
// cached under a safe name; rows resume paused previews; the player bar follows the player;
// only http and https addresses are fetched; the cache trims itself.

#include "common/preview/PrelistenManager.h"
#include "plugin/presets/ui/player/AudioPlayManager.h"
#include "plugin/presets/ui/player/KVSoundLibraryPlayerBar.h"
#include "plugin/presets/ui/player/PlayerCache.h"
#include "plugin/presets/ui/player/PlayerItem.h"
#include "plugin/presets/ui/player/PluginWeb.h"
#include "support/FakeAudioOutput.h"
#include "support/Screenshots.h"
#include "support/plugin/LinkSession.h"
#include "support/plugin/PreviewService.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <future>
#include <thread>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace PreviewPlayerTestFile
{

namespace
{
    using kvtest::pumpUntil;

    // Writes the player's callbacks down in order as text, so tests can check both the sequence
    // and the number of calls.
    struct RecordingListener : public AudioPlayManager::Listener
    {
        void played() override                      { calls.add ("played"); }
        void stopped() override                     { calls.add ("stopped"); }
        void paused() override                      { calls.add ("paused"); }
        void goToPlay (juce::String name) override  { calls.add ("goToPlay " + name); }
        // Compares whole entries: a "goToPlay" call is counted only together with its file name.
        int count (const juce::String& call) const  { int n = 0; for (auto& c : calls) n += c == call ? 1 : 0; return n; }
        juce::StringArray calls;
    };

    /** A preset row: its play button plays its record. */
    struct Row : public PlayerItem
    {
        explicit Row (const juce::String& name) : PlayerItem (name) {}
        void buttonClicked (juce::Button*) override     { prelisten (shown); }
        PresetFile* shown = nullptr;
    };

    // Builds a record as the library would deliver it. The hash becomes the name of the cached
    // file, and a preview id of -1 means the record has no preview id of its own. prelisten()
    // takes a raw pointer, so the caller has to keep the result alive while the player may still
    // use it.
    std::shared_ptr<PresetFile> record (int id, const juce::File& file, const juce::String& hash, int previewId = -1,
                                        const juce::File& preview = {})
    {
        IpcCommon::PresetData r;
        // Clears the fields that are not set below, which would otherwise hold random bytes.
        std::memset (&r, 0, sizeof (r));
        r.id = id;
        IpcCommon::writeText (r.path, file.getFullPathName());
        IpcCommon::writeText (r.name, file.getFileName());
        IpcCommon::writeText (r.hash, hash);
        IpcCommon::writeText (r.previewPath, preview.getFullPathName());
        r.previewId = previewId;
        return std::make_shared<PresetFile> (r);
    }

    // Fixture connecting the real player and cache to a local service and a fake audio output. The
    // singletons live across tests, so the destructor has to remove them and restore their static
    // switches.
    struct Preview : public ::testing::Test
    {
        Preview()
        {
            // Has to come before the first getInstance() below, so that the manager is created
            // without opening an audio device.
            PrelistenManager::setOpensAudioDevice (false);
            UserInfo info;
            info.id = 5;
            // The same name and password as given to the service below, which expects them in the
            // media request.
            info.nick = "demo";
            info.password = "secret";
            session.manager->setUserInfo (info);
            // Takes over the role of the sound card: it drives the manager's output callback and
            // counts the blocks that contain sound.
            output = std::make_unique<kvtest::FakeAudioOutput> (PrelistenManager::getInstance()->getOutputCallback());
            // Rows play only inside a component of this name. The row without such a parent in a
            // later test does nothing.
            list.setName ("PresetList");
            list.addAndMakeVisible (row);
            AudioPlayManager::getInstance()->addListner (&listener);
        }

        ~Preview() override
        {
            // The order matters. The player goes first, because it still knows the listener, which
            // is a member and is never unregistered. The fake output goes before the manager whose
            // callback it uses.
            PlayerItem::stopFollowingRecords();
            AudioPlayManager::deleteInstance();
            PlayerCache::deleteInstance();
            output.reset();
            PrelistenManager::deleteInstance();
            // These two switches are static and would carry over into the next test, the second
            // one after the render process test has turned it off.
            PrelistenManager::setOpensAudioDevice (true);
            PlayerCache::fetchesPreviews = true;
            // Lets messages that are already queued arrive while the members they may refer to
            // still exist.
            kvtest::pumpFor (20);
        }

        // Lies in the session's own home folder. A file named here does not exist unless the test
        // writes it, and that is what makes a record ask the service.
        juce::File library() const  { return session.homeFolder.get().getChildFile ("Korvanthell/library"); }

        kvtest::LinkSession session;
        kvtest::PreviewService service { "demo", "secret" };
        // Needs the address of the running service, so it has to be declared after it. On
        // destruction the variable is restored before the service stops.
        kvtest::ScopedEnv site { "KORVANTHELL_SITE", service.site().c_str() };
        kvtest::RecordedNotices notices;
        // A pointer, because the output can be created only in the constructor's body, after the
        // audio device has been switched off.
        std::unique_ptr<kvtest::FakeAudioOutput> output;
        RecordingListener listener;
        juce::Component list;
        // Declared after the list, so the row is destroyed while its parent still exists.
        Row row { "row" };
    };
}

TEST_F (Preview, RecordWithoutLocalFileAsksTheMediaAddressThenPlaysAndCachesTheStorageFile)
{
    auto item = record (42, library().getChildFile ("Loops/beat.wav"), "00ab12");
    row.prelisten (item.get());
    // Set within the prelisten() call itself, before any message is pumped.
    EXPECT_EQ (item->getPlayerState(), rendering);
    // The player reports a stop before the new file, even though nothing was playing.
    EXPECT_EQ (listener.calls[0], "stopped");
    EXPECT_EQ (listener.calls[1], "goToPlay beat.wav");

    // Waits for both the callback and real sound, since "played" alone would not show that any
    // audio reached the output.
    ASSERT_TRUE (pumpUntil ([&] { return listener.count ("played") == 1 && output->loudBlocks > 0; }, 20000));
    EXPECT_EQ (item->getPlayerState(), playing);
    ASSERT_TRUE (pumpUntil ([&] { return item->getPlayerState() == stopped; }, 20000));

    const auto requests = service.requests();
    // Ends the test when entries are missing, so the indexing below stays in range.
    ASSERT_GE (requests.size(), 2);
    EXPECT_EQ (requests[0], "media 42 " + juce::String (service.getExpectedAuth()));
    // The second request goes to the storage address that the media reply named.
    EXPECT_EQ (requests[1], "storage 42.wav");
    EXPECT_EQ (PlayerItem::mediaAddress (42), juce::String (service.site()) + "/api/media/42");

    const auto cached = PluginsManager::getMiscFolder().getChildFile ("PLAYERCACHE/00ab12");
    // The cache file may appear later than the sound, so it gets a wait of its own.
    ASSERT_TRUE (pumpUntil ([&] { return cached.existsAsFile(); }, 10000));
    // The full length of the served tone: the cache holds the whole file and not just a part.
    EXPECT_EQ ((size_t) cached.getSize(), kvtest::PreviewService::makeTone().size());

    row.updatePlayerButtonState (item.get());
    EXPECT_TRUE (row.getPlayButton().isVisible());
    EXPECT_FALSE (row.getPauseButton().isVisible());
}

TEST_F (Preview, InstrumentPlaysItsRenderedPreview)
{
    // A preview the library holds but this machine does not: its own media id is asked.
    auto remote = record (50, library().getChildFile ("Instruments/Piano.sound"), "", 7, library().getChildFile ("Instruments/Piano.wav"));
    // The record's id is 50 but its preview id is 7, and the request has to carry the 7.
    row.prelisten (remote.get());
    ASSERT_TRUE (pumpUntil ([&] { return service.requests().size() >= 1; }, 20000));
    EXPECT_TRUE (service.requests()[0].startsWith ("media 7 "));

    // A rendered preview on disk plays from the disk.
    const auto tone = kvtest::PreviewService::makeTone();
    ASSERT_TRUE (library().getChildFile ("Instruments").createDirectory());
    ASSERT_TRUE (library().getChildFile ("Instruments/Organ.wav").replaceWithData (tone.data(), tone.size()));
    // No preview id this time, but the preview file exists, so nothing needs to be asked.
    auto organ = record (51, library().getChildFile ("Instruments/Organ.sound"), "", -1, library().getChildFile ("Instruments/Organ.wav"));
    // The piano's requests may still be arriving (slowed-down builds): count once they stop.
    int before = service.requests().size();
    // Pumps in steps of 500 ms and stops after the first step without a new request. After at most
    // 40 steps it goes on regardless. "before" then holds the last count seen.
    for (int waited = 0; waited < 20000; waited += 500)
    {
        kvtest::pumpFor (500);
        const int now = service.requests().size();
        if (now == before)
            break;
        before = now;
    }

    row.prelisten (organ.get());
    // The player announces the record's own name, Organ.sound, although the file it plays is
    // Organ.wav.
    ASSERT_TRUE (pumpUntil ([&] { return listener.calls.contains ("goToPlay Organ.sound") && output->loudBlocks > 0; }, 20000));
    // An unchanged count shows that the organ came from the disk.
    EXPECT_EQ (service.requests().size(), before);
}

TEST_F (Preview, APausedRowResumesInsteadOfRestarting)
{
    auto item = record (43, library().getChildFile ("long.wav"), "");
    row.prelisten (item.get());
    ASSERT_TRUE (pumpUntil ([&] { return listener.count ("played") == 1; }, 20000));

    AudioPlayManager::getInstance()->pause();
    ASSERT_TRUE (pumpUntil ([&] { return item->getPlayerState() == paused; }));
    // Taken once the preview is paused, as the baseline for the check that resuming asks for
    // nothing.
    const int requests = service.requests().size();

    row.prelisten (item.get());
    ASSERT_TRUE (pumpUntil ([&] { return listener.count ("played") == 2; }));
    // "played" was reported twice but "goToPlay" once: the second click continued the same preview
    // instead of loading it again.
    EXPECT_EQ (listener.count ("goToPlay long.wav"), 1);
    EXPECT_EQ (service.requests().size(), requests);
}

TEST_F (Preview, RowsOutsideAPresetListAndUnplayableRecordsDoNothing)
{
    // Has no parent at all, so it is not inside a "PresetList".
    Row loose ("loose");
    auto item = record (44, library().getChildFile ("x.wav"), "");
    loose.prelisten (item.get());
    row.prelisten (nullptr);
    // A name without an extension, so there is nothing the player could play.
    auto folder = record (45, library().getChildFile ("folder"), "");
    row.prelisten (folder.get());
    // Gives a call or request that was wrongly started the time to show up before the lists are
    // checked.
    kvtest::pumpFor (50);
    // Not even "stopped" may be reported: a refused row must not interrupt what is playing.
    EXPECT_TRUE (listener.calls.isEmpty());
    EXPECT_TRUE (service.requests().isEmpty());
}

TEST (PreviewFetch, AServiceThatAcceptsAndNeverAnswersIsGivenUp)
{
    // A listener that takes the connection and never says a word.
    juce::StreamingSocket listener;
    // Port 0 lets the system pick a free port, and getBoundPort() below reads which one it was.
    ASSERT_TRUE (listener.createListener (0, "127.0.0.1"));
    // Keeps the accepted connection open. If it were dropped, the fetch would end on a closed
    // connection and the silence would go untested.
    std::unique_ptr<juce::StreamingSocket> held;
    std::thread acceptor ([&] { held.reset (listener.waitForNextConnection()); });

    const auto address = "http://127.0.0.1:" + std::to_string (listener.getBoundPort()) + "/api/media/9";
    // Runs on another thread so the test can limit the wait itself. Both outcomes become text,
    // which makes them easy to tell apart at the end.
    auto fetch = std::async (std::launch::async, [&]
    {
        try
        {
            PluginWeb::GET (address, "demo", "secret", 1);
            return std::string ("answered");
        }
        catch (const PluginWeb::Exception& e)
        {
            return std::string ("refused: ") + e.message;
        }
    });
    const auto ended = fetch.wait_for (std::chrono::seconds (60)) == std::future_status::ready;
    // Closing the listener releases the acceptor thread in case no connection ever came, so that
    // join() can return.
    listener.close();
    acceptor.join();
    held.reset(); // a fetch still waiting ends here, so a failure does not hang the test
    // Checked only after the clean-up: returning earlier would destroy a thread that is still
    // joinable, which terminates the whole program.
    ASSERT_TRUE (ended) << "the fetch still waits for a service that never answers";
    // rfind with position 0 tests the start of the text: "refused: ..." gives 0, while "answered"
    // gives npos.
    EXPECT_EQ (fetch.get().rfind ("refused", 0), 0u);
}

TEST_F (Preview, OnlyWebAddressesAreFetched)
{
    // The media request still succeeds, but the storage address in its reply is a local file.
    service.setStorageOverride ("file:///etc/hostname");
    auto item = record (46, library().getChildFile ("y.wav"), "");
    row.prelisten (item.get());
    ASSERT_TRUE (pumpUntil ([&] { return notices.all().contains ("Preview|Can't connect to server!"); }, 20000));
    ASSERT_TRUE (pumpUntil ([&] { return item->getPlayerState() == stopped; }));
    // The one media request is all the service sees: the address is refused before anything is
    // fetched from it.
    EXPECT_EQ (service.requests().size(), 1);

    // Two other schemes, a path without a host, and an empty address.
    for (const auto* address : { "file:///etc/passwd", "ftp://127.0.0.1/x", "/api/media/1", "" })
        EXPECT_THROW (PluginWeb::GET (address, "demo", "secret", 5), PluginWeb::Exception) << address;
    // The counterpart with an http address and the right password, so the refusals above cannot
    // come from a GET that fails on everything.
    EXPECT_TRUE (PluginWeb::GET (service.site() + "/api/media/9", "demo", "secret", 5).contains ("tone.wav"));
    EXPECT_THROW (PluginWeb::GET (service.site() + "/api/media/9", "demo", "wrong", 5), PluginWeb::Exception);
}

// The media reply comes from outside: one nested past what the JSON reader takes, or longer than
// a media reply carries, is refused. The music program goes on, the person is told the preview
// could not be fetched, and its storage file is never asked.
TEST_F (Preview, MediaRepliesTheDoorsRefuseAreNotPlayed)
{
    const auto storage = service.site() + "/storage/60.wav";
    // Puts the extra text inside the object after the url, so it has to begin with a comma.
    const auto mediaRecord = [&] (const std::string& more) { return "{\"name\": \"tone.wav\", \"url\": \"" + storage + "\"" + more + "}"; };
    // Gives two bytes per level: 2 levels are "[[]]", and 100 000 levels are 200 000 bytes.
    const auto nested = [] (int levels) { return std::string ((size_t) levels, '[') + std::string ((size_t) levels, ']'); };

    // An overlong quote (C0 A2) that the framework reads as '"', then brackets to 64 KiB: the
    // check must see the same characters, or the reader recurses 65 531 levels deep.
    auto overlong = std::string ("[\"\xc0\xa2,");
    // The opening part takes 5 bytes: bracket, quote, the two overlong bytes and a comma. At 65
    // 536 bytes in total that leaves 65 531 brackets, and the body just fits the size limit, so
    // only the depth can refuse it.
    overlong += std::string (PluginWeb::mediaReplyBytes - overlong.size(), '[');

    // An empty body marks the cases whose text is built in the loop, because it depends on the
    // length of the rest of the record.
    struct Case { const char* what; std::string body; bool chunked; };
    const Case cases[] = {
        { "an overlong quote and 65 531 brackets (64 KiB)", overlong, false },
        { "the same in chunks", overlong, true },
        { "100 000 nested arrays (200 000 bytes)", nested (100000), false },
        { "the same in chunks of no declared length", nested (100000), true },
        { "a record nested 129 levels deep (its own object and 128 arrays)", mediaRecord (", \"more\": " + nested (128)), false },
        { "a record one byte longer than a media reply", "", false },
        { "the same in chunks", "", true },
    };

    // The player keeps the last row's record until the next one plays: each lives to the end.
    std::vector<std::shared_ptr<PresetFile>> items;
    int id = 60;
    // Copies the case, since the body may be filled in below and the table is const.
    for (auto c : cases)
    {
        SCOPED_TRACE (c.what);
        if (c.body.empty())
        {
            c.body = mediaRecord (", \"notes\": \"\"");
            // The first build, with empty notes, measures the rest of the record. If that were 100
            // bytes, 65 437 x's would bring the total to 65 537, one more than the limit.
            c.body = mediaRecord (", \"notes\": \"" + std::string (PluginWeb::mediaReplyBytes + 1 - c.body.size(), 'x') + "\"");
            ASSERT_EQ (c.body.size(), PluginWeb::mediaReplyBytes + 1);
        }
        service.setMediaReply (c.body, c.chunked);
        // Notices and requests pile up over the cases, so each case looks only at what came after
        // these counts.
        const int noticesBefore = notices.all().size();
        const int requestsBefore = service.requests().size();

        auto item = items.emplace_back (record (id, library().getChildFile ("deep" + juce::String (id) + ".wav"), ""));
        // A new id and file name for each case, so that no case can be served from an earlier one.
        ++id;
        row.prelisten (item.get());
        ASSERT_TRUE (pumpUntil ([&] { return notices.all().size() > noticesBefore; }, 20000));
        // The old count is the index of the first new notice.
        EXPECT_EQ (notices.all().getReference (noticesBefore), "Preview|Can't connect to server!");
        ASSERT_TRUE (pumpUntil ([&] { return item->getPlayerState() == stopped; }));
        // Neither counter is reset between cases, so zero here also covers the cases before.
        EXPECT_EQ (listener.count ("played"), 0);
        EXPECT_EQ (output->loudBlocks, 0);

        const auto requests = service.requests();
        // Makes sure the loop below has at least one entry to check; without it, a preview that
        // asked for nothing would pass.
        ASSERT_GT (requests.size(), requestsBefore);
        // A "storage" entry here would mean that the refused reply was used after all.
        for (int i = requestsBefore; i < requests.size(); ++i)
            EXPECT_TRUE (requests[i].startsWith ("media ")) << requests[i];
    }

    // The same record within the bounds plays.
    service.setMediaReply (mediaRecord (", \"more\": " + nested (127)));
    // 127 arrays plus the record's own object make 128 levels, one fewer than the refused case.
    // That it plays shows the extra member itself is no reason to refuse.
    auto item = items.emplace_back (record (id, library().getChildFile ("fits.wav"), ""));
    row.prelisten (item.get());
    ASSERT_TRUE (pumpUntil ([&] { return listener.count ("played") == 1 && output->loudBlocks > 0; }, 20000));
}

TEST_F (Preview, TheMediaRequestBoundsItsReplyAndFollowsNoRedirect)
{
    const auto address = service.site() + "/api/media/9";
    // Returns the exception so that its code and message can be checked. ADD_FAILURE is used
    // because the ASSERT macros cannot leave a function that returns a value.
    const auto refusal = [&] (size_t bound) -> PluginWeb::Exception
    {
        try
        {
            PluginWeb::GET (address, "demo", "secret", 5, nullptr, bound);
        }
        catch (const PluginWeb::Exception& e)
        {
            return e;
        }
        ADD_FAILURE() << "the reply was taken";
        return {};
    };

    // Blanks are not a media record, which is fine here: GET returns the text as it came, and the
    // bound looks at the size alone.
    const std::string body (1000, ' ');
    // With a declared length the size is known before the body arrives. A chunked reply declares
    // none, so the bound has to hold while the data comes in.
    for (const bool chunked : { false, true })
    {
        SCOPED_TRACE (chunked ? "chunked" : "with its length");
        service.setMediaReply (body, chunked);
        // The bound is inclusive: 1000 bytes pass with a bound of 1000 and are refused with 999.
        EXPECT_EQ (PluginWeb::GET (address, "demo", "secret", 5, nullptr, 1000).length(), 1000);
        const auto e = refusal (999);
        // The code is a curl result here, whereas for the redirect below it is the HTTP status.
        EXPECT_EQ (e.code, (long) CURLE_FILESIZE_EXCEEDED);
        EXPECT_EQ (e.message, "reply larger than 999 bytes");
    }

    // The service answers its own addresses: a redirect is a failed reply, not followed.
    service.setMediaReply ({});
    const int before = service.requests().size();
    try
    {
        PluginWeb::GET (service.site() + "/api/moved/9", "demo", "secret", 5);
        ADD_FAILURE() << "the redirect was followed";
    }
    catch (const PluginWeb::Exception& e)
    {
        EXPECT_EQ (e.code, 302);
    }
    // Exactly one more request: following the redirect would have caused a second one.
    EXPECT_EQ (service.requests().size(), before + 1);
}

TEST_F (Preview, TheRenderProcessNeitherPlaysNorFetches)
{
    // Has to be off before the row is used. The fixture's destructor turns it on again.
    PlayerCache::fetchesPreviews = false;
    auto item = record (47, library().getChildFile ("z.wav"), "");
    row.prelisten (item.get());
    // Asks the cache directly, without the row, because the cache has to refuse by itself as well.
    PlayerCache::getInstance()->addToCache (PlayerItem::mediaAddress (47), "", false);
    // Wait for the job to be finished, or the empty request list below might only mean that it had
    // not started.
    ASSERT_TRUE (pumpUntil ([&] { return PlayerCache::getInstance()->getNumJobsFor (PlayerItem::mediaAddress (47)) == 0; }));
    EXPECT_FALSE (listener.calls.contains ("goToPlay z.wav"));
    EXPECT_TRUE (service.requests().isEmpty());
}

TEST_F (Preview, PlayerBarFollowsThePlayerAndSetsTheVolume)
{
    juce::Component browser;
    browser.setSize (400, 300);
    KVSoundLibraryPlayerBar bar (juce::Colour (40, 40, 40), true);
    // Adds the bar without making it visible, so that the check after prelisten() shows who made
    // it appear.
    browser.addChildComponent (bar);
    // The bar is 33 high and fills the bottom of the 300 pixels, starting at 267.
    bar.setBounds (0, 267, 400, 33);

    EXPECT_DOUBLE_EQ (bar.getVolume(), 15.0);
    // The gain is the volume divided by 50, so 15 gives 0.3.
    EXPECT_FLOAT_EQ (AudioPlayManager::getInstance()->getGain(), 0.3f);
    // The two square buttons are as wide as the bar is high: 400 - 33 = 367 for closing and 367 -
    // 33 = 334 for the volume. The track bar gets the remaining 334 pixels.
    EXPECT_EQ (bar.getCloseButton().getBounds(), juce::Rectangle<int> (367, 0, 33, 33));
    EXPECT_EQ (bar.getVolumeButton().getBounds(), juce::Rectangle<int> (334, 0, 33, 33));
    EXPECT_EQ (bar.getTrackBar().getBounds(), juce::Rectangle<int> (0, 1, 334, 33));

    auto item = record (48, library().getChildFile ("w.wav"), "");
    row.prelisten (item.get());
    // Checked without pumping: the bar appears within the prelisten() call, before the file has
    // arrived.
    EXPECT_TRUE (bar.isVisible());
    EXPECT_EQ (bar.getTrackBar().getFileNameLabel().getText(), "w.wav");
    // The indicator shows while the preview is being fetched. The pause button replaces the wait
    // once it plays.
    EXPECT_TRUE (bar.getTrackBar().getIndicator().isVisible());
    ASSERT_TRUE (pumpUntil ([&] { return bar.getTrackBar().getPauseButton().isVisible(); }, 20000));
    kvtest::writeScreenshot (bar, "PlayerBar");

    // The short preview ends by itself and hides the bar.
    ASSERT_TRUE (pumpUntil ([&] { return item->getPlayerState() == stopped; }, 20000));
    EXPECT_FALSE (bar.isVisible());

    // Closing hides the bar and tells the listeners that playing stopped.
    bar.setVisible (true);
    // Earlier previews have already reported stops, so the closing is measured against this count.
    const int stops = listener.count ("stopped");
    bar.buttonClicked (&bar.getCloseButton());
    EXPECT_FALSE (bar.isVisible());
    ASSERT_TRUE (pumpUntil ([&] { return listener.count ("stopped") == stops + 1; }));

    // The next preview brings the bar back.
    auto next = record (49, library().getChildFile ("v.wav"), "");
    row.prelisten (next.get());
    EXPECT_TRUE (bar.isVisible());

    // The volume button opens the vertical slider at the current volume.
    bar.buttonClicked (&bar.getVolumeButton());
    ASSERT_NE (bar.getVolumeCallOut(), nullptr);
    juce::Slider* volumeBar = nullptr;
    // The slider is found by its component name. If nothing matches, or the match is no slider,
    // the pointer stays null and the check below ends the test.
    for (auto* child : bar.getVolumeCallOut()->getChildren())
        if (child->getName() == "volumeBar")
            volumeBar = dynamic_cast<juce::Slider*> (child);
    ASSERT_NE (volumeBar, nullptr);
    EXPECT_EQ (volumeBar->getSliderStyle(), juce::Slider::LinearVertical);
    EXPECT_EQ (volumeBar->getBounds().getWidth(), 24);
    EXPECT_EQ (volumeBar->getBounds().getHeight(), 146);
    EXPECT_DOUBLE_EQ (volumeBar->getValue(), 15.0);
    bar.getVolumeCallOut()->dismiss();

    // Volume from the call-out slider: 50 is unity, 100 doubles.
    juce::Slider slider;
    // Needed before setting a value, because a JUCE slider clamps to its range, which by default
    // ends at 10.
    slider.setRange (0.0, 100.0);
    for (auto [volume, gain] : { std::pair { 50.0, 1.0f }, std::pair { 100.0, 2.0f }, std::pair { 15.0, 0.3f } })
    {
        slider.setValue (volume, juce::dontSendNotification);
        // The value was set silently and the callback is called by hand, so the gain changes only
        // through the bar's own handler.
        bar.sliderValueChanged (&slider);
        EXPECT_FLOAT_EQ (AudioPlayManager::getInstance()->getGain(), gain) << volume;
    }
}

TEST (PreviewCache, NamesAreHexadecimalOnly)
{
    struct Case { const char* name; bool ok; };
    // Digits and letters a to f pass in either case. Empty names, dots, slashes and the letter g,
    // the first one after the range, do not.
    for (const auto& c : { Case { "00ab12", true }, Case { "ABCDEF0123", true }, Case { "", false }, Case { "../x", false },
                           Case { "abc/def", false }, Case { "abcg", false }, Case { ".", false } })
        EXPECT_EQ (PlayerCache::isCacheName (c.name), c.ok) << c.name;
    // The length limit is inclusive: 128 characters pass and 129 do not.
    EXPECT_TRUE (PlayerCache::isCacheName (juce::String::repeatedString ("a", 128)));
    EXPECT_FALSE (PlayerCache::isCacheName (juce::String::repeatedString ("a", 129)));
}

TEST (PreviewCache, IndexesItsFolderAndTrimsTheOldestAboveTheThreshold)
{
    kvtest::LinkSession session;   // a fresh home folder
    const auto folder = PluginsManager::getMiscFolder().getChildFile ("PLAYERCACHE");
    ASSERT_TRUE (folder.createDirectory());

    // Sparse files: large sizes without the disk space.
    struct Entry { const char* name; juce::int64 size; int ageDays; };
    // The sizes add up to 1 100 000 000. Dropping "aa" leaves 700 000 000, which is still too
    // much, so "bb" goes too and trimming stops at the 300 000 000 of "cc".
    const Entry entries[] = { { "aa", 400000000, 3 }, { "bb", 400000000, 2 }, { "cc", 300000000, 1 } };
    for (const auto& e : entries)
    {
        const auto file = folder.getChildFile (e.name);
        {
            juce::FileOutputStream out (file);
            ASSERT_TRUE (out.openedOk());
            // Jumping to the last position and writing one byte gives the file its full length,
            // since the position skipped to counts as part of the file.
            ASSERT_TRUE (out.setPosition (e.size - 1));
            out.writeByte (0);
        }
        // Set after the inner block has closed the stream, so that writing cannot touch the times
        // again. The access time is what decides which file is the oldest.
        file.setLastAccessTime (juce::Time::getCurrentTime() - juce::RelativeTime::days (e.ageDays));
    }

    // The folder is indexed when the instance is created, so the files have to be in place before
    // this first call.
    auto* cache = PlayerCache::getInstance();
    // The index starts with the full sum; the trimming then takes its share off while the wait
    // below runs.
    EXPECT_EQ (cache->getCacheSize(), 1100000000);
    ASSERT_TRUE (pumpUntil ([&] { return ! cache->isTrimming(); }));
    EXPECT_FALSE (folder.getChildFile ("aa").exists());
    EXPECT_FALSE (folder.getChildFile ("bb").exists());
    EXPECT_TRUE (folder.getChildFile ("cc").exists());
    EXPECT_EQ (cache->getCacheSize(), 300000000);
    EXPECT_TRUE (cache->isCached ("cc"));

    // Unsafe names are neither written nor looked up.
    const juce::MemoryBlock data ("preview", 7);
    cache->saveDataAsCache (data, "../escape");
    cache->saveDataAsCache (data, "dd");
    // "../escape" would land next to the cache folder and not inside it, so that is where to look.
    EXPECT_FALSE (folder.getSiblingFile ("escape").exists());
    EXPECT_TRUE (folder.getChildFile ("dd").existsAsFile());
    EXPECT_FALSE (cache->isCached ("../escape"));
    // There is no fixture here to do this. The cache has to go before the session, whose home
    // folder it has indexed, and the next test must start with a new instance.
    PlayerCache::deleteInstance();
}

} // namespace PreviewPlayerTestFile
