#include "client/ui/kit/LoadingAnimating.h"

juce::Image LoadingAnimating::activityImage()
{
    static const juce::Image made = []
    {
        // Eight spokes fading round the circle.
        juce::Image picture (juce::Image::ARGB, 16, 16, true);
        juce::Graphics g (picture);
        for (int i = 0; i < 8; ++i)
        {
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
    : image (picture.isValid() ? picture : activityImage())
{
    setInterceptsMouseClicks (false, false);
    setSize (width > 0 ? width : image.getWidth(), height > 0 ? height : image.getHeight());
    setFramesPerSecond (1);
    Component::setVisible (false);
}

void LoadingAnimating::setVisible (bool shouldBeVisible)
{
    setFramesPerSecond (shouldBeVisible ? 25 : 1);
    Component::setVisible (shouldBeVisible);
}

void LoadingAnimating::update()
{
    if (isVisible())
        angle = std::fmod (angle + 4.0f, 100.0f);
}

void LoadingAnimating::paint (juce::Graphics& g)
{
    if (fillBackground)
        g.fillAll (backgroundColour);

    const auto centre = getLocalBounds().toFloat().getCentre();
    const auto turn = juce::AffineTransform::rotation (juce::MathConstants<float>::twoPi * angle / 100.0f,
                                                       (float) image.getWidth() * 0.5f, (float) image.getHeight() * 0.5f)
                          .translated (centre.x - (float) image.getWidth() * 0.5f, centre.y - (float) image.getHeight() * 0.5f);
    g.drawImageTransformed (image, turn);

    if (! overlayColour.isTransparent())
    {
        g.setColour (overlayColour);
        g.fillAll();
    }
}
