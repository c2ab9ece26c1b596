#pragma once

// The seek bar of the preset browser's player: a bar with a draggable thumb. A press on the bar
// (away from its ends by at least half a thumb) moves the thumb there; dragging the thumb
// moves it by the distance dragged. Listeners hear of every change the user makes.

#include <juce_gui_basics/juce_gui_basics.h>

class KVButtonedProgressBar : public juce::Component
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void progressHasChanged (KVButtonedProgressBar*) = 0;
    };

    KVButtonedProgressBar (double maximum, bool playerThumb);
    ~KVButtonedProgressBar() override;

    /** Clamps to 0..1, lays out and tells the listeners. */
    void setProgressNormalized (double x);
    /** A value in the caller's units; no notification. */
    void setProgress (double value);
    /** Keeps the thumb's absolute value under the new maximum. */
    void setMaxValue (double newMax);

    double getProgressNormalized() const noexcept   { return position; }
    double getMaxValue() const noexcept             { return maxValue; }
    juce::ImageButton& getThumb() noexcept          { return thumb; }

    void addListener (Listener* l)                  { listeners.add (l); }
    void removeListener (Listener* l)               { listeners.remove (l); }

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;

private:
    int halfThumb() const   { return thumb.getWidth() / 2 + thumb.getWidth() % 2; }

    juce::ImageButton thumb { "sliderImageButton" };
    double position = 0.0, maxValue = 1.0, dragStart = 0.0;
    juce::ListenerList<Listener> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVButtonedProgressBar)
};
