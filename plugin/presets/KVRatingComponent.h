#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    Five stars that show a rating and let the user set one by clicking or dragging along
    them. A rating the user sets goes to applyRating, which tells the listeners; owners that
    send ratings somewhere replace it.
*/
class KVRatingComponent : public juce::Component
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void ratingComponentChanged (KVRatingComponent*) = 0;
    };

    static constexpr int starStep = 11;
    static constexpr int widgetWidth = 54;

    KVRatingComponent (void* owner, const juce::Image& activeImage, const juce::Image& inactiveImage, int initialRating);

    /** With a notification, a changed rating is applied (applyRating). No repaint. */
    void setRating (int rating, juce::NotificationType notification);
    int getRating() const noexcept                  { return rating; }

    /** Left (1) or right (2) only. */
    void SetJustification (int justification);
    void addListener (Listener*);
    void removeListener (Listener*);

    /** The rating for a mouse offset from the first star. */
    static int ratingForOffset (float offset);

    virtual bool applyRating (int newRating, void* owner);

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

protected:
    void* owner = nullptr;

private:
    void dragTo (const juce::MouseEvent&);

    juce::Image activeStar, inactiveStar;
    int previousRating = -1, rating = 0;
    bool dragging = false;
    int justification = juce::Justification::left;
    juce::ListenerList<Listener> listeners;
};
