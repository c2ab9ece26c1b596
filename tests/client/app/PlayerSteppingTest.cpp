// The launch window's player bar steps with Next and Previous through the list the preview
// started from: the cloud projects' tree (a project without a preview is passed over) and the
// sound library's tree, as a person clicks them in the running application.

#include "ReachableViewsFixture.h"

#include "client/library/AudioPlayManager.h"
#include "client/library/PlayerCache.h"
#include "common/preview/PrelistenManager.h"
#include "client/ui/kit/player/KVPlayerTrackBar.h"
#include "client/ui/library/KVSamplesTab.h"
#include "client/ui/library/KVSoundLibraryPlayerBar.h"
#include "client/ui/library/panel/KorvanthellMediaLibPanel.h"
#include "client/ui/library/panel/MediaLibraryTreeView.h"
#include "client/ui/library/rows/SoundsTreeViewItem.h"
#include "client/ui/library/rows/SoundsTreeViewItemComponent.h"
#include "client/ui/projects/KVComponentSearch.h"
#include "client/ui/projects/KVLoadProjectTab.h"
#include "client/ui/projects/tree/KVLoadProjectTabContent.h"
#include "client/ui/projects/tree/KVProjectList.h"
#include "client/ui/projects/tree/ProjectTreeViewItem.h"
#include "support/FakeAudioOutput.h"

#include <juce_audio_formats/juce_audio_formats.h>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace PlayerSteppingTestFile
{

namespace
{
    /** Half a second of a tone, as WAV bytes. */
    std::string toneWav()
    {
        juce::AudioBuffer<float> audio (1, 22050);
        for (int i = 0; i < audio.getNumSamples(); ++i)
            audio.setSample (0, i, 0.3f * (float) std::sin (juce::MathConstants<double>::twoPi * 440.0 * i / 44100.0));

        juce::MemoryBlock bytes;
        {
            juce::WavAudioFormat wav;
            std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::MemoryOutputStream (bytes, false),
                                                                                  44100.0, 1, 16, {}, 0));
            writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
        }
        return std::string ((const char*) bytes.getData(), bytes.getSize());
    }

    /** The previews the player was asked to start, by name, in order. */
    struct StartedPreviews : public AudioPlayManager::Listener
    {
        void played() override {}
        void stopped() override {}
        void paused() override {}
        void goToPlay (juce::String name) override { names.add (name); }
        juce::StringArray names;
    };

    /** The application with a sound card that pulls the previews (a fake one: the machine may
        have none), and the player's starts recorded. */
    struct PlayerStepping : public kvtest::ReachableViews
    {
        PlayerStepping()  { PrelistenManager::setOpensAudioDevice (false); }

        ~PlayerStepping() override
        {
            if (auto* player = AudioPlayManager::getInstanceWithoutCreating())
            {
                player->removeListner (&started);
                player->stop();
            }
            output.reset();
            s.app.reset();
            PrelistenManager::setOpensAudioDevice (true);
        }

        TestApplicationAccess startWithSound()
        {
            auto access = start();
            output = std::make_unique<kvtest::FakeAudioOutput> (PrelistenManager::getInstance()->getOutputCallback());
            AudioPlayManager::getInstance()->addListner (&started);
            return access;
        }

        /** The launch window's own player bar (under the tab contents). */
        static KVPlayerTrackBar& playerBar (TestApplicationAccess& access)
        {
            auto* bar = findDescendantOfClass<KVSoundLibraryPlayerBar> (access.panel());
            EXPECT_NE (bar, nullptr);
            return bar->getTrackBar();
        }

        /** Clicks Next (step 1) or Previous (-1) and waits for the preview that starts. */
        bool step (TestApplicationAccess& access, int direction, const juce::String& expected)
        {
            const int before = started.names.size();
            auto& bar = playerBar (access);
            (direction > 0 ? bar.getNextButton() : bar.getPrevButton()).triggerClick();
            return kvtest::pumpUntil ([&] { return started.names.size() > before && started.names.getReference (started.names.size() - 1) == expected; }, 5000);
        }

        StartedPreviews started;
        std::unique_ptr<kvtest::FakeAudioOutput> output;
    };

    std::string projectWithMixdown (int id, const char* title, long long date, const std::string& mixdownUrl, const char* mixdownName)
    {
        const std::string mixdown = mixdownUrl.empty() ? std::string()
                                                       : ", \"mixdown\": {\"link\": \"" + mixdownUrl + "\", \"file_name\": \"" + mixdownName + "\"}";
        return "{\"id\": " + std::to_string (id) + ", \"title\": \"" + title + "\", \"user_id\": 1, \"type\": 2, \"date_mod\": "
             + std::to_string (date) + ", \"branches\": [{\"id\": " + std::to_string (id * 10) + ", \"project_id\": "
             + std::to_string (id) + ", \"version_name\": \"master\", \"user_id\": 1" + mixdown + ", \"revisions\": [{\"id\": "
             + std::to_string (id * 100) + ", \"software_id\": 2, \"version_id\": " + std::to_string (id * 10)
             + ", \"commit_date\": \"10\", \"title\": \"r\"}]}]}";
    }
}

