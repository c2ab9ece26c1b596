/*
 * Shows a prompt above two text fields and hands back what was typed as a pair, title first.
 * resetData() empties both fields for another pass.
 */
#include "client/ui/projects/wizards/register/KVNPTitleDescriptionFrame.h"

KVNPTitleDescriptionFrame::KVNPTitleDescriptionFrame()
{
    promptLabel.setText ("Please specify the comment and revision title for your project", juce::dontSendNotification);
    addAndMakeVisible (promptLabel);

    titleEditor.setTextToShowWhenEmpty ("Revision title", juce::Colours::lightgrey);
    commentEditor.setTextToShowWhenEmpty ("Revision comment", juce::Colours::lightgrey);
    addAndMakeVisible (titleEditor);
    addAndMakeVisible (commentEditor);

    resized();
}

KVNPTitleDescriptionFrame::~KVNPTitleDescriptionFrame() = default;

std::pair<juce::String, juce::String> KVNPTitleDescriptionFrame::getResult() const
{
    return { titleEditor.getText(), commentEditor.getText() };
}

void KVNPTitleDescriptionFrame::resetData()
{
    // Passing true announces the change, so listeners on either editor hear of the clearing as
    // they would of typing.
    titleEditor.setText ({}, true);
    commentEditor.setText ({}, true);
}

void KVNPTitleDescriptionFrame::resized()
{
    promptLabel.setBounds (0, 5, getWidth(), 24);
    // Each row starts 10 pixels under the one above: label 5 to 29, title 39 to 63, comment from
    // 73.
    titleEditor.setBounds (promptLabel.getX(), promptLabel.getBottom() + 10, getWidth() / 2, 24);
    commentEditor.setBounds (promptLabel.getX(), titleEditor.getBottom() + 10, getWidth() / 2, 24);
}
