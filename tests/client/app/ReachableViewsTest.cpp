// The running application after a login, driven along the paths a person takes: the pictures
// the service serves reach the header, a project row and a notification row; a fresh user sees
// the first tip; a project's conversation opens from the Browse tab and talks to the service;
// the chat window and the link's "open" bring their windows up.

#include "AppSession.h"

#include "client/ui/projects/KVComponentSearch.h"
#include "client/app/ApplicationCommandDispatcher.h"
#include "client/app/ChatWindow.h"
#include "client/app/KVLaunchWindowInterface.h"
#include "client/app/header/KVLaunchWindowHeaderBar.h"
#include "client/app/tabs/KVLWTabButtonsBar.h"
#include "client/app/tabs/KVLaunchWindowTabBarButton.h"
#include "client/app/tabs/KVLaunchWindowTabbedPanel.h"
#include "client/comm/ChatManager.h"
#include "common/link/IpcCommon.h"
#include "client/comm/KVIpcServer.h"
#include "client/comm/KVNotificationsListComponent.h"
#include "client/library/ImageCacher.h"
#include "client/ui/chat/messages/ChatTreeViewItem.h"
#include "client/ui/chat/workspace/KVCTWorkspaceViewInputBar.h"
#include "client/ui/chat/workspace/KVChatTabWorkspaceView.h"
#include "client/ui/kit/KVTipPinComponent.h"
#include "client/ui/kit/KVTipsManager.h"
#include "client/ui/projects/KVBrowseTab.h"
#include "client/ui/projects/KVLoadProjectTab.h"
#include "client/ui/projects/KVNewProjectTab.h"
#include "client/ui/projects/browse/KVBrowseImages.h"
#include "client/ui/projects/tree/KVLoadProjectTabContent.h"
#include "client/ui/projects/tree/KVProjectList.h"
#include "client/ui/projects/tree/ProjectTreeViewItem.h"
#include "support/client/FakeChat.h"
#include "support/client/FakeProjects.h"
#include "support/client/RecordingPeer.h"

namespace
{
    const juce::Colour avatarColour (200, 30, 40), coverColour (30, 170, 60), noticeColour (40, 60, 210);

    /** A picture of one colour, as PNG bytes. */
    std::string pngOf (juce::Colour colour, int size = 48)
    {
        juce::Image image (juce::Image::RGB, size, size, true);
        juce::Graphics (image).fillAll (colour);
        juce::MemoryOutputStream out;
        juce::PNGImageFormat().writeImageToStream (image, out);
        return std::string ((const char*) out.getData(), out.getDataSize());
    }

    /** A JSON object text with one more key. */
    std::string withKey (const std::string& json, const char* key, const juce::var& value)
    {
        auto parsed = juce::JSON::parse (juce::String (json));
        if (auto* object = parsed.getDynamicObject())
            object->setProperty (key, value);
        return juce::JSON::toString (parsed, true).toStdString();
    }

    /** Pixels equal within the rounding of a rescale. */
    bool near (juce::Colour a, juce::Colour b)
    {
        return std::abs (a.getRed() - b.getRed()) <= 3 && std::abs (a.getGreen() - b.getGreen()) <= 3
            && std::abs (a.getBlue() - b.getBlue()) <= 3;
    }

    /** A value of a form body ("a=1&b=x+y"), unescaped. */
    juce::String formValue (const std::string& body, const juce::String& key)
    {
        juce::StringArray pairs;
        pairs.addTokens (juce::String (body), "&", {});
        for (const auto& pair : pairs)
            if (pair.upToFirstOccurrenceOf ("=", false, false) == key)
                return juce::URL::removeEscapeChars (pair.fromFirstOccurrenceOf ("=", false, false).replaceCharacter ('+', ' '));
        return {};
    }

    juce::Colour pixelOf (juce::Component& c, juce::Point<int> at)
    {
        return c.createComponentSnapshot (c.getLocalBounds(), false, 1.0f).getPixelAt (at.x, at.y);
    }

    struct ReachableViews : public ::testing::Test
    {
        ReachableViews()
        {
            ImageCacher::setSettleIntervalMs (50);
            ChatManager::setPollInterval (50);
        }

        ~ReachableViews() override
        {
            for (auto& window : chatWindows)
                if (window != nullptr)
                    delete window.getComponent();
            s.app.reset();
            ImageCacher::setSettleIntervalMs (500);
            ChatManager::setPollInterval (1000);
        }

