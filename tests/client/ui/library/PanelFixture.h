#pragma once

// A logged-in session with a small library on the fake service (own folders with tagged,
// rated and timed sounds, a factory folder and someone else's shared sound), shown in a
// samples tab under Xvfb with the real local database.

#include "client/library/MediaLibManager.h"
#include "common/db/DBConnector.h"
#include "client/model/db/DBWrapper.h"
#include "client/ui/library/KVSamplesTab.h"
#include "client/ui/library/header/KVSoundLibraryHeaderBar.h"
#include "client/ui/library/panel/KorvanthellMediaLibPanel.h"
#include "client/ui/library/panel/SoundsLibraryTrees.h"
#include "client/ui/library/rows/SoundsTreeViewItemComponent.h"
#include "support/KVTestUtils.h"
#include "support/client/LibraryFixture.h"

#include <gtest/gtest.h>

namespace kvtest
{
    struct PanelFixture : public LibraryFixture
    {
        /** The user's library: "User" (Personal with Drums, Instruments), "Factory" and
            "Shared"; jdoe is user 1, Bob user 2. */
        static std::string panelLibraryJson()
        {
            return R"([{"id":1,"type":"folder","name":"User","owner":1,"content":[
                {"id":4,"type":"folder","name":"Personal","owner":1,"content":[
                    {"id":10,"type":"folder","name":"Drums","owner":1,"content":[
                        {"id":11,"type":"file","name":"Kick Hard.wav","owner":1,"shared":true,"rating":4,"tempo":120,"tags":[1,2],"modified":"2024-01-03"},
                        {"id":12,"type":"file","name":"snare.wav","owner":1,"rating":3,"tempo":90,"tags":[1],"modified":"2024-01-01","size":900},
                        {"id":14,"type":"folder","name":"Old","owner":1,"content":[
                            {"id":15,"type":"file","name":"crash.wav","owner":1,"rating":5}]}]},
                    {"id":13,"type":"file","name":"Loop kick 90.wav","owner":1,"rating":5,"tempo":0,"tags":[2,3],"favourite":true}]},
                {"id":6,"type":"folder","name":"Instruments","owner":1,"content":[
                    {"id":60,"type":"file","name":"Piano.sound","owner":1}]}]},
              {"id":7,"type":"folder","name":"Factory","factory_lib":true,"content":[
                {"id":70,"type":"folder","name":"Drum samples","factory_lib":true,"content":[
                    {"id":71,"type":"file","name":"kick.wav","factory_lib":true,"favourite":true}]}]},
              {"id":8,"type":"folder","name":"Shared","owner":2,"content":[
                {"id":80,"type":"file","name":"Bob pad.wav","owner":2,"shared":true,"tags":[1]}]}])";
        }

        static std::string panelTagsJson()
        {
            return R"([{"id":1,"type":"genre","value":"rock","user_id":1},
                       {"id":2,"type":"","value":"loop","user_id":1},
                       {"id":3,"type":"mood","value":"calm","user_id":1}])";
        }

        void SetUp() override
        {
            LibraryFixture::SetUp();
            session.service.on ("GET", "/api/media", FakeReply::json (panelLibraryJson()));
            session.service.on ("GET", "/api/media/tags", FakeReply::json (panelTagsJson()));
        }

        void TearDown() override
        {
            if (tab != nullptr)
                tab->getLibPanel()->waitForWorkers (20000);
            // A sync that a command asked for ends while this test's presenter still takes its
            // alerts: one left running would show a real box over the next test's window.
            pumpUntil ([] { auto* s = MediaLibManager::getInstanceWithoutCreating(); return s == nullptr || ! s->isSyncScheduled(); }, 20000);
            window.reset();
            tab.reset();
            LibraryFixture::TearDown();
        }

        /** Builds the tab in a window and waits until the library shows. */
        void openTab (bool reduced, int width = 800, int height = 600)
        {
            tab = std::make_unique<KVSamplesTab> (reduced);
            window = std::make_unique<juce::Component>();
            window->setBounds (0, 0, width, height);
            window->addAndMakeVisible (*tab);
            tab->setBounds (window->getLocalBounds());
            window->addToDesktop (0);
            window->setVisible (true);

            if (reduced)
                MediaLibManager::getInstance()->updateMediaLibAsync();

            ASSERT_TRUE (pumpUntil ([this] { return panel().getNumItems() > 0; }, 20000));
            settle();
        }

        KorvanthellMediaLibPanel& panel()        { return *tab->getLibPanel(); }
        KVSoundLibraryHeaderBar& header()        { return *tab->getHeaderBar(); }
        MediaLibraryTreeView& tree()             { return panel().getLibraryTree(); }

        /** The first row of the full tree (depth first) whose title is the name. */
        SoundsTreeViewItem* row (const juce::String& name, SoundsTreeViewItem* from = nullptr)
        {
            if (from == nullptr)
                from = panel().getServiceRootItem();
            if (from == nullptr)
                return nullptr;
            if (from->getName() == name)
                return from;
            for (int i = 0; i < from->getNumSubItems(); ++i)
                if (auto* found = row (name, dynamic_cast<SoundsTreeViewItem*> (from->getSubItem (i))))
                    return found;
            return nullptr;
        }

        /** Shows the folder's rows in the panel, every folder open, components made. */
        void show (const juce::String& folder)
        {
            panel().showSubTree (folder.isEmpty() ? panel().getServiceRootItem() : row (folder));
            tree().setDefaultOpenness (true);
            tree().updateNow();
            settle();
        }

        /** Waits until the tab's children have reached their places (they move animated). */
        static void settle()
        {
            pumpUntil ([] { return ! juce::Desktop::getInstance().getAnimator().isAnimating(); }, 5000);
        }

        static DBWrapper database()             { return DBWrapper (ClientSession::userDatabase()); }

        /** The names of the side-bar table's rows, in their order. */
        static juce::StringArray sideBarRows()
        {
            juce::StringArray names;
            for (auto& r : database().getLeftPanelIDs())
                names.add (r["name"].toString());
            return names;
        }

        std::unique_ptr<juce::Component> window;
        std::unique_ptr<KVSamplesTab> tab;
    };
}
