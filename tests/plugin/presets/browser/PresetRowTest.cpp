// The preset browser's rows on a real catalogue, in a window: their layout, the title's colours,
// the compatibility mark, a click on the name loading into an effect chain or a sampler after the
// double-click time (a double click extends instead), a missing file downloaded over the link and
// loaded when it has arrived, the favourite button, the previews fetched around a row that plays,
// the plug-in call-out of channel presets, the preview address, and rows going away while a load
// waits.

#include "BrowserRows.h"
#include "common/preview/PrelistenManager.h"
#include "plugin/host/FXTree.h"
#include "plugin/presets/ui/player/AudioPlayManager.h"
#include "plugin/presets/ui/player/PlayerCache.h"
#include "plugin/ui/kit/KVUtilsManager.h"
#include "support/RecordedNotices.h"
#include "support/Screenshots.h"
#include "support/plugin/PreviewService.h"
#include "support/plugin/ProcessorFixture.h"
#include "support/plugin/TagFixtures.h"

#include <set>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace PresetRowTestFile
{

namespace
{
    using namespace rows;

    const juce::Colour blue (59, 155, 200), grey (145, 145, 145), green (59, 200, 100);

    juce::MouseEvent eventOn (juce::Component& component, int clicks, juce::ModifierKeys mods = {})
    {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), { 4.0f, 4.0f }, mods,
                                 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &component, &component, now, { 4.0f, 4.0f }, now, clicks, false);
    }

    /** A single click on the row's name, as the framework reports it to the row. */
    void clickTitle (PresetComponent& row)
    {
        row.mouseUp (eventOn (row.getTitleLabel(), 1));
    }

    /** Both clicks of a double click on the row's name. */
    void doubleClickTitle (PresetComponent& row)
    {
        clickTitle (row);
        row.mouseDoubleClick (eventOn (row.getTitleLabel(), 2));
        row.mouseUp (eventOn (row.getTitleLabel(), 2));
    }

    /** Longer than the double-click time: a load that was going to happen has happened. */
    void pumpPastDoubleClickTime()
    {
        kvtest::pumpFor (juce::MouseEvent::getDoubleClickTimeout() + 300);
    }

    juce::String titleColourOf (PresetComponent& row)
    {
        RowsFixture::paint (row);
        return row.getTitleLabel().findColour (juce::Label::textColourId).toDisplayString (false);
    }

    struct RowFixture : public RowsFixture
    {
        RowFixture()
        {
            synthA.name = "Synth A";
            synthA.pluginFormatName = "VST3";
        }

        /** Shows the channel presets of the user in a panel that loads into the graph. */
        void showChannelPresets()
        {
            panel = std::make_unique<OwnerPanel> (PresetsTracker::channelPresets);
            panel->loadInto (&graph);
            tree.SetDataAndReload (panel.get(), PresetsTracker::own, PresetsTracker::channelPresets, nullptr, nullptr);
        }

        /** A sampler processor and an instrument panel that loads into it. */
        struct SamplerPanel
        {
            SamplerPanel()  { panel.loadInto (&sampler); }

            KVVirorov::VirorovAudioProcessor sampler { false };
            OwnerPanel panel { PresetsTracker::instruments };
        };

        /** Shows the user's instruments in the sampler's panel; the first row. */
        PresetComponent* showInstruments (SamplerPanel& owner)
        {
            tree.SetDataAndReload (&owner.panel, PresetsTracker::own, PresetsTracker::instruments, nullptr, nullptr);
            return row (0);
        }

        /** The next frame of that size the desktop end reads. */
        std::optional<std::vector<char>> frameOfSize (size_t size)
        {
            std::optional<std::vector<char>> frame;
            for (int i = 0; i < 8 && ! (frame && frame->size() == size); ++i)
                frame = session.peer->readFrame();
            return frame && frame->size() == size ? frame : std::nullopt;
        }

        juce::PluginDescription synthA;
        FilterGraph graph { juce::ValueTree (FX::Ids::fxChain), false };
        std::unique_ptr<OwnerPanel> panel;
    };
}