TEST_F (PlayerStepping, NextAndPreviousWalkTheCloudProjectsPassingOverOneWithoutAPreview)
{
    auto& service = s.session.service;
    service.putStored ("mix/first.wav", toneWav());
    service.putStored ("mix/third.wav", toneWav());
    projects.setProjectList ("[" + projectWithMixdown (31, "First", 300, service.storageUrl ("mix/first.wav"), "first.wav") + ","
                             + projectWithMixdown (32, "Silent", 200, {}, "") + ","
                             + projectWithMixdown (33, "Third", 100, service.storageUrl ("mix/third.wav"), "third.wav") + "]");

    auto access = startWithSound();
    auto* projectTree = access.openProjectTree();
    ASSERT_NE (projectTree, nullptr);
    auto& tree = *projectTree;
    auto rowNamed = [&tree] (const juce::String& name)
    {
        return kvtest::topRowNamed<ProjectTreeViewItem> (tree, name, [] (ProjectTreeViewItem& row) { return row.name; });
    };
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return rowNamed ("First") != nullptr && rowNamed ("Third") != nullptr
                                                  && rowNamed ("First")->getItemComponent() != nullptr; }, 10000));
    const int first = rowNamed ("First")->getIndexInParent(), silent = rowNamed ("Silent")->getIndexInParent(),
              third = rowNamed ("Third")->getIndexInParent();
    ASSERT_EQ (std::vector<int> ({ first, silent, third }), std::vector<int> ({ 0, 1, 2 }));

    // The person plays the first project's preview from its row.
    auto* play = rowNamed ("First")->getItemComponent()->getPlayButton();
    ASSERT_NE (play, nullptr);
    play->triggerClick();
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return started.names.contains ("first.wav"); }, 5000));

    // Next passes over the project without a preview; past the end nothing more starts.
    ASSERT_TRUE (step (access, 1, "third.wav")) << started.names.joinIntoString (",");
    EXPECT_TRUE (rowNamed ("Third")->isSelected());
    EXPECT_FALSE (rowNamed ("First")->isSelected());
    const int afterNext = started.names.size();
    playerBar (access).getNextButton().triggerClick();
    kvtest::pumpFor (200);
    EXPECT_EQ (started.names.size(), afterNext);

    // Previous walks back the same way.
    ASSERT_TRUE (step (access, -1, "first.wav")) << started.names.joinIntoString (",");
    EXPECT_TRUE (rowNamed ("First")->isSelected());
    EXPECT_FALSE (rowNamed ("Silent")->isSelected());

    kvtest::pumpFor (300);
    if (auto* bar = findDescendantOfClass<KVSoundLibraryPlayerBar> (access.panel()))
        kvtest::writeScreenshot (*bar, "LaunchWindowPlayerBar");
    kvtest::writeScreenshot (*s.app->launchWindow, "LaunchWindowPlayingAProject");
}