        void SetUp() override
        {
            if (! kvtest::AppSession::haveKeyring())
                GTEST_SKIP() << "no session bus: run under dbus-run-session with gnome-keyring";
            s.storeLogin (kvtest::AppSession::nick, kvtest::AppSession::password);
            s.session.users.addUser (7, FakeUsers::userJson (7, "ola", "Ola", "North"));
        }

        struct TestApplicationAccess
        {
            kvtest::TestApplication& app;
            KVLaunchWindowInterface& content() { return *app.launchWindow->getInterface(); }
            KVLaunchWindowTabbedPanel& panel() { return *content().getTabbedPanel(); }

            KVLaunchWindowTabBarButton* tabButton (const juce::String& text)
            {
                auto* bar = panel().getBar (0);
                for (int i = 0; i < bar->getNumOfButtons(); ++i)
                    if (bar->buttonByIndex ((unsigned long) i)->getButtonText() == text)
                        return bar->buttonByIndex ((unsigned long) i);
                return nullptr;
            }

            /** A click of the person on a tab of the column. */
            void open (const juce::String& text)
            {
                auto* button = tabButton (text);
                ASSERT_NE (button, nullptr) << text;
                button->triggerClick();
                kvtest::pumpFor (50);
            }
        };

        TestApplicationAccess start (const juce::String& commandLine = {})
        {
            auto& app = s.start (commandLine);
            EXPECT_NE (app.launchWindow, nullptr);
            return { app };
        }

        kvtest::AppSession s;
        FakeChat chat { s.session.service };
        FakeProjects projects { s.session.service };
        std::vector<juce::Component::SafePointer<juce::Component>> chatWindows;
    };
}

TEST_F (ReachableViews, TheServedPicturesReachTheHeaderAProjectRowAndANotificationRow)
{
    auto& service = s.session.service;
    service.putStored ("pictures/ava.png", pngOf (avatarColour));
    service.putStored ("pictures/cover.png", pngOf (coverColour));
    service.putStored ("pictures/notice.png", pngOf (noticeColour));

    s.session.users.addAccount (kvtest::AppSession::nick, kvtest::AppSession::password,
                                withKey (FakeUsers::userJson (1, kvtest::AppSession::nick, "Demo", "User"), "avatar",
                                         juce::String (service.storageUrl ("pictures/ava.png"))));
    s.reference.addNotification (502, withKey (FakeReferenceData::notificationJson (502, "revision_commited", R"({"project_id": 9})"),
                                               "thumbnail", juce::String (service.storageUrl ("pictures/notice.png"))));

    // A project with a cover, and one whose cover the service does not give.
    const auto project = [&service] (int id, const char* title, long long date, const std::string& cover)
    {
        return "{\"id\": " + std::to_string (id) + ", \"title\": \"" + title + "\", \"user_id\": 1, \"type\": 2, \"date_mod\": "
             + std::to_string (date) + ", \"thumbnail\": \"" + cover + "\", \"branches\": [{\"id\": " + std::to_string (id * 10)
             + ", \"project_id\": " + std::to_string (id) + ", \"version_name\": \"master\", \"user_id\": 1, \"revisions\": [{\"id\": "
             + std::to_string (id * 100) + ", \"software_id\": 2, \"version_id\": " + std::to_string (id * 10)
             + ", \"commit_date\": \"10\", \"title\": \"r\"}]}]}";
    };
    projects.setProjectList ("[" + project (9, "Covered", 200, service.storageUrl ("pictures/cover.png")) + ","
                             + project (8, "Withheld", 100, service.storageUrl ("pictures/missing.png")) + "]");

    auto access = start();

    // The header's avatar: the served picture, in the circle at the left.
    auto& userInfo = access.content().getHeaderBar()->getUserInfo();
    const auto centre = juce::Point<int> (userInfo.getHeight() / 2, userInfo.getHeight() / 2);
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return near (pixelOf (userInfo, centre), avatarColour); }, 10000))
        << pixelOf (userInfo, centre).toDisplayString (true);

    // The project rows: the cover where the folder icon would be; the default project picture
    // while the service withholds one.
    access.open ("Load project");
    auto* list = access.content().getLoadProjectTab().getContent().getProjectList();
    ASSERT_NE (list, nullptr);
    auto& tree = list->getTreeView();
    auto rowNamed = [&tree] (const juce::String& name) -> ProjectTreeViewItem*
    {
        auto* root = tree.getRootItem();
        for (int i = 0; root != nullptr && i < root->getNumSubItems(); ++i)
            if (auto* row = dynamic_cast<ProjectTreeViewItem*> (root->getSubItem (i)); row != nullptr && row->name == name)
                return row;
        return nullptr;
    };
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return rowNamed ("Covered") != nullptr && rowNamed ("Covered")->getItemComponent() != nullptr
                                                  && rowNamed ("Withheld") != nullptr && rowNamed ("Withheld")->getItemComponent() != nullptr; }, 10000));

    auto thumbnailCentre = [] (juce::Component& row) { return juce::Point<int> (8 + 12, row.getHeight() / 2); };
    auto* covered = rowNamed ("Covered")->getItemComponent();
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return near (pixelOf (*covered, thumbnailCentre (*covered)), coverColour); }, 10000))
        << pixelOf (*covered, thumbnailCentre (*covered)).toDisplayString (true);

    juce::Image expected (juce::Image::ARGB, 24, 24, true);
    {
        juce::Graphics g (expected);
        g.fillAll (pixelOf (*rowNamed ("Withheld")->getItemComponent(), { 2, 2 }));
        g.drawImage (KVBrowseImages::defaultItemThumbnail(), juce::Rectangle<float> (0.0f, 0.0f, 24.0f, 24.0f));
    }
    auto* withheld = rowNamed ("Withheld")->getItemComponent();
    EXPECT_TRUE (near (pixelOf (*withheld, thumbnailCentre (*withheld)), expected.getPixelAt (12, 12)))
        << pixelOf (*withheld, thumbnailCentre (*withheld)).toDisplayString (true);
    kvtest::pumpFor (600);   // the tab's fade-in
    kvtest::writeScreenshot (*s.app->launchWindow, "LaunchWindowWithPictures");

    // The notification row: the served picture as its square thumbnail.
    access.open ("Notifications");
    auto* notifications = findDescendantOfClass<KVNotificationsListComponent> (access.content().getNotificationsTab());
    ASSERT_NE (notifications, nullptr);
    KVNotificationListItemComponent* row = nullptr;
    ASSERT_TRUE (kvtest::pumpUntil ([&]
    {
        row = nullptr;
        auto& tree = notifications->getTree();
        for (int i = 0; tree.getRootItem() != nullptr && i < tree.getRootItem()->getNumSubItems(); ++i)
            if (auto* item = dynamic_cast<KVNotificationsListItem*> (tree.getRootItem()->getSubItem (i));
                    item != nullptr && item->getNotification() != nullptr && item->getNotification()->getType() == "revision_commited")
                if (auto* shown = tree.getItemComponent (item))
                    row = findDescendantOfClass<KVNotificationListItemComponent> (*shown);
        return row != nullptr && near (pixelOf (*row, { 12 + 19, 11 + 19 }), noticeColour);
    }, 10000));
    kvtest::pumpFor (600);
    kvtest::writeScreenshot (*s.app->launchWindow, "LaunchWindowNotificationsWithPictures");
}

