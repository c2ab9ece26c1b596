/*
 * Maps the pointer's x to a rating of 0 to 5, keeps the value from mouseDown while a drag or click
 * changes it, and lets mouseUp report only a real difference.
 */
#include "client/ui/library/widgets/KVRatingComponent.h"

KVRatingComponent::KVRatingComponent (void* ownerPointer, const juce::Image& active, const juce::Image& inactive, int initialRating)
    : rating (initialRating), owner (ownerPointer)
{
    const int w = juce::jmin (15, juce::jmin (active.getWidth(), inactive.getWidth()));
    const int h = juce::jmin (15, juce::jmin (active.getHeight(), inactive.getHeight()));
    // A missing image has width and height 0; both stars then stay invalid and paint skips them.
    if (w > 0 && h > 0)
    {
        activeStar = active.rescaled (w, h, juce::Graphics::mediumResamplingQuality);
        inactiveStar = inactive.rescaled (w, h, juce::Graphics::mediumResamplingQuality);
    }
    // Five 15 pixel stars and four gaps of 5 make 95.
    setSize (95, getHeight());
}

int KVRatingComponent::ratingForPosition (int dx, int s)
{
    if (dx <= 0)
        return 0;
    if (dx <= s + 3)
        return 1;
    // With s = 15 the limits are 18 and 78: x 19 still gives 1, 20 gives 2, 77 gives 4 and 78
    // already 5.
    if (dx >= 4 * (s + 5) - 2)
        return 5;
    return (int) ((double) dx / (double) (s + 5) + 1.0);
}

void KVRatingComponent::mouseDown (const juce::MouseEvent&)
{
    previousRating = rating;
}

void KVRatingComponent::mouseDrag (const juce::MouseEvent& e)
{
    if (! e.mods.isLeftButtonDown() || e.mouseWasClicked())
        return;

    dragging = true;
    rating = ratingForPosition (e.getPosition().x, starSize);
    repaint();
}

void KVRatingComponent::mouseUp (const juce::MouseEvent& e)
{
    // A drag has already set the rating, so only a plain click does it here.
    if (e.mods.isLeftButtonDown() && e.mouseWasClicked() && ! dragging)
    {
        rating = ratingForPosition (e.getPosition().x, starSize);
        repaint();
    }
    dragging = false;

    if (rating != previousRating)
        applyRating (rating, owner);
}

void KVRatingComponent::paint (juce::Graphics& g)
{
    for (int i = 0; i < 5; ++i)
    {
        const auto& star = i < rating ? activeStar : inactiveStar;
        if (! star.isValid())
            continue;
        g.drawImageAt (star, i * (starSize + 5), (getHeight() - star.getHeight()) / 2);
    }
}
