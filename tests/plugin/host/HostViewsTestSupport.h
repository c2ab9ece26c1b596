#pragma once

// Helpers of the host editor's view tests: mouse events made by hand (a click or the end of a
// drag at a point of a component, with modifier keys), and the popup menus that a view opened
// asynchronously, and the error boxes they show.

#include "plugin/presets/PresetFileMenu.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace kvtest
{
    /** Records the error boxes the plug-in's views show ("title|text") while it exists. */
    struct RecordedErrors : public PluginDialogs::Presenter
    {
        RecordedErrors()            { PluginDialogs::install (this); }
        ~RecordedErrors() override  { PluginDialogs::install (nullptr); }

        void showError (const juce::String& title, const juce::String& text) override { shown.add (title + "|" + text); }
        void confirm (const juce::String&, const juce::String&, const juce::String&, std::function<void (bool)> answer) override
        {
            answer (false);
        }

        juce::StringArray shown;
    };

    /** A mouse event on component at (x, y) of its own area. */
    inline juce::MouseEvent mouseAt (juce::Component& component, int x, int y,
                                     juce::ModifierKeys mods = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                                     bool dragged = false, juce::Point<int> downAt = { -1, -1 })
    {
        const auto position = juce::Point<float> ((float) x, (float) y);
        const auto down = downAt.x < 0 ? position : downAt.toFloat();
        const auto now = juce::Time::getCurrentTime();

        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                                 juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                 juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                                 juce::MouseInputSource::defaultTiltY, &component, &component, now, down, now, 1, dragged);
    }

    /** A click (press and release without moving) at (x, y) of the component, delivered to the
        listener that handles it. */
    template <typename Handler>
    void clickOn (Handler& handler, juce::Component& component, int x, int y,
                  juce::ModifierKeys mods = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier))
    {
        const auto e = mouseAt (component, x, y, mods);
        handler.mouseDown (e);
        handler.mouseUp (e);
    }

    /** Whether a popup menu is showing; closes every one that is. */
    inline bool closeShownMenus()
    {
        return juce::PopupMenu::dismissAllActiveMenus();
    }

    /** "id text" of every item of the menu, ticked ones marked "[x]", joined by ", ". */
    inline juce::String describeMenu (const juce::PopupMenu& menu)
    {
        juce::StringArray items;

        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();

            if (item.isSeparator)
                continue;

            items.add (juce::String (item.itemID) + " " + item.text + (item.isTicked ? " [x]" : ""));
        }

        return items.joinIntoString (", ");
    }
}