TEST_F (ReachableViews, AFreshUserSeesTheFirstTipOnTheStartButton)
{
    auto access = start();
    auto* tips = KVTipsManager::getInstance();

    ASSERT_TRUE (kvtest::pumpUntil ([tips] { return tips->isShowing() && tips->getCurrentAnchor() != nullptr; }, 10000));
    ASSERT_NE (tips->getCurrentTip(), nullptr);
    EXPECT_EQ (tips->getCurrentTip()->getStrId(), "Start new project button");

    // The pin sits on the button, in the window's content.
    auto& content = access.content();
    auto* pin = tips->getPin();
    ASSERT_NE (pin, nullptr);
    ASSERT_TRUE (kvtest::pumpUntil ([pin] { return pin->isVisible(); }));
    auto* start = tips->getCurrentAnchor()->component.getComponent();
    ASSERT_NE (start, nullptr);
    ASSERT_TRUE (kvtest::pumpUntil ([&]
    {
        return pin->getParentComponent() == &content
            && content.getLocalArea (start, start->getLocalBounds()).contains (pin->getBounds().getCentre());
    }, 5000)) << pin->getBounds().toString();

    // The pin's click opens the tip.
    tips->openCurrentTip();
    kvtest::pumpFor (300);
    kvtest::writeScreenshot (*s.app->launchWindow, "LaunchWindowWithFirstTip");
    EXPECT_TRUE (kvtest::writeScreenshot (*s.app->launchWindow, "LaunchWindowWithFirstTip").existsAsFile());
}

