#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** What a message row needs of the conversation view that shows it: the view as a component
    (its width and look) and how the view shows its room ("invite" views show no attachment
    controls). */
class KVChatRowHost
{
public:
    virtual ~KVChatRowHost() = default;
    virtual juce::Component& getRowHostComponent() = 0;
    virtual const juce::String& getRowDisplayType() const = 0;
};
