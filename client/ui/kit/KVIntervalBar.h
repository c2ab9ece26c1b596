#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The two-thumb range bar of the sound-library filters (a tempo range, for example). It
    holds 64-bit values and paints itself through the root look, which keeps the width of
    the thumb picture free at each end of the track. It lives beside the root look because
    each draws the other; dragging the thumbs comes with the filters that use it.
*/
class KVIntervalBar : public juce::Component
{
public:
    KVIntervalBar();
    ~KVIntervalBar() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** The picture of both thumbs; its width is the track's margin at each end. */
    const juce::Image& getThumbImage() const { return thumbImage; }

    juce::int64 getMinimum() const    { return minimum; }
    juce::int64 getMaximum() const    { return maximum; }
    juce::int64 getLeftValue() const  { return leftValue; }
    juce::int64 getRightValue() const { return rightValue; }

    void setRange (juce::int64 newMinimum, juce::int64 newMaximum);
    void setValues (juce::int64 left, juce::int64 right);

private:
    juce::Image thumbImage;
    juce::ImageButton leftImageButton { "leftImageButton" };
    juce::ImageButton rightImageButton { "rightImageButton" };

    juce::int64 minimum = 0;
    juce::int64 maximum = 100;
    juce::int64 leftValue = 10;
    juce::int64 rightValue = 80;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVIntervalBar)
};
