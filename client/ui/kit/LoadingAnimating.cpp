/*
 * Drives and draws a rotating image. Changes of visibility, of parent or of window end in
 * followState, which starts or stops the timer. Each tick moves the angle on through update and
 * asks for a repaint; paint then centres the image and leaves the turning to paintLoading.
 */
#include "client/ui/kit/LoadingAnimating.h"

juce::Image LoadingAnimating::activityImage()
{
    // Built once even if threads race for it. Copies of an Image share their pixels, so drawing
    // into a returned one would change the others too.
    static const juce::Image made = []
    {
        // Eight spokes fading round the circle.
        juce::Image picture (juce::Image::ARGB, 16, 16, true);
        juce::Graphics g (picture);
        for (int i = 0; i < 8; ++i)
        {
            // The angle runs clockwise from the top: i = 0 gives a spoke from (8, 4.5) to (8, 1)
            // at alpha 0.2, i = 2 one pointing right at alpha 0.4.
            const float a = juce::MathConstants<float>::twoPi * (float) i / 8.0f;
            g.setColour (juce::Colour (102, 102, 102).withAlpha (0.2f + 0.1f * (float) i));
            juce::Line<float> spoke (8.0f + 3.5f * std::sin (a), 8.0f - 3.5f * std::cos (a),
                                     8.0f + 7.0f * std::sin (a), 8.0f - 7.0f * std::cos (a));
            g.drawLine (spoke, 1.8f);
        }
        return picture;
    }();
    return made;
}

LoadingAnimating::LoadingAnimating (int width, int height, juce::Image picture)
{
    const auto source = picture.isValid() ? picture : activityImage();
    // Both sizes must be positive: (20, 0) keeps the source's own size.
    image = width > 0 && height > 0 ? source.rescaled (width, height, juce::Graphics::mediumResamplingQuality) : source;

    setOpaque (false);
    setInterceptsMouseClicks (false, false);
    setSize (image.getWidth(), image.getHeight());
    // Hidden until shown, and turning from then on.
    running = true;
    // The base class's version is called because the override would set `running` back to false.
    Component::setVisible (false);
}

void LoadingAnimating::run (bool shouldRun)
{
    running = shouldRun;
    followState();
}

bool LoadingAnimating::isInSight() const
{
    // The framework tells every component of a window when the window is shown or hidden,
    // and when the component is taken off its parent or put on one.
    const auto* window = getTopLevelComponent();
    // Without a parent the top-level component is this one, so the pointer is not null.
    return isVisible() && window->isOnDesktop() && window->isVisible();
}

void LoadingAnimating::followState()
{
    // A timer already going is left alone, since starting it again would reset its countdown and
    // delay the next frame.
    if (! running || ! isInSight())
        stopTimer();
    else if (! isTimerRunning())
        startTimerHz (framesPerSecond);
}

void LoadingAnimating::visibilityChanged()
{
    followState();
}

void LoadingAnimating::parentHierarchyChanged()
{
    followState();
}

void LoadingAnimating::timerCallback()
{
    update();
    repaint();
    // With each frame, not with each paint: a handler that holds the indicator would paint it
    // again, and so on for ever.
    if (handler != nullptr && handler->repaintWithIndicator)
        handler->repaint();
}

void LoadingAnimating::setVisible (bool shouldBeVisible)
{
    Component::setVisible (shouldBeVisible);
    // A change of visibility has already run followState with the old `running`; this call settles
    // it with the new value.
    run (shouldBeVisible);
}

void LoadingAnimating::setActive (bool shouldBeActive, bool shouldBeVisible)
{
    active = shouldBeActive;
    setVisible (shouldBeVisible);
    // This must come last: setVisible has just set `running` to the visibility, so (false, true)
    // ends with the image shown but still.
    run (shouldBeActive);
}

void LoadingAnimating::setOverlayColour (juce::Colour colour)
{
    overlayColour = colour;
    repaint();
}

void LoadingAnimating::update()
{
    if (! running)
        return;

    // From 1 the step leads to -2 and so to 98; one addition is enough because the step is smaller
    // than the range.
    angle -= 3.0f;
    if (angle < 0.0f)
        angle += 100.0f;
}

void LoadingAnimating::paint (juce::Graphics& g)
{
    if (fillBackground)
        g.fillAll (backgroundColour);

    paintLoading (g, getWidth() / 2 - image.getWidth() / 2, getHeight() / 2 - image.getHeight() / 2);
}

void LoadingAnimating::paintLoading (juce::Graphics& g, int x, int y)
{
    const float radians = juce::degreesToRadians (angle / 100.0f * 360.0f);
    const int hw = image.getWidth() / 2, hh = image.getHeight() / 2;
    // The image's middle is moved to the origin, turned there and moved back: a 16 x 16 image at
    // (0, 0) shifts by -8, then by +8. An angle of 25 is a quarter turn.
    const auto turn = juce::AffineTransform::translation ((float) -hw, (float) -hh)
                          .rotated (radians)
                          .translated ((float) (x + hw), (float) (y + hh));

    // With an overlay colour the image's alpha serves as a mask filled with that colour; otherwise
    // its own colours show.
    if (! overlayColour.isTransparent())
    {
        g.setColour (overlayColour);
        g.drawImageTransformed (image, turn, true);
    }
    else
    {
        g.drawImageTransformed (image, turn, false);
    }
}
