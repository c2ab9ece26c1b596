#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The base of the wizards' frames: a component that listens to its own buttons and can return
    its inputs to their empty state. The wizards keep their frames as plain components, find the
    ones that are frames and reset them when they close.
*/
class KVNSPFrameInterface : public juce::Component,
                            public juce::Button::Listener
{
public:
    KVNSPFrameInterface() = default;
    ~KVNSPFrameInterface() override;

    /** Returns the frame's inputs to their empty state. */
    virtual void resetData() = 0;

    void buttonClicked (juce::Button*) override {}

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVNSPFrameInterface)
};
