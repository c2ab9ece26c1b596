// A download the service refuses (its plan holds no more): the person is asked whether to
// upgrade, and "Upgrade" opens the service's pricing page through the desktop's opener.

#include "client/library/KVMediaLibFile.h"
#include "client/library/MediaLibManager.h"
#include "client/model/db/DBWrapper.h"
#include "client/net/MediaLibPullTask.h"
#include "client/net/Web.h"
#include "client/projects/ProjectManager.h"
#include "support/KVTestUtils.h"
#include "support/Screenshots.h"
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


namespace
{
    /** The box on the desktop that tells of a page not opened, or null. */
    juce::AlertWindow* notOpenedBox()
    {
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* box = dynamic_cast<juce::AlertWindow*> (desktop.getComponent (i)); box != nullptr && box->isShowing()
                    && box->getName() == "The page could not be opened")
                return box;
        return nullptr;
    }
}

TEST_F (RefusedDownload, UpgradeWhereNoBrowserCanBeOpenedSaysSoAndShowsTheAddress)
{
    // The desktop's own opener is used; on this computer it fails, in each of these ways.
    ProjectManager::setWebPageOpener (nullptr);
    struct Case { const char* what; const char* opener; };
    const Case cases[] {
        { "the opener finds nothing to open the page with", "#!/bin/sh\necho 'xdg-open: no method available' >&2\nexit 3\n" },
        { "there is no opener", nullptr },
    };

    session.service.on ("GET", "/api/media/41", FakeReply::json (R"({"id":0,"error":"Your plan holds no more downloads"})"));
    const auto pricing = juce::String (URL_GENERAL()) + "/pricing/";
    alerts.presetAnswer = 0;   // "Upgrade"

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        kvtest::TempFolder programs;
        if (c.opener != nullptr)
        {
            (programs / "xdg-open").replaceWithText (c.opener, false, false, "\n");
            (programs / "xdg-open").setExecutePermission (true);
        }
        const auto path = (programs.get().getFullPathName() + (c.opener != nullptr ? ":/usr/bin:/bin" : "")).toStdString();
        kvtest::ScopedEnv searchPath ("PATH", path.c_str());

        juce::Array<KVMediaLibFile*> selection { drums };
        new MediaLibPullTask (selection, false, 0);   // frees itself when it ends
        ASSERT_TRUE (kvtest::pumpUntil ([] { return service()->getNumTasks() == 0; }, 20000));

        // The box says so and holds the address, selected, ready to be copied.
        ASSERT_TRUE (kvtest::pumpUntil ([] { return notOpenedBox() != nullptr; }, 20000)) << "nothing told the person";
        auto* box = notOpenedBox();
        auto* field = box->getTextEditor ("address");
        ASSERT_NE (field, nullptr);
        EXPECT_EQ (field->getText(), pricing);
        EXPECT_TRUE (field->isReadOnly());
        EXPECT_EQ (field->getHighlightedText(), pricing);
        kvtest::writeScreenshot (*box, "PageNotOpenedBox");

        // "OK" closes it.
        juce::Button* ok = nullptr;
        for (auto* child : box->getChildren())
            if (auto* button = dynamic_cast<juce::TextButton*> (child); button != nullptr && button->getButtonText() == "OK")
                ok = button;
        ASSERT_NE (ok, nullptr);
        ok->triggerClick();
        ASSERT_TRUE (kvtest::pumpUntil ([] { return notOpenedBox() == nullptr; }));
    }
}

} // namespace RefusedDownloadTestFile