TEST_F (RowFixture, ARowIsLaidOutFromItsRightEdge)
{
    add ({
        { "Plugin Presets/alpha.one.preset", 11, userId, 3, 2048, {}, true, false, false, "Synth A" },
        { "Plugin Presets/noextension", 12, userId, 0, 10, {}, true, false, false, "Synth A" },
    });
    tree.SetDataAndReload (nullptr, PresetsTracker::own, PresetsTracker::pluginPresets, &synthA, nullptr);

    auto* r = row (0);
    ASSERT_NE (r, nullptr);
    const int w = r->getWidth();
    ASSERT_GT (w, 100);
    EXPECT_EQ (r->getHeight(), 20);

    const auto fav = r->getFavButton().getBounds();
    const int favW = fav.getWidth(), favH = fav.getHeight();
    EXPECT_EQ (fav, juce::Rectangle<int> (w - favW - 25, (20 - favH) / 2, favW, favH));
    EXPECT_EQ (r->getRatingLabel().getBounds(), juce::Rectangle<int> (fav.getX() - 15, 2, 13, 20));
    const int starW = KVUtilsManager::getInstance()->GetActiveStarImage().getWidth();
    EXPECT_EQ (r->getTitleLabel().getBounds(), juce::Rectangle<int> (0, 0, fav.getX() - 15 - starW - 10, 20));
    EXPECT_EQ (r->getSizeLabel().getBounds(), juce::Rectangle<int> (fav.getRight() - 2, 6, 30, 8));

    EXPECT_EQ (r->getTitleLabel().getText(), "ALPHA");
    EXPECT_EQ (r->getTitleLabel().getName(), "alpha.one.presettitleLabel");
    EXPECT_EQ (r->getSizeLabel().getText(), "2 KB");
    EXPECT_EQ (r->getRatingLabel().getText(), "3");
    EXPECT_EQ (r->getFavButton().getName(), "FavButton");
    EXPECT_EQ (r->getPlayButton().getName(), "alpha.one.preset_play_button");
    EXPECT_EQ (row (1)->getTitleLabel().getText(), "") << "a name without a dot";

    // A playable record puts its play button in front of the name.
    add ({ { "Plugin Presets/loop.wav", 13, userId, 0, 10, {}, false, false, false, "Synth A" } });
    tree.reload();
    tree.sortByName();
    auto* playable = row (1);
    ASSERT_NE (playable, nullptr);
    ASSERT_EQ (playable->getFile()->getName (false), "loop.wav");
    EXPECT_EQ (playable->getPlayButton().getBounds(), juce::Rectangle<int> (0, 2, 15, 15));
    EXPECT_TRUE (playable->getPlayButton().isVisible());
    EXPECT_EQ (playable->getTitleLabel().getX(), 15);

    // The prelisten buttons follow the record's player state, which reaches the row posted.
    struct State { SoundsPlayerState state; bool play, pause, indicator; };
    for (const auto s : { State { rendering, false, false, true }, State { playing, false, true, false },
                          State { paused, true, false, false }, State { stopped, true, false, false } })
    {
        playable->getFile()->setPlayerState (s.state);
        EXPECT_TRUE (pumpUntil ([&] { return playable->getPlayButton().isVisible() == s.play
                                          && playable->getPauseButton().isVisible() == s.pause
                                          && playable->getIndicator().isVisible() == s.indicator; })) << (int) s.state;
    }

    // A record being added spins instead, in the play button's place.
    playable->getFile()->progressChanged (13, 0.3);
    EXPECT_TRUE (playable->isSpinning());
    EXPECT_FALSE (playable->getPlayButton().isVisible());
    EXPECT_EQ (playable->getTitleLabel().getX(), 15);
    playable->getFile()->downloadFinished (13);
    EXPECT_FALSE (playable->isSpinning());
    EXPECT_TRUE (playable->getPlayButton().isVisible());
}