TEST_F (ReachableViews, AContributorTalksInTheProjectConversationFromTheBrowseTabAndMovesItIntoAChatWindow)
{
    chat.addRoom (77, "Dusk", "project", { 1, 7 });
    chat.addMessage (77, "welcome");
    projects.setNewProjects (R"({"limit": 0, "offset": 0, "all": 2, "count": 2, "projects": [
        {"id": 23, "title": "Dusk", "user_id": 7, "type": 3, "date_mod": 200, "software": 2, "rate": 3, "room_id": 77},
        {"id": 24, "title": "Dawn", "user_id": 7, "type": 3, "date_mod": 100, "software": 2, "rate": 3, "room_id": 78}]})");
    projects.setContributors (23, R"([{"id": 7, "type": "owner"}, {"id": 1, "type": "editor"}])");
    projects.setContributors (24, R"([{"id": 7, "type": "owner"}])");

    auto access = start();
    access.open ("Browse");
    auto& browse = access.content().getBrowseTab();
    auto& grid = browse.getTiledBrowser().getContainer();
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return ! browse.isLoading() && grid.getNumItems() == 2; }, 10000));

    // Only the project the user contributes to offers its conversation.
    auto* dusk = grid.getItemAt (0);
    ASSERT_EQ (dusk->getCaption(), "Dusk");
    EXPECT_TRUE (dusk->getCommentButton().isVisible());
    EXPECT_FALSE (grid.getItemAt (1)->getCommentButton().isVisible());

    dusk->getCommentButton().triggerClick();
    auto& view = browse.getWorkspaceView();
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return view.isShowing() && view.getRoomId() == 77 && view.getRootItem() != nullptr
                                                  && view.getRootItem()->getNumSubItems() >= 1; }, 10000));

    // A message sent reaches the service; the reply of the other contributor shows up.
    auto& input = view.getInputBar()->getTextEditor();
    input.grabKeyboardFocus();
    input.setText ("Is the mix ready?", true);
    kvtest::pumpFor (30);
    view.getInputBar()->getButton ("sendButton").triggerClick();
    ASSERT_TRUE (kvtest::pumpUntil ([&]
    {
        const auto posts = s.session.service.requestsTo ("POST", "/api/rooms/77/messages");
        return ! posts.empty() && formValue (posts.back().body, "message") == "Is the mix ready?";
    }, 10000));

    chat.addMessage (77, "Almost, tonight");
    auto shows = [&view] (const juce::String& text)
    {
        auto* root = view.getRootItem();
        for (int i = 0; root != nullptr && i < root->getNumSubItems(); ++i)
            if (auto* row = dynamic_cast<ChatTreeViewItem*> (root->getSubItem (i)); row != nullptr && row->message.GetText() == text)
                return true;
        return false;
    };
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return shows ("Almost, tonight") && shows ("Is the mix ready?"); }, 10000));
    kvtest::pumpFor (600);
    kvtest::writeScreenshot (*s.app->launchWindow, "LaunchWindowConversationView");

    // Ctrl-M moves the open conversation into a chat window of its own.
    auto* keys = s.app->getCommandManager()->getKeyMappings();
    ASSERT_TRUE (keys->keyPressed (juce::KeyPress ('m', juce::ModifierKeys::commandModifier, 0), s.app->launchWindow.get()));
    ChatWindow* window = nullptr;
    ASSERT_TRUE (kvtest::pumpUntil ([&]
    {
        for (int i = juce::Desktop::getInstance().getNumComponents(); --i >= 0;)
            if (auto* w = dynamic_cast<ChatWindow*> (juce::Desktop::getInstance().getComponent (i)))
                window = w;
        return window != nullptr;
    }));
    chatWindows.emplace_back (window);
    EXPECT_FALSE (view.isVisible());
    ASSERT_NE (window->getView(), nullptr);
    ASSERT_TRUE (kvtest::pumpUntil ([window] { return window->getView()->getRoomId() == 77; }, 10000));
}

TEST_F (ReachableViews, ThePlugInsOpenCommandBringsUpTheHiddenLaunchWindow)
{
    auto access = start ("-h true");
    auto& window = *access.app.launchWindow;
    ASSERT_FALSE (window.isVisible());

    kvtest::RecordingPeer plugIn;
    ASSERT_TRUE (plugIn.connect());
    juce::MemoryBlock command (IpcCommon::commandSize, true);
    command.copyFrom ("open", 0, 4);
    ASSERT_TRUE (plugIn.sendMessage (command));

    ASSERT_TRUE (kvtest::pumpUntil ([&window] { return window.isVisible(); }, 10000));
}