/** Three half-second tones in the Personal folder, served as the service stores them. */
struct ThreeTonesInTheLibrary : public PlayerStepping
{
    ThreeTonesInTheLibrary()
    {
        auto& service = s.session.service;
        const auto tone = toneWav();
        for (int i = 0; i < 3; ++i)
            service.putStored ("media/sound" + std::to_string (i), tone);

        service.on ("GET", "/api/media", FakeReply::json (kvtest::libraryWithPersonal (R"(
            {"id":11,"type":"file","name":"Alpha.wav","owner":1,"size":44144},
            {"id":12,"type":"file","name":"Bravo.wav","owner":1,"size":44144},
            {"id":13,"type":"file","name":"Charlie.wav","owner":1,"size":44144})")));
        service.on ("GET", R"(/api/media/(\d+))", [&service, tone] (const FakeRequest& request)
        {
            const auto id = std::stoi (request.pathMatches[0]);
            if (id < 11 || id > 13)
                return FakeReply::withStatus (404);
            return FakeReply::json ("{\"id\": " + std::to_string (id) + ", \"size\": " + std::to_string (tone.size())
                                    + ", \"url\": \"" + service.storageUrl ("media/sound" + std::to_string (id - 11)) + "\"}");
        });
    }

    /** Sound Library, then the Personal folder's button in the library's column; true once its
        three rows show. */
    bool openPersonal (TestApplicationAccess& access)
    {
        panel = access.openLibraryFolder ("Personal");
        if (panel == nullptr)
            return false;
        const bool shown = kvtest::pumpUntil ([&]
        {
            panel->getLibraryTree().updateNow();
            return panel->getNumItems() == 3 && rowAt (0) != nullptr && rowAt (0)->getComponent() != nullptr;
        }, 20000);
        EXPECT_TRUE (shown) << panel->getNumItems();
        return shown;
    }

    SoundsTreeViewItem* rowAt (int index) const
    {
        auto* root = panel->getLibraryTree().getRootItem();
        return root != nullptr && index < root->getNumSubItems() ? dynamic_cast<SoundsTreeViewItem*> (root->getSubItem (index)) : nullptr;
    }

    KorvanthellMediaLibPanel* panel = nullptr;
};

TEST_F (ThreeTonesInTheLibrary, NextAndPreviousWalkTheSoundLibraryFolder)
{
    auto access = startWithSound();
    ASSERT_TRUE (openPersonal (access));
    const char* names[] = { "Alpha.wav", "Bravo.wav", "Charlie.wav" };
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ (rowAt (i)->getName(), names[i]);

    // The person plays the first sound from its row.
    rowAt (0)->getComponent()->getPlayButton().triggerClick();
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return started.names.contains ("Alpha.wav"); }, 5000));

    ASSERT_TRUE (step (access, 1, "Bravo.wav")) << started.names.joinIntoString (",");
    EXPECT_TRUE (rowAt (1)->isSelected());
    ASSERT_TRUE (step (access, 1, "Charlie.wav")) << started.names.joinIntoString (",");
    EXPECT_TRUE (rowAt (2)->isSelected());
    ASSERT_TRUE (step (access, -1, "Bravo.wav")) << started.names.joinIntoString (",");
    EXPECT_TRUE (rowAt (1)->isSelected());
    EXPECT_FALSE (rowAt (2)->isSelected());
}

// Quitting while a streamed preview plays: its play thread ends and would keep the preview in
// the cache; the program ends without bringing the cache back once it has gone.
TEST_F (ThreeTonesInTheLibrary, QuittingWhileAPreviewStreamsEndsThePlayerBeforeItsCache)
{
    auto access = startWithSound();
    ASSERT_TRUE (openPersonal (access));
    rowAt (0)->getComponent()->getPlayButton().triggerClick();
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return started.names.contains ("Alpha.wav"); }, 5000));
    ASSERT_TRUE (step (access, 1, "Bravo.wav"));

    output.reset();
    s.app.reset();

    EXPECT_EQ (AudioPlayManager::getInstanceWithoutCreating(), nullptr);
    EXPECT_EQ (PlayerCache::getInstanceWithoutCreating(), nullptr);
}

} // namespace PlayerSteppingTestFile
