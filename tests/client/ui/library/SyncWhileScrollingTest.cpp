// A sync that renames and re-dates items while the library view scrolls and paints its rows:
// the server's changes reach the nodes on the message thread in one step, so no row reads a
// node while the sync writes it.

#include "PanelFixture.h"

#include "support/Screenshots.h"

#include <atomic>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace SyncWhileScrollingTestFile
{

namespace
{
    /** The drums folder of the panel's library, its files named and dated after the round. */
    std::string libraryOfRound (int round)
    {
        juce::String files;
        for (int i = 0; i < 40; ++i)
            files << (i > 0 ? "," : "") << R"({"id":)" << (100 + i) << R"(,"type":"file","owner":1,"name":"take )" << i
                  << " v" << round << R"(.wav","modified":"2024-02-)" << juce::String (1 + round % 28).paddedLeft ('0', 2)
                  << R"(","size":)" << (1000 + round) << "}";

        return (R"([{"id":1,"type":"folder","name":"User","owner":1,"content":[
                     {"id":4,"type":"folder","name":"Personal","owner":1,"content":[
                        {"id":10,"type":"folder","name":"Drums","owner":1,"content":[)" + files + "]}]}]}]").toStdString();
    }

    struct SyncWhileScrolling : public kvtest::PanelFixture
    {
        void SetUp() override
        {
            PanelFixture::SetUp();
            session.service.on ("GET", "/api/media", [this] (const FakeRequest&)
            {
                return FakeReply::json (libraryOfRound (round.load()));
            });
        }

        std::atomic<int> round { 0 };
    };
}

TEST_F (SyncWhileScrolling, RenamedAndRedatedItemsChangeOnlyBetweenPaints)
{
    openTab (false);
    show ("");
    auto* viewport = tree().getViewport();
    ASSERT_NE (viewport, nullptr);

    constexpr int rounds = 6;
    for (int r = 1; r <= rounds; ++r)
    {
        round = r;
        MediaLibManager::getInstance()->updateMediaLibAsync();

        // Up and down through the rows, each step painted, until the sync has ended.
        int step = 0;
        ASSERT_TRUE (kvtest::pumpUntil ([&]
        {
            const int range = juce::jmax (1, viewport->getViewedComponent()->getHeight() - viewport->getViewHeight());
            viewport->setViewPosition (0, (step++ * 37) % range);
            window->createComponentSnapshot (window->getLocalBounds());
            return ! MediaLibManager::getInstance()->isSyncScheduled();
        }, 20000)) << "round " << r;
    }

    show ("");
    for (int i : { 0, 39 })
    {
        auto* item = row ("take " + juce::String (i) + " v" + juce::String (rounds) + ".wav");
        ASSERT_NE (item, nullptr) << i;
        ASSERT_NE (item->getFile(), nullptr);
        EXPECT_EQ (item->getFile()->getID(), 100 + i);
    }
    EXPECT_EQ (row ("take 0 v1.wav"), nullptr);
    kvtest::writeScreenshot (*window, "library-after-renaming-syncs");
}

} // namespace SyncWhileScrollingTestFile