TEST_F (RowFixture, TheTitleColourTellsWhetherTheFileIsHereIsSharedByTheUserOrIsLoaded)
{
    add ({
        { "Channel Presets/here.kgraph", 21, userId, 0, 10, {}, true },
        { "Channel Presets/missing.kgraph", 22, userId, 0, 10, {}, false },
        { "Channel Presets/shared.kgraph", 23, userId, 0, 10, {}, false, false, true },
        { "Channel Presets/loaded.kgraph", 24, userId, 0, 10, {}, true },
    });
    showChannelPresets();
    graph.loadPreset (recordWithId (24));

    struct Case { int id; juce::Colour expected; };
    for (const auto c : { Case { 21, blue }, Case { 22, grey }, Case { 23, green }, Case { 24, grey } })
    {
        PresetComponent* r = nullptr;
        for (int i = 0; i < tree.getNumRows(); ++i)
            if (tree.getRowItem (i)->getRecord()->getID() == c.id)
                r = row (i);
        ASSERT_NE (r, nullptr) << c.id;
        EXPECT_EQ (titleColourOf (*r), c.expected.toDisplayString (false)) << c.id;

        juce::Image image (juce::Image::ARGB, r->getWidth(), r->getHeight(), true);
        {
            juce::Graphics g (image);
            r->paintEntireComponent (g, true);
        }
        EXPECT_EQ (image.getPixelAt (1, 18).toDisplayString (false),
                   (c.id == 24 ? juce::Colour (59, 80, 94) : juce::Colour (34, 34, 34)).toDisplayString (false)) << c.id;

        // No preset here needs a plug-in: the mark is the incompatible one.
        EXPECT_EQ (r->getScore(), 0);
        EXPECT_EQ (r->getScoreColour(), juce::Colours::red);
    }

    kvtest::writeScreenshot (tree, "PresetRows-channel-presets");

    // A channel preset whose plug-in is installed here scores above 0 and shows the tick.
    const auto& builtIns = session.manager->getBuiltInPlugins();
    ASSERT_FALSE (builtIns.isEmpty());
    add ({ { "Channel Presets/fits.kgraph", 25, userId, 0, 10, {}, true } });
    recordWithId (25)->setPlugins ({ builtIns[0] });
    tree.reload();
    auto* fits = row (4);
    ASSERT_NE (fits, nullptr);
    ASSERT_EQ (fits->getFile()->getID(), 25);
    paint (*fits);
    EXPECT_GT (fits->getScore(), 0);
    EXPECT_EQ (fits->getScoreColour(), juce::Colour (36, 159, 217));

    // While a download runs the title is grey and a click does not load.
    auto here = recordWithId (21);
    auto* r = row (0);
    ASSERT_EQ (r->getFile(), here.get());
    here->progressChanged (21, 0.5);
    EXPECT_EQ (r->getProgress(), 0.5);
    EXPECT_TRUE (r->isSpinning());
    EXPECT_EQ (titleColourOf (*r), grey.toDisplayString (false));
    clickTitle (*r);
    pumpPastDoubleClickTime();
    EXPECT_EQ (graph.getActivePreset(), recordWithId (24).get());

    here->downloadFinished (21);
    EXPECT_EQ (r->getProgress(), 0.0);
    EXPECT_FALSE (r->isSpinning());
    EXPECT_EQ (titleColourOf (*r), blue.toDisplayString (false));
}

TEST_F (RowFixture, APluginPresetScoresAgainstThePanelsPlugin)
{
    add ({ { "Plugin Presets/fits.preset", 31, userId, 0, 10, {}, true, false, false, "Synth A" } });
    OwnerPanel pluginPanel (PresetsTracker::pluginPresets, &synthA);
    tree.SetDataAndReload (&pluginPanel, PresetsTracker::own, PresetsTracker::pluginPresets, &synthA, nullptr);

    auto* r = row (0);
    ASSERT_NE (r, nullptr);
    paint (*r);
    // Same name and format, nothing else stated: 2 + version + type, and 5 for the name.
    EXPECT_EQ (r->getScore(), 9);
    EXPECT_EQ (r->getScoreColour(), juce::Colour (36, 159, 217));
    tree.SetDataAndReload (nullptr, PresetsTracker::own, PresetsTracker::pluginPresets, &synthA, nullptr);
}

