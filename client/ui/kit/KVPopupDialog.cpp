#include "client/ui/kit/KVPopupDialog.h"

#include "client/ui/kit/KVAppLookAndFeel.h"

KVPopupDialog::KVPopupDialog()
{
    setColour (backgroundColourId, juce::Colour ((juce::uint8) 77, (juce::uint8) 77, (juce::uint8) 77, (juce::uint8) 242));
    setColour (outlineColourId, juce::Colour ((juce::uint8) 77, (juce::uint8) 77, (juce::uint8) 77, (juce::uint8) 242));
}

KVPopupDialog::~KVPopupDialog() = default;

void KVPopupDialog::resized()
{
    // Without an arrow yet: a box with the popup's one-pixel corner.
    outline.clear();
    outline.addRoundedRectangle (getLocalBounds().toFloat().reduced (1.0f), 1.0f);
    background = {};
}

void KVPopupDialog::paint (juce::Graphics& g)
{
    if (auto* look = dynamic_cast<KVAppLookAndFeel*> (&getLookAndFeel()))
        look->drawPopupDialogBackground (*this, g, outline, background);
}
