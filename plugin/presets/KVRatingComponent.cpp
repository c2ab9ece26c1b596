/*
 * Shows a rating as a row of five stars and lets the mouse change it. A press remembers the
 * current rating, each left-button drag step redraws the stars for the pointer's position, and the
 * release reports the result through applyRating only if it differs from the remembered one.
 * setRating makes the same comparison for changes made in code, unless told not to notify.
 */
#include "plugin/presets/KVRatingComponent.h"

KVRatingComponent::KVRatingComponent (void* ownerToPass, const juce::Image& activeImage, const juce::Image& inactiveImage, int initialRating)
    : owner (ownerToPass), rating (initialRating)
{
    // Both stars at the smaller of the two sizes, at most 10 pixels.
    const auto w = juce::jmin (10, activeImage.getWidth(), inactiveImage.getWidth());
    const auto h = juce::jmin (10, activeImage.getHeight(), inactiveImage.getHeight());
    // An invalid image has size 0; the stars then stay null images instead of being rescaled to
    // nothing.
    if (w > 0 && h > 0)
    {
        activeStar = activeImage.rescaled (w, h, juce::Graphics::highResamplingQuality);
        inactiveStar = inactiveImage.rescaled (w, h, juce::Graphics::highResamplingQuality);
    }
    setSize (widgetWidth, 12);
}

void KVRatingComponent::setRating (int newRating, juce::NotificationType notification)
{
    previousRating = rating;
    rating = newRating;
    if (notification != juce::dontSendNotification && rating != previousRating)
        applyRating (rating, owner);
}

void KVRatingComponent::SetJustification (int j)
{
    if (j == juce::Justification::left || j == juce::Justification::right)
        justification = j;
}

void KVRatingComponent::addListener (Listener* l)       { listeners.add (l); }
void KVRatingComponent::removeListener (Listener* l)    { listeners.remove (l); }

bool KVRatingComponent::applyRating (int, void*)
{
    // A listener may delete this component during its call; the checker then stops the calls to
    // the rest.
    juce::Component::BailOutChecker checker (this);
    listeners.callChecked (checker, [this] (Listener& l) { l.ratingComponentChanged (this); });
    return true;
}

int KVRatingComponent::ratingForOffset (float d)
{
    if (d <= 0.0f)
        return 0;
    if (d <= (float) starStep)
        return 1;
    // With d at 2.5 steps the cast gives 2, so the rating is 3; from 4 steps on it is 5.
    if (d < 4.0f * starStep)
        return (int) (d / (float) starStep) + 1;
    return 5;
}

void KVRatingComponent::paint (juce::Graphics& g)
{
    // dragTo works from the same left edge; change both together, or clicks no longer match the
    // drawn stars.
    const auto x0 = justification == juce::Justification::right ? getWidth() - widgetWidth : 0;
    for (int i = 0; i < 5; ++i)
    {
        const auto& star = i < rating ? activeStar : inactiveStar;
        g.drawImageAt (star, x0 + i * starStep, (getHeight() - star.getHeight()) / 2);
    }
}

void KVRatingComponent::mouseDown (const juce::MouseEvent&)
{
    previousRating = rating;
}

void KVRatingComponent::dragTo (const juce::MouseEvent& e)
{
    const auto x0 = justification == juce::Justification::right ? getWidth() - widgetWidth : 0;
    rating = ratingForOffset ((float) (e.x - x0));
    repaint();
}

void KVRatingComponent::mouseDrag (const juce::MouseEvent& e)
{
    if (! e.mods.isLeftButtonDown())
        return;
    dragging = true;
    dragTo (e);
}

void KVRatingComponent::mouseUp (const juce::MouseEvent& e)
{
    // A plain click had no drag step, so its position is read here.
    if (! dragging)
        dragTo (e);
    dragging = false;
    if (rating != previousRating)
        applyRating (rating, owner);
}
