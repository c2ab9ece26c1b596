/*
 * Builds and lays out a small form: a heading line, a prompt, a name editor and two buttons. The
 * constructor fixes texts, colours and zero label borders, and resized() then measures those
 * texts, so a text changed later fits only after another resized(). A click on either button is
 * handled alike and no result is kept, so code that must tell Done from Cancel has to listen to
 * the buttons themselves.
 */
#include "client/ui/projects/wizards/KVAddNewVersionView.h"

#include "client/ui/kit/KVAppColours.h"
#include "client/ui/projects/wizards/KVWizardPanel.h"

#include <cmath>

namespace
{
    int textWidth (const juce::Label& label)
    {
        return (int) std::ceil (label.getFont().getStringWidthFloat (label.getText()));
    }

    int fontHeight (const juce::Label& label)
    {
        return (int) std::ceil (label.getFont().getHeight());
    }
}

KVAddNewVersionView::KVAddNewVersionView()
{
    KVWizardPanel::makeHeading (headingLabel);

    subHeadingLabel.setName ("newProjectCommentLabel");
    subHeadingLabel.setText ("/ New version", juce::dontSendNotification);
    subHeadingLabel.setColour (juce::Label::textColourId, KVAppColours::FramesCommentLabelTextColour);

    promptLabel.setName ("chooseVersionNameLabel");
    promptLabel.setText ("Please choose a name for your version branch", juce::dontSendNotification);

    for (auto* label : { &headingLabel, &subHeadingLabel, &promptLabel })
    {
        // Without a border the measured text width is the width the label needs; a border would
        // take room from the text.
        label->setBorderSize ({});
        addAndMakeVisible (*label);
    }

    versionNameEditor.setName ("versionNameTextEditor");
    versionNameEditor.setTextToShowWhenEmpty ("ie. My project", KVAppColours::FramesTextEditorPlaceholderColour);
    addAndMakeVisible (versionNameEditor);

    cancelButton.setName ("cancelButton");
    doneButton.setName ("doneButton");
    doneButton.setColour (juce::TextButton::buttonColourId, KVAppColours::ButtonMainBackgroundColour);
    for (auto* button : { &cancelButton, &doneButton })
    {
        button->addListener (this);
        addAndMakeVisible (*button);
    }
}

KVAddNewVersionView::~KVAddNewVersionView()
{
    cancelButton.removeListener (this);
    doneButton.removeListener (this);
}

void KVAddNewVersionView::paint (juce::Graphics& g)
{
    g.fillAll (KVAppColours::TabContentBackground);
}

void KVAddNewVersionView::resized()
{
    doneButton.changeWidthToFitText (27);
    // The buttons are placed from right to left, so Done needs its final width first. In a view
    // 400 wide, a Done of 60 starts at 325, and a Cancel of 70 then starts at 248.
    doneButton.setTopLeftPosition (getWidth() - 15 - doneButton.getWidth(), getHeight() - 15 - 27);
    cancelButton.changeWidthToFitText (27);
    cancelButton.setTopLeftPosition (doneButton.getX() - 7 - cancelButton.getWidth(), doneButton.getY());

    headingLabel.setBounds (15, 17, textWidth (headingLabel), fontHeight (headingLabel));
    subHeadingLabel.setBounds (headingLabel.getRight() - 5, 17, textWidth (subHeadingLabel), headingLabel.getHeight());
    promptLabel.setBounds (15, subHeadingLabel.getBottom() + 25, textWidth (promptLabel), fontHeight (promptLabel));
    versionNameEditor.setBounds (15, promptLabel.getBottom() + 17, 339, 25);
}

void KVAddNewVersionView::buttonClicked (juce::Button* button)
{
    if (button == &doneButton || button == &cancelButton)
        setVisible (false);
}
