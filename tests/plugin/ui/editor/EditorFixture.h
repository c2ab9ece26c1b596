#pragma once

// The sampler editor opened as a host opens it: a processor loaded with an instrument its own
// code wrote, its editor on the desktop under Xvfb, and the editor's timer ticked by hand.

#include "plugin/ui/editor/VirorovMainEditor.h"
#include "plugin/virorov/processor/VirorovAudioProcessor.h"
#include "support/Screenshots.h"
#include "support/plugin/ProcessorFixture.h"

#include <gtest/gtest.h>

namespace editortest
{
    using Editor = KVVirorov::VirorovMainEditor;
    using Preset = KVVirorov::Preset;
    using Region = KVVirorov::Preset::Region;

    /** Closes every alert and dialog the editor opened, and the menus. */
    inline void closeModalWindows()
    {
        juce::PopupMenu::dismissAllActiveMenus();
        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        kvtest::pumpFor (30);
    }

    /** The alert windows on the desktop now. */
    inline std::vector<juce::AlertWindow*> openAlerts()
    {
        std::vector<juce::AlertWindow*> alerts;
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* alert = dynamic_cast<juce::AlertWindow*> (desktop.getComponent (i)))
                alerts.push_back (alert);
        return alerts;
    }

    /** The ids and texts of a menu's items, in order (headers and separators included). */
    struct MenuItem { int id; juce::String text; bool enabled, ticked; bool hasSubMenu; bool isCustom; };
    inline std::vector<MenuItem> itemsOf (const juce::PopupMenu& menu)
    {
        std::vector<MenuItem> items;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();
            items.push_back ({ item.itemID, item.text, item.isEnabled, item.isTicked, item.subMenu != nullptr,
                               item.customComponent != nullptr });
        }
        return items;
    }

    inline const MenuItem* findItem (const std::vector<MenuItem>& items, const juce::String& text)
    {
        for (const auto& item : items)
            if (item.text == text)
                return &item;
        return nullptr;
    }

    class EditorTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            loaded = std::make_unique<proc::LoadedProcessor> (juce::StringArray { "Plain", "Second" });
            open();
        }

        void TearDown() override
        {
            closeModalWindows();
            editor.reset();
            loaded.reset();
        }

        void open()
        {
            editor.reset (dynamic_cast<Editor*> (processor().createEditor()));
            ASSERT_NE (editor, nullptr);
            editor->addToDesktop (0);
            editor->setVisible (true);
            tick();
        }

        /** One timer tick, then the messages it posted. */
        void tick()
        {
            editor->timerCallback();
            kvtest::pumpFor (5);
        }

        proc::Processor& processor()                    { return loaded->processor; }
        std::shared_ptr<Preset> preset()                { return processor().getActivePreset(); }
        juce::Component& control (const juce::String& name)
        {
            auto* c = editor->findControl (name);
            if (c == nullptr)
                ADD_FAILURE() << "no control " << name;
            return c != nullptr ? *c : static_cast<juce::Component&> (*editor);
        }
        juce::Slider& slider (const juce::String& name)  { return dynamic_cast<juce::Slider&> (control (name)); }
        juce::Button& button (const juce::String& name)  { return dynamic_cast<juce::Button&> (control (name)); }

        std::unique_ptr<proc::LoadedProcessor> loaded;
        std::unique_ptr<Editor> editor;
    };
}
