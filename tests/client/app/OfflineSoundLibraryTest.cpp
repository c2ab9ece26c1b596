// The sound library of a person who signs in without the service: the window and the status
// popup show what the local database holds instead of waiting for the service for good, and a
// later sync with the service back updates it.

#include "ReachableViewsFixture.h"

#include "client/app/StatusItem.h"
#include "client/comm/KVBarsNotificationComponent.h"
#include "client/model/UserInfoManager.h"
#include "client/net/PasswordManager.h"
#include "client/ui/kit/KVViewForEmptyScreenComponent.h"
#include "client/ui/kit/LoadingAnimating.h"
#include "client/ui/library/header/KVSoundLibraryHeaderBar.h"
#include "client/ui/library/rows/SoundsTreeViewItem.h"
#include "support/PeerPointer.h"

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace OfflineSoundLibraryTestFile
{

namespace
{
    struct OfflineSoundLibrary : public kvtest::ReachableViews
    {
        /** The row of the library folder's tree with that name, or null. */
        static SoundsTreeViewItem* rowNamed (KorvanthellMediaLibPanel& library, const juce::String& name)
        {
            return kvtest::topRowNamed<SoundsTreeViewItem> (library.getLibraryTree(), name,
                                                            [] (SoundsTreeViewItem& row) { return row.getName(); });
        }

        /** Whether a samples tab still waits for the library: its placeholder says so and its
            indicator turns. */
        static bool waitsForTheLibrary (KVSamplesTab& tab)
        {
            auto* placeholder = tab.getEmptyView();
            return placeholder->getText() == "Loading Sound library" || placeholder->getAnimation().isVisible();
        }
    };
}

TEST_F (OfflineSoundLibrary, AnOfflineSignInShowsTheStoredLibraryAndALaterSyncUpdatesIt)
{
    auto& service = s.session.service;
    const auto alpha = R"({"id":11,"type":"file","name":"Alpha.wav","owner":1})";
    service.on ("GET", "/api/media", FakeReply::json (kvtest::libraryWithPersonal (alpha)));

    // An earlier day with the service: the library was synced, and so stored.
    {
        auto access = start();
        auto* library = access.openLibraryFolder ("Personal");
        ASSERT_NE (library, nullptr);
        ASSERT_TRUE (kvtest::pumpUntil ([&] { return rowNamed (*library, "Alpha.wav") != nullptr; }, 20000));
        ASSERT_TRUE (kvtest::pumpUntil ([] { auto* l = MediaLibManager::getInstanceWithoutCreating(); return l != nullptr && ! l->isSyncScheduled(); }, 20000));
    }
    s.app.reset();
    PasswordManager::RemovePassword (PasswordManager::clientService());

    // Today the service cannot be reached: the person signs in in the login window.
    {
        kvtest::ScopedEnv nowhere ("KORVANTHELL_SITE", "http://127.0.0.1:1");
        auto& app = s.start();
        ASSERT_NE (app.loginWindow, nullptr);
        auto& form = app.loginWindow->getForm();
        form.getUserNameEditor().setText (kvtest::AppSession::nick);
        form.getPasswordEditor().setText (kvtest::AppSession::password);
        form.getSubmitButton().triggerClick();
        ASSERT_TRUE (kvtest::pumpUntil ([&] { return app.isLoggedIn() && app.launchWindow != nullptr; }, 20000));
        ASSERT_FALSE (UserInfoManager::getInstance()->IsOnlineMode());

        // The library's folder lists the stored sound, and nothing waits any more: neither the
        // window's samples tab nor the status popup's.
        kvtest::ReachableViews::TestApplicationAccess access { app };
        auto* library = access.openLibraryFolder ("Personal");
        ASSERT_NE (library, nullptr);
        auto& samples = access.content().getSamplesTab();
        ASSERT_TRUE (kvtest::pumpUntil ([&] { return rowNamed (*library, "Alpha.wav") != nullptr; }, 20000))
            << samples.getEmptyView()->getText();
        auto* status = StatusItem::getInstanceWithoutCreating();
        ASSERT_NE (status, nullptr);
        auto& popup = status->getPopup().getMediaLibraryView().getSamplesTab();
        EXPECT_TRUE (kvtest::pumpUntil ([&] { return ! waitsForTheLibrary (samples) && ! waitsForTheLibrary (popup); }, 20000));
        library->getLibraryTree().updateNow();
        kvtest::pumpUntil ([] { return ! juce::Desktop::getInstance().getAnimator().isAnimating(); }, 5000);
        EXPECT_FALSE (samples.getEmptyView()->isVisible());
        EXPECT_GT (popup.getLibPanel()->getNumItems(), 0);
        kvtest::writeScreenshot (*app.launchWindow, "OfflineSoundLibrary");
    }

    // The service is back, with one sound more: the person's refresh brings it.
    const auto beta = R"({"id":12,"type":"file","name":"Beta.wav","owner":1})";
    service.on ("GET", "/api/media", FakeReply::json (kvtest::libraryWithPersonal (std::string (alpha) + "," + beta)));
    kvtest::ReachableViews::TestApplicationAccess access { *s.app };
    auto* library = access.openLibraryFolder ("Personal");
    ASSERT_NE (library, nullptr);
    auto* header = access.content().getSamplesTab().getHeaderBar();
    header->runSyncMenu = [] (juce::PopupMenu&) { return 1; };   // "Refresh"
    kvtest::PeerPointer pointer (*s.app->launchWindow);
    auto& indicator = header->getSyncIndicator();
    pointer.click (pointer.at (indicator, indicator.getLocalBounds().getCentre()));
    EXPECT_TRUE (kvtest::pumpUntil ([&] { return rowNamed (*library, "Beta.wav") != nullptr; }, 20000));
    EXPECT_NE (rowNamed (*library, "Alpha.wav"), nullptr);
}

} // namespace OfflineSoundLibraryTestFile
