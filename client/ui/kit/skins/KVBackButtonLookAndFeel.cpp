/*
 * Draws a fixed caption, and a face only under the mouse, so at rest the menu's background shows
 * through.
 */
#include "client/ui/kit/skins/KVBackButtonLookAndFeel.h"

#include "client/ui/kit/KVAppColours.h"

JUCE_IMPLEMENT_SINGLETON (KVBackButtonLookAndFeel)

KVBackButtonLookAndFeel::~KVBackButtonLookAndFeel()
{
    // The shutdown list deletes the object directly. Clearing the shared pointer keeps
    // getInstance() from handing out the dead skin; a later call would make a new one.
    clearSingletonInstance();
}

void KVBackButtonLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button&, const juce::Colour&,
                                                    bool isMouseOver, bool isButtonDown)
{
    if (isMouseOver || isButtonDown)
        g.fillAll (KVAppColours::TabBarButtonSelectedBackground.withAlpha (0.95f));
}

void KVBackButtonLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    // Whatever the button's own text: the side menus' way back always reads the same.
    g.setColour (KVAppColours::TabBarBackButtonTextColour);
    g.drawText ("< Back", 5, 0, button.getWidth(), button.getHeight(), juce::Justification::centredLeft, true);
}
