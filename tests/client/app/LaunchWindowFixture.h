#pragma once

// A launch window on the (Xvfb) desktop for one test, built the way the application builds it
// after a login: the client's look as the default look, a fresh session and a command manager.

#include "client/app/KVLWMenuForMessagesComponent.h"
#include "client/app/KVLaunchWindow.h"
#include "client/app/KVLaunchWindowInterface.h"
#include "client/app/StatusItem.h"
#include "client/app/tabs/KVLWTabButtonsBar.h"
#include "client/app/tabs/KVLaunchWindowTabBarButton.h"
#include "client/app/tabs/KVLaunchWindowTabbedPanel.h"
#include "client/projects/ProjectScanner.h"
#include "client/ui/kit/KVAppLookAndFeel.h"
#include "client/ui/kit/KVTipsManager.h"
#include "client/ui/kit/ProgressBarPanel.h"
#include "support/KVTestUtils.h"
#include "support/client/ClientSession.h"

#include <gtest/gtest.h>

#include <memory>

namespace kvtest
{
    struct LaunchWindowFixture : public ::testing::Test
    {
        void SetUp() override
        {
            juce::LookAndFeel::setDefaultLookAndFeel (&look);
            // The samples tab syncs the library when it is made: an empty one.
            session.service.on ("GET", "/api/media", FakeReply::json (R"([{"id":1,"type":"folder","name":"User","owner":1,"content":[{"id":5,"type":"folder","name":"Plugins","owner":1}]}])"));
            session.service.on ("GET", "/api/media/tags", FakeReply::json ("[]"));
        }

        void TearDown() override
        {
            window.reset();
            StatusItem::deleteInstance();
            KVLWMenuForMessagesComponent::deleteInstance();
            KVTipsManager::deleteInstance();
            ProgressBarPanel::deleteInstance();
            ProjectScanner::deleteInstance();
            juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        }

        void open()
        {
            window = std::make_unique<KVLaunchWindow> (commands);
            window->setVisible (true);
            content = window->getInterface();
            ASSERT_NE (content, nullptr);
            panel = content->getTabbedPanel();
            pumpFor (30);
        }

        KVLWTabButtonsBar& bar (long layer) { return *panel->getBar (layer); }

        KVLaunchWindowTabBarButton* button (long layer, const juce::String& text)
        {
            auto& b = bar (layer);
            for (int i = 0; i < b.getNumOfButtons(); ++i)
                if (b.buttonByIndex ((unsigned long) i)->getButtonText() == text)
                    return b.buttonByIndex ((unsigned long) i);
            return nullptr;
        }

        /** Clicks like the user: the button's delegate, then its listeners. */
        void click (juce::Button* b)
        {
            ASSERT_NE (b, nullptr);
            b->triggerClick();
            pumpFor (20);
        }

        /** The content shown right of the tab column, if any. */
        juce::Component* activeContent()
        {
            auto& area = panel->getContentArea();
            return area.getNumChildComponents() > 0 ? area.getChildComponent (0) : nullptr;
        }

        std::vector<long> stack() const { return panel->getLayerStack(); }

        KVAppLookAndFeel look;
        ClientSession session;
        juce::ApplicationCommandManager commands;
        std::unique_ptr<KVLaunchWindow> window;
        KVLaunchWindowInterface* content = nullptr;
        KVLaunchWindowTabbedPanel* panel = nullptr;
    };
}