TEST_F (RowFixture, AClickLoadsIntoTheGraphAfterTheDoubleClickTimeAndADoubleClickExtendsInstead)
{
    add ({
        { "Channel Presets/first.kgraph", 41, userId, 0, 10, {}, true },
        { "Channel Presets/second.kgraph", 42, userId, 0, 10, {}, true },
    });
    showChannelPresets();
    auto* first = row (0);
    auto* second = row (1);
    ASSERT_NE (second, nullptr);

    doubleClickTitle (*first);
    pumpPastDoubleClickTime();
    EXPECT_EQ (graph.getActivePreset(), nullptr) << "a double click does not load";
    EXPECT_TRUE (first->isExtended());
    EXPECT_TRUE (tree.getRowItem (0)->isExtended());

    // A click elsewhere on the row loads nothing; a click on the name loads after the
    // double-click time, on the message thread.
    first->mouseUp (eventOn (*first, 1));
    clickTitle (*second);
    EXPECT_EQ (graph.getActivePreset(), nullptr);
    ASSERT_TRUE (pumpUntil ([&] { return graph.getActivePreset() != nullptr; }));
    EXPECT_EQ (graph.getActivePreset(), recordWithId (42).get());

    // The loaded entry's row is the current one.
    paint (*second);
    EXPECT_EQ (second->getTitleLabel().findColour (juce::Label::textColourId), grey);
}

TEST_F (RowFixture, AClickLoadsAnInstrumentIntoTheSamplerAndADoubleClickThereDoesNotExtend)
{
    add ({ { "Instruments/Sine/Sine.sound", 51, userId, 0, 10, {}, false } });
    const auto file = proc::writeInstrument (library.getChildFile ("Instruments/Sine/Sine.sound"), { "Plain" });

    SamplerPanel owner;
    auto* r = showInstruments (owner);
    ASSERT_NE (r, nullptr);

    doubleClickTitle (*r);
    EXPECT_FALSE (r->isExtended());
    ASSERT_TRUE (pumpUntil ([&] { return owner.sampler.getSoundFile() == file; }));
    EXPECT_EQ (owner.sampler.getCurrentClientPresetFile(), r->getFile());
}

TEST_F (RowFixture, AMissingFileIsDownloadedOverTheLinkAndLoadedWhenItHasArrived)
{
    ASSERT_TRUE (kvtest::connectOnline (session));
    add ({ { "Instruments/Far/Far.sound", 61, userId, 0, 10, {}, false } });
    const auto file = library.getChildFile ("Instruments/Far/Far.sound");

    SamplerPanel owner;
    auto& sampler = owner.sampler;
    auto* r = showInstruments (owner);
    ASSERT_NE (r, nullptr);
    EXPECT_EQ (titleColourOf (*r), grey.toDisplayString (false));

    clickTitle (*r);
    ASSERT_TRUE (pumpUntil ([&] { return r->getProgress() > 0.0; }));
    EXPECT_TRUE (r->isSpinning());

    // The desktop is asked for item 61 (84 bytes, the id first).
    const auto frame = frameOfSize (84);
    ASSERT_TRUE (frame.has_value());
    int requested = 0;
    std::memcpy (&requested, frame->data(), 4);
    EXPECT_EQ (requested, 61);

    // A second click while the download runs asks nothing more.
    clickTitle (*r);
    pumpPastDoubleClickTime();
    EXPECT_NE (sampler.getSoundFile(), file);

    r->getFile()->progressChanged (61, 0.4);
    EXPECT_EQ (r->getProgress(), 0.4);

    proc::writeInstrument (file, { "Plain" });
    session.manager->callDownloadFinishedListeners (61);
    ASSERT_TRUE (pumpUntil ([&] { return sampler.getSoundFile() == file; }));
    EXPECT_EQ (r->getProgress(), 0.0);
    EXPECT_FALSE (r->isSpinning());
    EXPECT_EQ (titleColourOf (*r), grey.toDisplayString (false)) << "the loaded entry's row is current";
}

