#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** Runs a panel's update on the message thread: at once when called there, otherwise posted,
    and dropped when the panel is gone by then. Processors may notify from any thread. */
template <typename Panel>
void callOnMessageThread (Panel* panel, std::function<void (Panel&)> update)
{
    if (juce::MessageManager::existsAndIsCurrentThread())
        return update (*panel);

    juce::Component::SafePointer<Panel> safe (panel);
    juce::MessageManager::callAsync ([safe, update]
    {
        if (auto* p = safe.getComponent())
            update (*p);
    });
}
