/*
 * Gives the dialogs and the login window plain white title bars and a cross as their only title
 * button, or none at all. JUCE's DocumentWindow asks the look for each button it wants, then has
 * the look place them and paint the bar. KVAddRecipientsDialogLookAndFeel holds the code that
 * makes and places the cross, and KVLoginWindowLookAndFeel calls the same two methods, so a change
 * there shows in both.
 */
#include "client/ui/kit/skins/KVDialogLookAndFeels.h"

#include "client/ui/kit/KVAppColours.h"
#include "client/ui/kit/KVBuiltInImages.h"

juce::Button* KVAddRecipientsDialogLookAndFeel::makeCloseButton()
{
    const auto cross = KVBuiltInImages::closeButton();
    auto* button = new juce::ImageButton ("closeButton");
    // One image serves all three states and only its opacity changes: 0.6 at rest, 0.8 hovered,
    // 1.0 pressed. The transparent overlay colours add no tint.
    button->setImages (false, true, true,
                       cross, 0.6f, juce::Colours::transparentBlack,
                       cross, 0.8f, juce::Colours::transparentBlack,
                       cross, 1.0f, juce::Colours::transparentBlack);
    // The caller takes ownership; a DocumentWindow deletes the buttons its look returns.
    return button;
}

void KVAddRecipientsDialogLookAndFeel::placeCloseButton (int x, int y, int w, int h, juce::Button* closeButton, bool onLeft)
{
    if (closeButton == nullptr)
        return;

    const auto cross = KVBuiltInImages::closeButton();
    // Centres the cross in a square of the bar's height at the chosen end. For a 12 x 12 cross, x
    // = 0, w = 400 and h = 30, left is 9 on the left side and 9 + 370 = 379 on the right.
    const int left = x + (h - cross.getWidth()) / 2 + (onLeft ? 0 : w - h);
    closeButton->setBounds (left, y + (h - cross.getHeight()) / 2, cross.getWidth(), cross.getHeight());
}

void KVAddRecipientsDialogLookAndFeel::drawDocumentWindowTitleBar (juce::DocumentWindow&, juce::Graphics& g, int, int, int, int,
                                                                   const juce::Image*, bool)
{
    g.fillAll (juce::Colours::white);
}

juce::Button* KVAddRecipientsDialogLookAndFeel::createDocumentWindowButton (int buttonType)
{
    // Null for minimise and maximise leaves the window without them, so
    // positionDocumentWindowButtons has only the close button to place.
    return buttonType == juce::DocumentWindow::closeButton ? makeCloseButton() : nullptr;
}

void KVAddRecipientsDialogLookAndFeel::positionDocumentWindowButtons (juce::DocumentWindow&, int x, int y, int w, int h,
                                                                      juce::Button*, juce::Button*, juce::Button* closeButton,
                                                                      bool onLeft)
{
    placeCloseButton (x, y, w, h, closeButton, onLeft);
}

void KVAddTagDialogLookAndFeel::drawDocumentWindowTitleBar (juce::DocumentWindow& window, juce::Graphics& g, int w, int h,
                                                            int titleSpaceX, int titleSpaceW, const juce::Image* icon, bool onLeft)
{
    // Has to come first, as its white fill would wipe out the title and the line.
    KVAddRecipientsDialogLookAndFeel::drawDocumentWindowTitleBar (window, g, w, h, titleSpaceX, titleSpaceW, icon, onLeft);

    g.setColour (KVAppColours::StdTextColour);
    g.setFont (getFont().boldened());
    g.drawFittedText (window.getName(), titleSpaceX, 0, titleSpaceW, h, juce::Justification::centredLeft, 1);

    g.setColour (juce::Colour ((juce::uint8) 217, (juce::uint8) 217, (juce::uint8) 217));
    // The line takes the bar's last pixel row across the full width, dividing it from the content.
    g.fillRect (0, h - 1, w, 1);
}

void KVShareSoundLibDialogLookAndFeel::drawDocumentWindowTitleBar (juce::DocumentWindow&, juce::Graphics& g, int, int, int, int,
                                                                   const juce::Image*, bool)
{
    g.fillAll (juce::Colours::white);
}

juce::Button* KVShareSoundLibDialogLookAndFeel::createDocumentWindowButton (int)
{
    // Null for each type, so the window has no title button and must be closed in some other way.
    return nullptr;
}

void KVLoginWindowLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                                     bool isMouseOver, bool isButtonDown)
{
    // Reads the button's own colour instead of the one passed in, which JUCE picks by toggle
    // state; a toggled button therefore looks like an untoggled one.
    auto colour = button.findColour (juce::TextButton::buttonColourId);
    if (isButtonDown)
        colour = colour.darker (0.4f);
    else if (isMouseOver)
        colour = colour.brighter (0.4f);

    g.setColour (colour);
    g.fillRoundedRectangle (button.getLocalBounds().toFloat(), 5.0f);
}

void KVLoginWindowLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    g.setColour (button.findColour (juce::TextButton::textColourOffId));
    // Uses the full bounds without a margin; a long caption is squeezed into one line and then
    // shortened.
    g.drawFittedText (button.getButtonText(), button.getLocalBounds(), juce::Justification::centred, 1);
}

void KVLoginWindowLookAndFeel::drawDocumentWindowTitleBar (juce::DocumentWindow&, juce::Graphics& g, int, int, int, int,
                                                           const juce::Image*, bool)
{
    g.fillAll (juce::Colours::white);
}

juce::Button* KVLoginWindowLookAndFeel::createDocumentWindowButton (int buttonType)
{
    return buttonType == juce::DocumentWindow::closeButton ? KVAddRecipientsDialogLookAndFeel::makeCloseButton() : nullptr;
}

void KVLoginWindowLookAndFeel::positionDocumentWindowButtons (juce::DocumentWindow&, int x, int y, int w, int h,
                                                              juce::Button*, juce::Button*, juce::Button* closeButton, bool onLeft)
{
    KVAddRecipientsDialogLookAndFeel::placeCloseButton (x, y, w, h, closeButton, onLeft);
}