// A download the desktop never finishes ends: when the link goes, or when the desktop has said
// nothing of it for the bound (a progress report starts the bound again). The row is idle
// again, takes a click, and the person is told why the instrument did not come.
TEST_F (RowFixture, ADownloadUnderWayEndsWhenTheLinkGoesOrTheDesktopFallsSilent)
{
    const juce::String lost = "Korvanthell plugins|\"Far.sound\" was not downloaded: the link to Korvanthell ZOR was lost.";
    const juce::String silent = "Korvanthell plugins|\"Far.sound\" was not downloaded: Korvanthell ZOR did not answer.";
    const juce::String failed = "Korvanthell plugins|\"Far.sound\" was not downloaded: Korvanthell ZOR could not download it.";

    enum class End { linkGoes, silence, failure };
    struct Case { const char* what; End end; juce::String notice; };
    const Case cases[] = { { "the link goes", End::linkGoes, lost },
                           { "the desktop never answers", End::silence, silent },
                           { "the desktop's download fails (progress 0)", End::failure, failed } };

    const juce::ScopeGuard restore { [] { PresetFile::setTaskBound (120000); } };
    PresetFile::setTaskBound (1500);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        kvtest::RecordedNotices notices;
        ASSERT_TRUE (kvtest::connectOnline (session));
        add ({ { "Instruments/Far/Far.sound", 61, userId, 0, 10, {}, false } });

        SamplerPanel owner;
        auto* r = showInstruments (owner);
        ASSERT_NE (r, nullptr);
        clickTitle (*r);
        ASSERT_TRUE (pumpUntil ([&] { return r->isSpinning(); }));
        ASSERT_TRUE (frameOfSize (84).has_value());

        const bool closeTheLink = c.end == End::linkGoes;
        if (closeTheLink)
        {
            session.peer->close();
        }
        else
        {
            // The desktop reports some progress, then nothing more, or then its failure.
            ASSERT_TRUE (session.send (IpcCommon::makeIntRecord (IpcCommon::progressSize, { 61, 40 })));
            ASSERT_TRUE (pumpUntil ([&] { return r->getProgress() == 0.4; }));
            if (c.end == End::failure)
                ASSERT_TRUE (session.send (IpcCommon::makeIntRecord (IpcCommon::progressSize, { 61, 0 })));
        }

        ASSERT_TRUE (pumpUntil ([&] { return ! r->isSpinning(); }, 20000));
        EXPECT_EQ (r->getProgress(), 0.0);
        EXPECT_FALSE (r->getFile()->isTaskUnderWay());
        ASSERT_TRUE (pumpUntil ([&] { return notices.all().contains (c.notice); }));
        for (const auto& other : { lost, silent, failed })
            if (other != c.notice)
                EXPECT_FALSE (notices.all().contains (other)) << other;

        // The row is idle: a click on it is a request again (on the connection still there).
        if (! closeTheLink)
        {
            clickTitle (*r);
            ASSERT_TRUE (pumpUntil ([&] { return r->isSpinning(); }));
            ASSERT_TRUE (frameOfSize (84).has_value());
            session.peer->close();
            ASSERT_TRUE (pumpUntil ([&] { return ! r->isSpinning(); }));
        }

        ASSERT_TRUE (pumpUntil ([&] { return ! session.client().isOnline(); }));
        session.peer.reset();
    }
}

TEST_F (RowFixture, TheFavouriteButtonTogglesLibraryRecordsAndTellsTheDesktopOnlyWhenConnected)
{
    add ({
        { "Plugin Presets/liked.preset", 71, userId, 0, 10, {}, true, false, false, "Synth A" },
        { "Plugin Presets/local.preset", -33, userId, 0, 10, {}, true, false, false, "Synth A" },
    });
    tree.SetDataAndReload (nullptr, PresetsTracker::own, PresetsTracker::pluginPresets, &synthA, nullptr);
    tree.sortByName();
    auto* liked = row (0);
    auto* local = row (1);
    ASSERT_NE (local, nullptr);
    ASSERT_EQ (local->getFile()->getID(), -33);

    const auto imageOf = [] (PresetComponent& r) { return r.getFavButton().getNormalImage().getPixelAt (7, 6); };
    const auto unliked = imageOf (*liked);

    // Offline: the flag and the picture change, nothing is sent (the link is not up).
    liked->buttonClicked (&liked->getFavButton());
    EXPECT_TRUE (liked->getFile()->isFaved());
    EXPECT_NE (imageOf (*liked), unliked);

    // A record the library has not numbered cannot be liked.
    local->buttonClicked (&local->getFavButton());
    EXPECT_FALSE (local->getFile()->isFaved());

    // Connected: the change goes to the desktop (id and flag, 8 bytes).
    ASSERT_TRUE (kvtest::connectOnline (session));
    liked->buttonClicked (&liked->getFavButton());
    EXPECT_FALSE (liked->getFile()->isFaved());
    EXPECT_EQ (imageOf (*liked), unliked);

    const auto frame = frameOfSize (8);
    ASSERT_TRUE (frame.has_value());
    int id = 0;
    std::memcpy (&id, frame->data(), 4);
    EXPECT_EQ (id, 71);
    EXPECT_EQ ((*frame)[4], 0) << "the first message is the connected unlike";
}

