#pragma once

#include "client/ui/projects/wizards/KVNSPFrameInterface.h"

/**
    The last frame of both wizards: a bold title and a wrapped text saying that Finish starts
    the upload. The register-revision wizard replaces them when its Finish fails.
*/
class KVNSPFinishFrame : public KVNSPFrameInterface
{
public:
    static const juce::String defaultTitle, defaultText;

    KVNSPFinishFrame();
    ~KVNSPFinishFrame() override;

    /** Replaces both texts and repaints. */
    void setText (juce::String title, juce::String text);

    juce::String getTitle() const { return title; }
    juce::String getText() const  { return text; }

    /** Where paint puts the title, and the body's glyphs, for a frame of the current size. */
    juce::Rectangle<int> getTitleBounds() const;
    juce::GlyphArrangement layOutBody() const;

    void paint (juce::Graphics&) override;
    void resized() override {}
    /** Puts the default texts back (shown at the next repaint). */
    void resetData() override;
    void buttonClicked (juce::Button*) override {}

private:
    juce::Font titleFont() const;

    juce::String title, text;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVNSPFinishFrame)
};
