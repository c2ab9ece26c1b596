#pragma once

#include <juce_core/juce_core.h>

/** One onboarding tip: where it points, in which tab and in which order. */
class KVTip
{
public:
    /** The launch-window tab of a tip: the tab's index plus one. */
    enum TabType : int32_t {};

    KVTip (TabType tabType, long order, const juce::String& textId, const juce::String& title,
           const juce::String& description, bool flag);

    TabType getTabType() const                     { return tabType; }
    juce::int64 getOrder() const                   { return order; }
    const juce::String& getStrId() const           { return textId; }
    const juce::String& getTitle() const           { return title; }
    const juce::String& getDescription() const     { return description; }
    bool getFlag() const                           { return flag; }

private:
    TabType tabType;
    juce::int64 order;
    juce::String textId, title, description;
    bool flag;
};
