#pragma once

// The running application after a login, for tests that drive it along the paths a person
// takes: a fresh HOME and keyring login, the fake service with chat and projects, and access to
// the launch window's tab column.

#include "AppSession.h"

#include "client/app/KVLaunchWindowInterface.h"
#include "client/app/tabs/KVLWTabButtonsBar.h"
#include "client/app/tabs/KVLaunchWindowTabBarButton.h"
#include "client/app/tabs/KVLaunchWindowTabbedPanel.h"
#include "client/comm/ChatManager.h"
#include "client/comm/KVNotificationsListComponent.h"
#include "client/library/ImageCacher.h"
#include "client/ui/library/KVSamplesTab.h"
#include "client/ui/library/panel/KorvanthellMediaLibPanel.h"
#include "client/ui/library/panel/MediaLibraryTreeView.h"
#include "client/ui/projects/KVComponentSearch.h"
#include "client/ui/projects/KVLoadProjectTab.h"
#include "client/ui/projects/tree/KVLoadProjectTabContent.h"
#include "client/ui/projects/tree/KVProjectList.h"
#include "support/client/FakeChat.h"
#include "support/client/FakeProjects.h"

namespace kvtest
{
    /** A picture of one colour, as PNG bytes. */
    inline std::string pngOf (juce::Colour colour, int size = 48)
    {
        juce::Image image (juce::Image::RGB, size, size, true);
        juce::Graphics (image).fillAll (colour);
        juce::MemoryOutputStream out;
        juce::PNGImageFormat().writeImageToStream (image, out);
        return std::string ((const char*) out.getData(), out.getDataSize());
    }

    /** A JSON object text with one more key. */
    inline std::string withKey (const std::string& json, const char* key, const juce::var& value)
    {
        auto parsed = juce::JSON::parse (juce::String (json));
        if (auto* object = parsed.getDynamicObject())
            object->setProperty (key, value);
        return juce::JSON::toString (parsed, true).toStdString();
    }

    /** Pixels equal within the rounding of a rescale. */
    inline bool near (juce::Colour a, juce::Colour b)
    {
        return std::abs (a.getRed() - b.getRed()) <= 3 && std::abs (a.getGreen() - b.getGreen()) <= 3
            && std::abs (a.getBlue() - b.getBlue()) <= 3;
    }

    /** A value of a form body ("a=1&b=x+y"), unescaped. */
    inline juce::String formValue (const std::string& body, const juce::String& key)
    {
        juce::StringArray pairs;
        pairs.addTokens (juce::String (body), "&", {});
        for (const auto& pair : pairs)
            if (pair.upToFirstOccurrenceOf ("=", false, false) == key)
                return juce::URL::removeEscapeChars (pair.fromFirstOccurrenceOf ("=", false, false).replaceCharacter ('+', ' '));
        return {};
    }

    inline juce::Colour pixelOf (juce::Component& c, juce::Point<int> at)
    {
        return c.createComponentSnapshot (c.getLocalBounds(), false, 1.0f).getPixelAt (at.x, at.y);
    }

    /** The row of the first notification of the type in the notifications tab's list; null
        while the list shows none. */
    inline KVNotificationListItemComponent* notificationRowOfType (KVNotificationsListComponent& list, const juce::String& type)
    {
        auto& tree = list.getTree();
        for (int i = 0; tree.getRootItem() != nullptr && i < tree.getRootItem()->getNumSubItems(); ++i)
            if (auto* item = dynamic_cast<KVNotificationsListItem*> (tree.getRootItem()->getSubItem (i));
                    item != nullptr && item->getNotification() != nullptr && item->getNotification()->getType() == type)
                if (auto* shown = tree.getItemComponent (item))
                    return findDescendantOfClass<KVNotificationListItemComponent> (*shown);
        return nullptr;
    }

    /** The "/media" reply of a library with the side bar's folders, whose Personal folder holds
        the items (JSON objects, comma-separated). */
    inline std::string libraryWithPersonal (const std::string& items)
    {
        return R"([{"id":1,"type":"folder","name":"User","owner":1,"content":[
            {"id":4,"type":"folder","name":"Personal","owner":1,"content":[)" + items + R"(]},
            {"id":6,"type":"folder","name":"Instruments","owner":1},
            {"id":5,"type":"folder","name":"Plugins","owner":1}]},
            {"id":7,"type":"folder","name":"Factory","factory_lib":true},
            {"id":8,"type":"folder","name":"Shared","owner":2}])";
    }

    /** The first row of the class right under the tree's root whose name (as nameOf tells it)
        is the name; null when there is none. */
    template <class Row, class Tree, class NameOf>
    Row* topRowNamed (Tree& tree, const juce::String& name, NameOf nameOf)
    {
        auto* root = tree.getRootItem();
        for (int i = 0; root != nullptr && i < root->getNumSubItems(); ++i)
            if (auto* row = dynamic_cast<Row*> (root->getSubItem (i)); row != nullptr && nameOf (*row) == name)
                return row;
        return nullptr;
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

            /** The button of the column's layer (the first one by default) with the text. */
            KVLaunchWindowTabBarButton* tabButton (const juce::String& text, long layer = 0)
            {
                auto* bar = panel().getBar (layer);
                for (int i = 0; bar != nullptr && i < bar->getNumOfButtons(); ++i)
                    if (bar->buttonByIndex ((unsigned long) i)->getButtonText() == text)
                        return bar->buttonByIndex ((unsigned long) i);
                return nullptr;
            }

            /** A click of the person on a tab of the column. */
            void open (const juce::String& text, long layer = 0)
            {
                auto* button = tabButton (text, layer);
                ASSERT_NE (button, nullptr) << text;
                button->triggerClick();
                kvtest::pumpFor (50);
            }

            /** The person opens "Load project": the tree of the cloud projects. */
            juce::TreeView* openProjectTree()
            {
                open ("Load project");
                auto* list = content().getLoadProjectTab().getContent().getProjectList();
                return list != nullptr ? &list->getTreeView() : nullptr;
            }

            /** The person opens "Sound Library", then the folder's button in the library's
                column: the library's panel. */
            KorvanthellMediaLibPanel* openLibraryFolder (const juce::String& folder)
            {
                open ("Sound Library");
                open (folder, 1);
                auto* samples = findDescendantOfClass<KVSamplesTab> (content());
                return samples != nullptr ? samples->getLibPanel() : nullptr;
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