TEST_F (RowFixture, PlayingARowFetchesThePreviewsOfUpToElevenRowsOnEachSide)
{
    struct Player
    {
        Player()    { PrelistenManager::setOpensAudioDevice (false); }
        ~Player()
        {
            PlayerItem::stopFollowingRecords();
            AudioPlayManager::deleteInstance();
            PlayerCache::deleteInstance();
            PrelistenManager::deleteInstance();
            PrelistenManager::setOpensAudioDevice (true);
            kvtest::pumpFor (20);
        }
    } player;
    kvtest::PreviewService service ("demo", "secret");
    kvtest::ScopedEnv site ("KORVANTHELL_SITE", service.site().c_str());
    // The media requests are what counts: the storage address refuses at once, so no fetched
    // stream stays open.
    service.setStorageOverride ("http://127.0.0.1:9/refused.wav");

    // 30 previews (item 100 + n); rows 7 and 9 have their file here and are passed over.
    std::vector<Entry> entries;
    for (int n = 0; n < 30; ++n)
        entries.push_back ({ "Plugin Presets/loop" + juce::String (n).paddedLeft ('0', 2) + ".wav", 100 + n, userId, 0, 10,
                             {}, n == 7 || n == 9, false, false, "Synth A" });
    add (entries);
    window.setSize (420, 700);
    tree.setSize (420, 700);
    OwnerPanel pluginPanel (PresetsTracker::pluginPresets, &synthA);
    tree.SetDataAndReload (&pluginPanel, PresetsTracker::own, PresetsTracker::pluginPresets, &synthA, nullptr);
    tree.sortByName();

    // The clicked rows' own previews are the player's, not the prefetch's.
    std::set<int> clicked;
    const auto fetched = [&]
    {
        std::set<int> ids;
        auto* cache = PlayerCache::getInstance();
        EXPECT_TRUE (pumpUntil ([&]
        {
            for (int n = 0; n < 30; ++n)
                if (cache->getNumJobsFor (PresetBrowser::getUrl (recordWithId (100 + n).get())) > 0)
                    return false;
            return true;
        }, 20000));

        for (const auto& request : service.requests())
            if (request.startsWith ("media "))
                if (const int n = request.fromFirstOccurrenceOf ("media ", false, false).getIntValue() - 100; clicked.count (n) == 0)
                    ids.insert (n);
        return ids;
    };

    struct Case { int clicked; std::set<int> expected; };
    const Case cases[] = {
        // The last row: nothing forward, eleven backward (7 and 9 skipped).
        { 29, { 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18 } },
        // Row 5: eleven forward past the two files here, and the five before it.
        { 5, { 6, 8, 10, 11, 12, 13, 14, 15, 16, 17, 18, 4, 3, 2, 1, 0 } },
    };

    std::set<int> before;
    for (const auto& c : cases)
    {
        auto* r = row (c.clicked);
        ASSERT_NE (r, nullptr);
        ASSERT_EQ (r->getFile()->getID(), 100 + c.clicked);
        clicked.insert (c.clicked);
        r->buttonClicked (&r->getPlayButton());

        // Only previews not cached before are fetched again.
        std::set<int> expectedNow;
        for (const int n : c.expected)
            if (before.count (n) == 0)
                expectedNow.insert (n);
        auto all = fetched();
        std::set<int> now;
        for (const int n : all)
            if (before.count (n) == 0)
                now.insert (n);
        EXPECT_EQ (now, expectedNow) << "row " << c.clicked;
        before.insert (all.begin(), all.end());
    }

    tree.SetDataAndReload (nullptr, PresetsTracker::own, PresetsTracker::pluginPresets, &synthA, nullptr);
}

