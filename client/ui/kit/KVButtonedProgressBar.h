#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The bar's values, a base of the bar so that they exist before the framework's progress
    bar, which reads the value it is bound to while it is built. */
struct KVButtonedProgressValues
{
    /** The thumb's position as a fraction 0..1 of maxValue. */
    double progress = 0.15;
    /** A second value as a fraction of maxValue; the look draws secondaryProgress x maxValue. */
    double secondaryProgress = 0.15;
    double maxValue = 1.0;
    /** `progress` when the thumb was pressed. */
    double dragStartProgress = 0.15;
};

/**
    A horizontal progress bar with a draggable thumb: the seek bar of the preview player. A
    press on the track moves the thumb there; dragging the thumb moves it by the distance
    dragged. Listeners hear of every change the user makes, never of setProgress.
*/
class KVButtonedProgressBar : public KVButtonedProgressValues,
                              public juce::ProgressBar
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void progressHasChanged (KVButtonedProgressBar*) = 0;
    };

    KVButtonedProgressBar (double maxValue, long usePlayerThumb);
    ~KVButtonedProgressBar() override;

    /** Both values in the caller's units, clamped to 0..maxValue. */
    void setProgress (double value, double secondary);
    /** Keeps the thumb's absolute value under the new maximum. */
    void setMaxValue (double newMax);

    /** Appends a listener (null is ignored); listeners outlive the bar. */
    void addListener (Listener*);

    void resized() override;
    void paint (juce::Graphics&) override;
    void visibilityChanged() override {}
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override {}

    /** The thumb's position as a fraction of maxValue (the framework's bar has its own
        `progress`, so callers ask here). */
    double getFraction() const { return KVButtonedProgressValues::progress; }

    juce::ImageButton& getThumb() { return thumb; }
    const juce::ImageButton& getThumb() const { return thumb; }

private:
    int half() const { return thumb.getWidth() / 2 + thumb.getWidth() % 2; }
    double fractionOf (double value) const;
    void tellListeners();
    /** After a change of the values: moves the thumb and repaints what changed. */
    void valuesChanged (double oldProgress, double oldSecondary);

    juce::ImageButton thumb;
    juce::Array<Listener*> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVButtonedProgressBar)
};
