/*
 * Stacks icon, label and button from the top down, each placed from the bottom edge of the one
 * before, so a new image size moves everything below it. The button and the indicator share the
 * same place under the label, and the owner decides which is visible. Clicks on the button are
 * passed on to the registered listeners.
 */
#include "plugin/presets/ui/widgets/KVViewForEmptyScreenComponent.h"

namespace
{
    const juce::Colour COLOUR_BACKGROUND ((juce::uint8) 255, (juce::uint8) 255, (juce::uint8) 255, (juce::uint8) 254);
    const juce::Colour COLOUR_CONTENT_TEXT ((juce::uint8) 77, (juce::uint8) 77, (juce::uint8) 77);
    const juce::Colour COLOUR_BUTTON_OFF ((juce::uint8) 68, (juce::uint8) 180, (juce::uint8) 227);
    // Derived from the constant above, which must stay defined first.
    const juce::Colour COLOUR_BUTTON_ON = COLOUR_BUTTON_OFF.darker (0.4f);
    const juce::Colour COLOUR_BUTTON_HOVER = COLOUR_BUTTON_OFF.brighter (0.4f);
}

void EmptyScreenLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& b, const juce::Colour&,
                                                   bool isMouseOver, bool isButtonDown)
{
    // Pressed is tested before hovered, since a pressed button is usually hovered too. The colour
    // passed in is ignored, so the button's own colour settings don't change this face.
    g.setColour (isButtonDown ? COLOUR_BUTTON_ON : (isMouseOver ? COLOUR_BUTTON_HOVER : COLOUR_BUTTON_OFF));
    g.fillRoundedRectangle (b.getLocalBounds().toFloat(), 2.0f);
}

KVViewForEmptyScreenComponent::KVViewForEmptyScreenComponent()
{
    label.setJustificationType (juce::Justification::centred);
    label.setColour (juce::Label::backgroundColourId, COLOUR_BACKGROUND);
    label.setColour (juce::Label::textColourId, COLOUR_CONTENT_TEXT);
    addAndMakeVisible (label);
    addAndMakeVisible (icon);

    button.setColour (juce::TextButton::textColourOffId, juce::Colours::white);
    button.setColour (juce::TextButton::textColourOnId, juce::Colours::white);
    button.setColour (juce::TextButton::buttonColourId, COLOUR_BUTTON_OFF);
    button.setColour (juce::TextButton::buttonOnColourId, COLOUR_BUTTON_ON);
    button.setLookAndFeel (&buttonSkin.get());
    button.addListener (this);
    addAndMakeVisible (button);

    // Added without being shown: the indicator stays hidden until setAnimationVisible (true).
    addChildComponent (animation);
}

KVViewForEmptyScreenComponent::~KVViewForEmptyScreenComponent()
{
    button.removeListener (this);
    button.setLookAndFeel (nullptr);
}

void KVViewForEmptyScreenComponent::addListener (Listener* listener)
{
    if (listener != nullptr)
        listeners.addIfNotAlreadyThere (listener);
}

void KVViewForEmptyScreenComponent::paint (juce::Graphics& g)
{
    g.fillAll (COLOUR_BACKGROUND);
}

void KVViewForEmptyScreenComponent::resized()
{
    const int w = getWidth();
    const auto image = icon.getImage();
    // In a 400 by 300 view a 64-pixel icon sits at (168, 100), the label runs from 164 to 224 and
    // the button starts at (136, 224). Without an image the icon has no size and the label starts
    // at a third of the height.
    icon.setBounds (w / 2 - image.getWidth() / 2, getHeight() / 3, image.getWidth(), image.getHeight());
    label.setBounds (0, icon.getBottom(), w, 60);
    button.setBounds (w / 2 - 64, label.getBottom(), 128, 25);
    animation.setTopLeftPosition (w / 2 - animation.getWidth() / 2, label.getBottom());
}

void KVViewForEmptyScreenComponent::buttonClicked (juce::Button* clicked)
{
    // From the last listener to the first; a listener may remove others meanwhile.
    for (int i = listeners.size(); --i >= 0;)
    {
        // Brings the index back inside a list that shrank during a call. If the last of three
        // listeners removes itself and the second, the index goes to 1, is cut to 0, and the first
        // is still called.
        i = juce::jmin (i, listeners.size() - 1);
        if (i < 0)
            break;
        listeners.getUnchecked (i)->emptyScreenButtonClicked (clicked);
    }
}
