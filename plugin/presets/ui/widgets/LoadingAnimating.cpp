/*
 * Spins a small picture while the component is visible. Each timer tick steps the angle through
 * update() and repaints; paintLoading() then fits the turned picture to the bounds and lays the
 * tint over it as an ellipse.
 */
#include "plugin/presets/ui/widgets/LoadingAnimating.h"

#include "plugin/presets/ui/widgets/PresetBrowserImages.h"

LoadingAnimating::LoadingAnimating()
    : image (PresetBrowserImages::activityIndicator())
{
    setOpaque (false);
    setSize (image.getWidth(), image.getHeight());
}

void LoadingAnimating::setVisible (bool shouldBeVisible)
{
    juce::Component::setVisible (shouldBeVisible);
    if (shouldBeVisible)
        startTimerHz (25);
    else
        stopTimer();
}

void LoadingAnimating::update()
{
    // The angle stays within 0 to 99: from 2 it goes to -1 and wraps to 99.
    angle -= 3;
    if (angle < 0)
        angle += 100;
}

void LoadingAnimating::paint (juce::Graphics& g)
{
    paintLoading (g);
}

void LoadingAnimating::paintLoading (juce::Graphics& g)
{
    const auto area = getLocalBounds().toFloat();
    const auto scale = juce::jmin (area.getWidth() / (float) image.getWidth(), area.getHeight() / (float) image.getHeight());
    // An angle of 25 gives 90 degrees. The turn is about the unscaled picture's centre, so it must
    // come before scaling and centring.
    const auto transform = juce::AffineTransform::rotation (juce::degreesToRadians ((float) angle * 3.6f),
                                                            (float) image.getWidth() * 0.5f, (float) image.getHeight() * 0.5f)
                               .scaled (scale)
                               .translated (area.getCentreX() - (float) image.getWidth() * scale * 0.5f,
                                            area.getCentreY() - (float) image.getHeight() * scale * 0.5f);
    g.drawImageTransformed (image, transform);
    g.setColour (tint);
    g.fillEllipse (area.reduced (1.0f));
}
