#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The two-thumb range bar of the sound-library filters (a tempo range, for example). It
    holds 64-bit values, always left <= right within the bounds: values are clamped, and
    thumbs that cross exchange their roles, so the left thumb always shows the left value.
    It paints itself through the root look, which keeps the width of the thumb picture free
    at each end of the track.
*/
class KVIntervalBar : public juce::Component,
                      private juce::Button::Listener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void intervalChanged (KVIntervalBar*) = 0;
    };

    KVIntervalBar();
    ~KVIntervalBar() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    /** The picture of both thumbs; its width is the track's margin at each end. */
    const juce::Image& getThumbImage() const { return thumbImage; }

    juce::int64 getMinimum() const    { return minValue; }
    juce::int64 getMaximum() const    { return maxValue; }
    juce::int64 getLeftValue() const  { return leftValue; }
    juce::int64 getRightValue() const { return rightValue; }

    /** Clamps the value into the bounds; swaps with the other value when they cross. */
    void setLeftValue (juce::int64 value, bool notify);
    void setRightValue (juce::int64 value, bool notify);
    /** Store the bound only; update() lays the thumbs out again. */
    void setMinValue (juce::int64 value)  { minValue = value; }
    void setMaxValue (juce::int64 value)  { maxValue = value; }
    void update();
    void setVisibilityOfSecondSlider (bool shouldBeVisible);
    bool isDragging() const           { return dragging; }

    /** Bounds and values at once, laid out (a convenience of the look's tests). */
    void setRange (juce::int64 newMinimum, juce::int64 newMaximum);
    void setValues (juce::int64 left, juce::int64 right);

    /** Appends (twice added means told twice); remove takes the first occurrence. */
    void addListener (Listener*);
    void removeListener (Listener*);

    juce::ImageButton& getLeftThumb()   { return *leftThumb; }
    juce::ImageButton& getRightThumb()  { return *rightThumb; }

    juce::int64 leftValue = 10, rightValue = 80;
    juce::int64 minValue = 0, maxValue = 100;

private:
    void buttonClicked (juce::Button*) override {}
    void notifyListeners();
    void swapIfCrossed();

    juce::int64 dragStartValue = 10;
    bool dragging = false;
    juce::Image thumbImage;
    std::unique_ptr<juce::ImageButton> leftThumb, rightThumb;
    juce::ImageButton* draggedThumb = nullptr;
    juce::Array<Listener*> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVIntervalBar)
};
