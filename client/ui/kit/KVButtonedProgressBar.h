#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The bar's values, a base of the bar so that they exist before the framework's progress
    bar, which reads the value it is bound to while it is built. */
struct KVButtonedProgressValues
{
    double progress = 0.0;
    /** As the caller gives it; the look draws secondaryProgress x maxValue. */
    double secondaryProgress = 0.0;
    double maxValue = 1.0;
};

/**
    A horizontal progress bar with a thumb, the seek bar of the preview player. For now it
    holds the values the root look paints it from (the progress, a secondary amount such as
    the loaded part of a stream, the largest value) and its thumb; dragging the thumb comes
    with the player bar.
*/
class KVButtonedProgressBar : public KVButtonedProgressValues,
                              public juce::ProgressBar
{
public:
    KVButtonedProgressBar (double maxValue, long usePlayerThumb);
    ~KVButtonedProgressBar() override;

    void resized() override;

    juce::ImageButton& getThumb() { return thumb; }
    const juce::ImageButton& getThumb() const { return thumb; }

private:
    juce::ImageButton thumb;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVButtonedProgressBar)
};
