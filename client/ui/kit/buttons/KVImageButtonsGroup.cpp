/*
 * Lines up image buttons in a row or a column under one shared click listener, and adds two small
 * components that only paint fills. The group owns its buttons and remembers the listener, so
 * buttons added later get it too. Adding a button does not place it: changeSizeAndBtnsPos has to
 * be called afterwards, and it works from the sizes given to addButton.
 */
#include "client/ui/kit/buttons/KVImageButtonsGroup.h"

KVImageButtonsGroup::KVImageButtonsGroup() : juce::GroupComponent ({}, {})
{
    // Fixes the look to the default one of this moment, so a look set on a parent does not reach
    // the group or its buttons.
    setLookAndFeel (&juce::LookAndFeel::getDefaultLookAndFeel());
}

KVImageButtonsGroup::~KVImageButtonsGroup()
{
    for (auto* button : buttons)
        button->removeListener (delegate);
    // Removing a button from the owning array deletes it, and its destructor takes it out of the
    // group's children.
    while (! buttons.isEmpty())
        buttons.removeLast();
    setLookAndFeel (nullptr);
}

void KVImageButtonsGroup::addButton (const juce::String& name, long width, long height, const juce::Image& image)
{
    auto* button = new juce::ImageButton (name);
    // All three states share one picture; only the black overlay differs, at 0, 7 and 20 percent.
    // The picture is rescaled to the button's size without keeping its proportions.
    button->setImages (false, true, false,
                       image, 1.0f, juce::Colours::transparentBlack,
                       image, 1.0f, juce::Colours::black.withAlpha (0.07f),
                       image, 1.0f, juce::Colours::black.withAlpha (0.2f), 0.0f);
    button->setSize ((int) width, (int) height);
    if (delegate != nullptr)
        button->addListener (delegate);
    addAndMakeVisible (button);
    buttons.add (button);
}

void KVImageButtonsGroup::setButtonsDelegate (juce::Button::Listener* listener)
{
    // The old listener comes off before the new one goes on, so setting the same listener twice
    // leaves it registered once. Null only detaches. The listener is not owned, and the destructor
    // uses the pointer again, to detach it.
    for (auto* button : buttons)
    {
        if (delegate != nullptr)
            button->removeListener (delegate);
        if (listener != nullptr)
            button->addListener (listener);
    }
    delegate = listener;
}

void KVImageButtonsGroup::changeSizeAndBtnsPos (ChangeType type)
{
    if (type == Row)
    {
        if (buttons.isEmpty())
            return setSize (0, 4);

        int maxHeight = 0, groupWidth = 0;
        for (auto* b : buttons)
        {
            maxHeight = juce::jmax (maxHeight, b->getHeight());
            groupWidth += b->getWidth() + 4;
        }

        int x = 2;
        for (auto* b : buttons)
        {
            // Centres each button across the row: with heights 20 and 30 the group becomes 34 high
            // and the buttons sit at y = 7 and y = 2.
            b->setTopLeftPosition (x, (maxHeight + 4 - b->getHeight()) / 2);
            x += b->getWidth() + 2;
        }
        setSize (groupWidth, maxHeight + 4);
    }
    else if (type == Column)
    {
        if (buttons.isEmpty())
            return setSize (4, 0);

        int maxWidth = 0, groupHeight = 0;
        for (auto* b : buttons)
        {
            maxWidth = juce::jmax (maxWidth, b->getWidth());
            groupHeight += b->getHeight() + 4;
        }

        const int startWidth = getWidth();
        int y = 2;
        for (auto* b : buttons)
        {
            b->setTopLeftPosition ((startWidth - b->getWidth()) / 2, y);
            y += b->getHeight() + 2;
        }
        setSize (maxWidth + 4, groupHeight);
    }
}

KVGradientComponent::KVGradientComponent() : juce::GroupComponent ({}, {})
{
}

KVGradientComponent::~KVGradientComponent() = default;

void KVGradientComponent::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    if (verticalFade)
    {
        g.setGradientFill (juce::ColourGradient::vertical (juce::Colours::transparentBlack, 0.0f, juce::Colours::black, (float) h));
        g.fillAll();
        return;
    }

    // At a width of 90 the white rises from 30 percent to full opacity between x = 0 and 30, and
    // the solid part covers 30 to 90.
    const int t = w / 3;
    g.setGradientFill (juce::ColourGradient::horizontal (juce::Colours::white.withAlpha (0.3f), 0.0f, juce::Colours::white, (float) w / 3.0f));
    g.fillRect (0, 0, t, h);
    g.setColour (juce::Colours::white);
    g.fillRect (t, 0, 2 * w / 3, h);
}

KVFilledComponent::KVFilledComponent (juce::Colour colour) : fillColour (colour)
{
}

KVFilledComponent::~KVFilledComponent() = default;

void KVFilledComponent::paint (juce::Graphics& g)
{
    g.fillAll (fillColour);
}
