/*
 * Draws a small activity image turned by a phase that update() advances and paint() converts into
 * an angle.
 */
#include "plugin/presets/browser/AnimatedComponent.h"

#include "plugin/presets/ui/widgets/PresetBrowserImages.h"

AnimatedComponent::AnimatedComponent()
{
    // Static, so the image is fetched and scaled once for all indicators.
    static const juce::Image indicator = PresetBrowserImages::activityIndicator().rescaled (14, 14, juce::Graphics::highResamplingQuality);
    image = indicator;
    setOpaque (false);
    setInterceptsMouseClicks (false, false);
    setSize (image.getWidth(), image.getHeight());
}

void AnimatedComponent::update()
{
    phase += 0.1f;
    // Repeated float addition is inexact, so the wrap tests just below 1.
    if (phase >= 0.999f)
        phase = 0.0f;
}

void AnimatedComponent::paint (juce::Graphics& g)
{
    const auto centre = image.getBounds().toFloat().getCentre();
    g.drawImageTransformed (image, juce::AffineTransform::rotation (phase * juce::MathConstants<float>::twoPi,
                                                                    centre.x, centre.y));
}
