#include "plugin/presets/ui/tags/SearchRatingComponent.h"

#include "plugin/ui/kit/KVUtilsManager.h"

SearchRatingComponent::SearchRatingComponent (juce::Button* button)
    : rating (nullptr, KVUtilsManager::getInstance()->GetActiveStarImage(),
              KVUtilsManager::getInstance()->GetInactiveStarGreyImage(), 0),
      outsideButton (button)
{
    addAndMakeVisible (rating);
    if (outsideButton != nullptr)
        addAndMakeVisible (outsideButton);
}

SearchRatingComponent::~SearchRatingComponent()
{
    if (outsideButton != nullptr)
        removeChildComponent (outsideButton);
}

void SearchRatingComponent::setNumPresets (int number)
{
    numPresets = number;
    repaint();
}

juce::Rectangle<float> SearchRatingComponent::getBox (int index) const
{
    const float s = (float) (getWidth() - 18);
    const juce::Rectangle<float> first (6.0f, 3.0f, 0.35f * s, 21.0f);
    const auto second = first.withX (first.getRight() + 3.0f).withWidth (0.38f * s);
    const auto third = second.withX (second.getRight() + 3.0f).withWidth (0.27f * s);
    return index == 0 ? first : (index == 1 ? second : third);
}

void SearchRatingComponent::paint (juce::Graphics& g)
{
    for (int i = 0; i < 3; ++i)
    {
        const auto box = getBox (i);
        g.setGradientFill (juce::ColourGradient (juce::Colour (44, 44, 44), box.getX(), box.getY(),
                                                 juce::Colour (54, 54, 54), box.getX(), box.getBottom(), false));
        g.fillRoundedRectangle (box, 2.0f);
        g.setColour (juce::Colours::black);
        g.drawRoundedRectangle (box, 2.0f, 0.5f);
    }

    g.setFont (juce::Font (10.0f));
    g.setColour (juce::Colour (151, 171, 186));
    g.drawFittedText (juce::String (numPresets) + " PRESETS", getBox (0).toNearestInt(), juce::Justification::centred, 1);

    g.setFont (juce::Font (8.0f));
    g.setColour (juce::Colour (193, 199, 203));
    g.drawFittedText ("FILTER BY RATING", getBox (1).toNearestInt().withHeight (10), juce::Justification::centredTop, 1);
    g.drawFittedText ("FILTER BY", getBox (2).toNearestInt().withHeight (10), juce::Justification::centredTop, 1);
}

void SearchRatingComponent::resized()
{
    const auto second = getBox (1).toNearestInt();
    rating.setBounds (second.getX() + (second.getWidth() - KVRatingComponent::widgetWidth) / 2, 13,
                      KVRatingComponent::widgetWidth, 11);

    if (outsideButton != nullptr)
    {
        const auto third = getBox (2).toNearestInt();
        outsideButton->setBounds (third.getX(), 15, third.getWidth(), 7);
    }
}
