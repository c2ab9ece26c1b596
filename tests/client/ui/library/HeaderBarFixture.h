#pragma once

// A header bar of either variant inside a stand-in samples tab, for a logged-in session with
// the media-library service on the fake service. The bar's modal parts (picker menus, sync
// menu, share dialog) are replaced by scripted answers that record what they were shown.

#include "client/model/records/KVMediaLibTag.h"
#include "client/ui/library/header/KVSoundLibraryHeaderBar.h"
#include "support/KVTestUtils.h"
#include "support/client/LibraryFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace kvtest
{
    /** The samples tab as the bar sees it. */
    struct FakeSamplesTab : public juce::Component,
                            public KVSoundLibraryHeaderBarTab
    {
        void shareItemsWithSelectionToUsers (std::vector<KVUser*> users) override { shared.push_back (users); }
        void headerBarHeightChanged() override                                 { ++layouts; }

        std::vector<std::vector<KVUser*>> shared;
        int layouts = 0;
    };

    struct TagsChanged : public KVTagsPanel::Listener
    {
        void tagsAndOptionsChanged() override { ++count; }
        int count = 0;
    };

    /** A press of the left (or right) button on a component, as the bar's mouse listener gets it. */
    inline juce::MouseEvent pressOn (juce::Component& component, bool rightButton = false)
    {
        const auto now = juce::Time::getCurrentTime();
        const auto mods = rightButton ? juce::ModifierKeys::rightButtonModifier : juce::ModifierKeys::leftButtonModifier;
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), { 2.0f, 2.0f }, mods,
                                 juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                                 &component, &component, now, { 2.0f, 2.0f }, now, 1, false);
    }

    /** Delivers the messages posted so far (and those they post, `rounds` deep). */
    inline void flushMessages (int rounds = 2)
    {
        for (int i = 0; i < rounds; ++i)
        {
            auto done = std::make_shared<std::atomic<bool>> (false);
            juce::MessageManager::callAsync ([done] { *done = true; });
            pumpUntil ([done] { return done->load(); }, 5000);
        }
    }

    /** A click as the user makes it: the button hears of it by a message. */
    inline void click (juce::Button& button)
    {
        button.triggerClick();
        flushMessages();
    }

    struct HeaderBarFixture : public LibraryFixture
    {
        /** What one showing of a picker offered, and the options it was shown with. */
        struct Shown
        {
            juce::StringArray texts;
            juce::Array<int> ticked;      // ids of ticked entries
            juce::Array<bool> withImage;
            KVPopupMenu::Options options;
            juce::Array<juce::Colour> fieldColours;   // Type 1, Type 2, Genre while it was open
        };

        void makeBar (bool reduced)
        {
            bar = std::make_unique<KVSoundLibraryHeaderBar> (&tab, 45, reduced);
            if (reduced)
            {
                bar->setReducedVersionEnabled (true);
                bar->setDefaultItemsHeight (30);
                bar->updateHeight();
            }
            tab.setSize (reduced ? 363 : 800, 600);
            tab.addAndMakeVisible (*bar);
            bar->setSize (tab.getWidth(), bar->getHeight());
            bar->setTagsPanelDelegate (&changed);

            bar->runPickerMenu = [this] (KVPopupMenu& menu, const KVPopupMenu::Options& options)
            {
                Shown s;
                s.options = options;
                for (int i = 0; i < menu.getNumItems(); ++i)
                {
                    s.texts.add (menu.getItem (i)->text);
                    if (menu.getItem (i)->isTicked)
                        s.ticked.add (menu.getItem (i)->itemID);
                    s.withImage.add (menu.getItem (i)->image != nullptr);
                }
                for (int f = 0; f < 3; ++f)
                    s.fieldColours.add (bar->getFilterField (f)->findColour (juce::TextEditor::textColourId));
                shown.push_back (s);

                const auto answer = choices.empty() ? 0 : choices.front();
                if (! choices.empty())
                    choices.erase (choices.begin());

                // What the user does while the picker is open (typing into its field).
                if (auto during = std::move (whileOpen))
                {
                    whileOpen = nullptr;
                    during();
                }
                return answer;
            };
        }

        void TearDown() override
        {
            bar.reset();
            LibraryFixture::TearDown();
        }

        /** Tags of the session, as the tags panel lists them. */
        void giveTags (const juce::Array<KVMediaLibTag*>& tags, const std::set<int>& used)
        {
            auto& panel = bar->getTagsPanel();
            panel.clear();
            for (auto* tag : tags)
                panel.addTag (tag);
            panel.setUsedTags (used);
        }

        FakeSamplesTab tab;
        std::unique_ptr<KVSoundLibraryHeaderBar> bar;
        TagsChanged changed;
        std::vector<int> choices;     // the answers of the next pickers, in order (0: dismissed)
        std::vector<Shown> shown;
        std::function<void()> whileOpen;   // runs once, inside the next picker
    };
}
