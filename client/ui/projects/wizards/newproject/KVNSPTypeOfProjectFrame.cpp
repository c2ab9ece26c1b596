/*
 * Presents two toggles that behave as one choice and reports it as a number. No radio group is set
 * up: the constructor, resetData() and buttonClicked() keep exactly one toggle on, and
 * getTypeOfProject() relies on that by reading just one of them. Both toggles share one
 * look-and-feel object, which the destructor detaches again.
 */
#include "client/ui/projects/wizards/newproject/KVNSPTypeOfProjectFrame.h"

#include "client/ui/kit/KVAppColours.h"

KVNSPTypeOfProjectFrame::KVNSPTypeOfProjectFrame()
    : collaborationLabel ("collaborationLabel", " - Recruit talent for a shared project"),
      collaborationToggle ("Collaboration"),
      openSourceLabel ("openSourceLabel", " - Create a project to be shared only with the community"),
      openSourceToggle ("Open Source")
{
    descriptionLabel.setName ("descriptionLabel");
    descriptionLabel.setText ("Select which type of project you wish to create", KVAppColours::FramesDescriptionLabelsTextColour);

    for (auto* label : { &collaborationLabel, &openSourceLabel })
        label->setColour (juce::Label::textColourId, KVAppColours::FramesCommentLabelTextColour);

    for (auto* toggle : { &collaborationToggle, &openSourceToggle })
    {
        toggle->setColour (juce::ToggleButton::textColourId, KVAppColours::FramesDescriptionLabelsTextColour);
        toggle->setLookAndFeel (&checkBoxLook);
        toggle->addListener (this);
    }
    // The other toggle is off from construction, so this one call sets up the single selection.
    collaborationToggle.setToggleState (true, juce::dontSendNotification);

    // The toggles lie over their comments, so they are added after them.
    addAndMakeVisible (descriptionLabel);
    addAndMakeVisible (collaborationLabel);
    addAndMakeVisible (collaborationToggle);
    addAndMakeVisible (openSourceLabel);
    addAndMakeVisible (openSourceToggle);
}

KVNSPTypeOfProjectFrame::~KVNSPTypeOfProjectFrame()
{
    for (auto* toggle : { &collaborationToggle, &openSourceToggle })
    {
        toggle->removeListener (this);
        toggle->setLookAndFeel (nullptr);
    }
}

juce::int64 KVNSPTypeOfProjectFrame::getTypeOfProject() const
{
    // Asking one toggle is enough while exactly one is on.
    return collaborationToggle.getToggleState() ? collaboration : openSource;
}

void KVNSPTypeOfProjectFrame::resetData()
{
    collaborationToggle.setToggleState (true, juce::dontSendNotification);
    openSourceToggle.setToggleState (false, juce::dontSendNotification);
}

void KVNSPTypeOfProjectFrame::buttonClicked (juce::Button* button)
{
    if (button != &collaborationToggle && button != &openSourceToggle)
        return;

    // A click on the selected toggle has just cleared it: it is selected again.
    collaborationToggle.setToggleState (button == &collaborationToggle, juce::dontSendNotification);
    // Both states follow from the clicked button: a click on Open Source gives false, then true.
    // With a click notification, changing the other toggle would call this method again with that
    // toggle as the clicked one.
    openSourceToggle.setToggleState (button == &openSourceToggle, juce::dontSendNotification);
}

void KVNSPTypeOfProjectFrame::paint (juce::Graphics& g)
{
    g.fillAll (KVAppColours::TabContentBackground);
}

void KVNSPTypeOfProjectFrame::layOutRow (juce::ToggleButton& toggle, juce::Label& comment, int y, int gap, int width)
{
    toggle.setBounds (0, y, width, 19);
    // The toggle is shrunk to its caption just to find where the comment starts: a right edge of
    // 110 and a gap of 9 put it at x = 119. The full width is restored only after that, which
    // makes the whole row clickable.
    toggle.changeWidthToFitText();
    comment.setBounds (toggle.getRight() + gap, y, width - toggle.getRight(), 19);
    toggle.setSize (width, 19);
}

void KVNSPTypeOfProjectFrame::resized()
{
    const int width = getWidth();
    if (width < 1)
        return;

    descriptionLabel.setBounds (0, 25, width, (int) juce::jmin<juce::int64> (descriptionLabel.calculateHeight (width), 50));
    layOutRow (collaborationToggle, collaborationLabel, descriptionLabel.getBottom() + 17, 9, width);
    // Placed from the first row: if that is at y = 62, this one is at 62 + 19 + 17 = 98.
    layOutRow (openSourceToggle, openSourceLabel, collaborationLabel.getBottom() + 17, 8, width);
}