TEST_F (RowFixture, AChannelPresetRowShowsItsPluginsWhileTheMouseIsOverIt)
{
    add ({ { "Channel Presets/chain.kgraph", 81, userId, 0, 10, {}, true, false, false, "Synth A" } });
    showChannelPresets();
    auto* r = row (0);
    ASSERT_NE (r, nullptr);

    r->mouseEnter (eventOn (*r, 0));
    auto* box = r->getOpenCallOut();
    ASSERT_NE (box, nullptr);
    EXPECT_TRUE (box->isOnDesktop());
    auto* popup = dynamic_cast<PresetComponent::CPopup*> (box->getChildComponent (0));
    ASSERT_NE (popup, nullptr);
    EXPECT_EQ (popup->pluginsLabel.getText(), "1 Plugins:");
    EXPECT_EQ (popup->pluginListLabel.getText(), "Synth A");
    EXPECT_EQ (popup->getBounds().getWidth(), 160);

    // Leaving and coming back within the delay keeps it; a second enter opens no second one.
    r->mouseExit (eventOn (*r, 0));
    EXPECT_TRUE (r->getDismisser().isTimerRunning());
    r->mouseEnter (eventOn (*r, 0));
    EXPECT_FALSE (r->getDismisser().isTimerRunning());
    EXPECT_EQ (r->getOpenCallOut(), box);

    // Leaving for good closes it on the message thread's timer.
    r->mouseExit (eventOn (*r, 0));
    ASSERT_TRUE (pumpUntil ([&] { return r->getOpenCallOut() == nullptr; }, 3000));

}

TEST_F (RowFixture, ThePreviewAddressIsTheRecordsOrItsInstrumentPreviews)
{
    kvtest::ScopedEnv site ("KORVANTHELL_SITE", "http://127.0.0.1:9");
    const auto preview = library.getChildFile ("Instruments/P/preview.ogg");
    ASSERT_TRUE (preview.getParentDirectory().createDirectory() && preview.replaceWithText ("ogg"));

    struct Case { juce::String path; int id; int previewId; juce::File previewFile; juce::String expected; };
    const Case cases[] = {
        { "Plugin Presets/a.preset", 42, -1, {}, "/media/42" },
        { "Instruments/P/P.sound", 43, 7, {}, "/media/7" },
        { "Instruments/P/Q.SOUND", 44, -1, preview, "/media/-1" },
        { "Instruments/P/R.sound", 45, -1, {}, "/media/45" },
    };

    for (const auto& c : cases)
    {
        IpcCommon::PresetData r;
        std::memset (&r, 0, sizeof (r));
        r.id = c.id;
        IpcCommon::writeText (r.path, library.getChildFile (c.path).getFullPathName());
        IpcCommon::writeText (r.name, c.path);
        IpcCommon::writeText (r.previewPath, c.previewFile.getFullPathName());
        r.previewId = c.previewId;
        const PresetFile record (r);
        EXPECT_EQ (PresetBrowser::getUrl (&record), "http://127.0.0.1:9/api" + c.expected) << c.path;
    }

    EXPECT_EQ (PresetBrowser::getUrl (nullptr), "");
}

TEST_F (RowFixture, AClickSurvivesARebuildOfTheRowsButNotThePanelsGoing)
{
    add ({
        { "Channel Presets/first.kgraph", 91, userId, 0, 10, {}, true },
        { "Channel Presets/second.kgraph", 92, userId, 0, 10, {}, true },
    });
    showChannelPresets();

    // The rows are rebuilt (the catalogue changed) while the click waits: the panel loads it.
    clickTitle (*row (0));
    tree.reload();
    ASSERT_TRUE (pumpUntil ([&] { return graph.getActivePreset() != nullptr; }));
    EXPECT_EQ (graph.getActivePreset(), recordWithId (91).get());

    // A right click opens the record's menu instead of loading.
    auto* menuRow = row (1);
    menuRow->mouseUp (eventOn (menuRow->getTitleLabel(), 1, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier)));
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
    pumpPastDoubleClickTime();
    EXPECT_EQ (graph.getActivePreset(), recordWithId (91).get());

    // The panel goes while the click waits: nothing is loaded, nothing breaks.
    clickTitle (*row (1));
    panel.reset();
    pumpPastDoubleClickTime();
    EXPECT_EQ (graph.getActivePreset(), recordWithId (91).get());
    EXPECT_EQ (tree.getPresetList(), nullptr);

    // Then the rows go too (a reload without the panel) while another click waits.
    clickTitle (*row (1));
    tree.reload();
    pumpPastDoubleClickTime();
    EXPECT_EQ (graph.getActivePreset(), recordWithId (91).get());
}

} // namespace PresetRowTestFile
