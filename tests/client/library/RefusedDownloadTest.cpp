// A download the service refuses (its plan holds no more): the person is asked whether to
// upgrade, and "Upgrade" opens the service's pricing page through the desktop's opener.

#include "client/library/KVMediaLibFile.h"
#include "client/library/MediaLibManager.h"
#include "client/model/db/DBWrapper.h"
#include "client/net/MediaLibPullTask.h"
#include "client/net/Web.h"
#include "client/projects/ProjectManager.h"
#include "support/client/LibraryFixture.h"

#include <gtest/gtest.h>

#include <mutex>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace RefusedDownloadTestFile
{

using kvtest::LibraryFixture;

namespace
{
    struct RefusedDownload : public LibraryFixture
    {
        void SetUp() override
        {
            LibraryFixture::SetUp();
            service()->getDatabase()->setUploadMedia (false);
            serveLibrary();
            service()->syncMediaLibWithServer();
            kits = childNamed (service()->getMediaLib (true, true)[0], "Kits");
            ASSERT_NE (kits, nullptr);
            drums = childNamed (kits, "Drums.tkit");
            ASSERT_NE (drums, nullptr);

            ProjectManager::setWebPageOpener ([this] (const juce::String& address)
            {
                const std::lock_guard<std::mutex> guard (openedLock);
                opened.add (address);
            });
        }

        void TearDown() override
        {
            ProjectManager::setWebPageOpener (nullptr);
            LibraryFixture::TearDown();
        }

        juce::StringArray pagesOpened()
        {
            const std::lock_guard<std::mutex> guard (openedLock);
            return opened;
        }

        KVMediaLibFile* kits = nullptr;
        KVMediaLibFile* drums = nullptr;
        std::mutex openedLock;
        juce::StringArray opened;
    };
}

TEST_F (RefusedDownload, ThePersonIsAskedToUpgradeAndUpgradeOpensThePricingPage)
{
    struct Case
    {
        const char* what;
        int answer;
        bool pricingOpened;
    };
    const Case cases[] {
        { "Upgrade", 0, true },
        { "Cancel", 1, false },
        { "the box closed without an answer", -1, false },
    };

    session.service.on ("GET", "/api/media/41", FakeReply::json (R"({"id":0,"error":"Your plan holds no more downloads"})"));
    const auto pricing = juce::String (URL_GENERAL()) + "/pricing/";
    ASSERT_TRUE (pricing.startsWith ("http://127.0.0.1:"));

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const int asked = alerts.questionsAsked();
        const int pagesBefore = pagesOpened().size();
        alerts.presetAnswer = c.answer;

        juce::Array<KVMediaLibFile*> selection { drums };
        new MediaLibPullTask (selection, false, 0);   // frees itself when it ends
        ASSERT_TRUE (kvtest::pumpUntil ([] { return service()->getNumTasks() == 0; }, 20000));

        EXPECT_EQ (alerts.questionsAsked(), asked + 1);
        EXPECT_EQ (alerts.lastQuestion(), "Media library error!|Your plan holds no more downloads|Upgrade,Cancel");
        EXPECT_TRUE (alerts.all().isEmpty()) << alerts.all().joinIntoString (" / ");

        auto pages = pagesOpened();
        pages.removeRange (0, pagesBefore);
        EXPECT_EQ (pages, c.pricingOpened ? juce::StringArray (pricing) : juce::StringArray());
        EXPECT_FALSE (drums->GetItemAsFile (false).exists());
    }
}

} // namespace RefusedDownloadTestFile
