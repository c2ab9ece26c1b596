#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The five-star rating widget. A click or a drag sets the rating from the pointer's x; when
    the gesture ends with another rating than at its start, applyRating tells the subclass
    (each user decides what a new rating does).
*/
class KVRatingComponent : public juce::Component
{
public:
    /** Both star images are drawn at the smaller of their sizes, 15 pixels at most. */
    KVRatingComponent (void* owner, const juce::Image& active, const juce::Image& inactive, int rating);

    void setRating (int newRating)          { rating = newRating; }
    int getRating() const                   { return rating; }
    bool isDragging() const                 { return dragging; }
    int getStarSize() const                 { return starSize; }
    const juce::Image& getActiveStar() const { return activeStar; }

    /** The rating a pointer at dx pixels from the widget's left edge picks (0 to 5). */
    static int ratingForPosition (int dx, int starSize);

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    /** A gesture ended with a new rating; the answer is the subclass's. */
    virtual bool applyRating (int newRating, void* owner) = 0;

protected:
    juce::Image activeStar, inactiveStar;
    int starSize = 15;
    int previousRating = -1;
    int rating = 0;
    bool dragging = false;
    void* owner = nullptr;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVRatingComponent)
};
