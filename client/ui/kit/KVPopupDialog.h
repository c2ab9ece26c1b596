#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The client's arrow popup: shows a content component in a box whose arrow points at a
    target. For now it carries what the root look paints it with, its body and outline
    colours; the placement, the arrow and the dismissal come with the popup itself.
*/
class KVPopupDialog : public juce::Component,
                      public juce::ActionBroadcaster
{
public:
    /** The popup's own colour ids (fill of the box, its outline). */
    static constexpr int backgroundColourId = 0x0D0E0A0D;
    static constexpr int outlineColourId    = (int) 0xD0E0A0D0u;

    KVPopupDialog();
    ~KVPopupDialog() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** The box and its arrow in the popup's coordinates. */
    const juce::Path& getOutline() const { return outline; }

private:
    juce::Path outline;
    juce::Image background;   // cached drop shadow, emptied whenever the outline changes

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVPopupDialog)
};
