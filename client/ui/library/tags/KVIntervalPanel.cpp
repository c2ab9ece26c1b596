/*
 * Lets the user pick a tempo range and tells the tags panel around it. A click on the metronome
 * flips the switch and resets the bar; a change of the bar comes back through intervalChanged(),
 * which refreshes both labels and, outside a drag and outside edit mode, calls notify() on the
 * parent. Order matters: onMode and editMode are set before resetRange(), because the reset
 * notifies and the code it reaches may read them.
 */
#include "client/ui/library/tags/KVIntervalPanel.h"

#include "client/ui/kit/KVAppColours.h"
#include "client/ui/library/rows/SoundLibraryImages.h"
#include "client/ui/library/tags/KVTagsPanel.h"

KVIntervalPanel::KVIntervalPanel()
{
    searchImage = SoundLibraryImages::get (SoundLibraryImages::Kind::metronome);
    searchButton.setImages (false, false, true,
                            searchImage, 1.0f, juce::Colours::transparentBlack,
                            searchImage, 1.0f, juce::Colours::black.withAlpha (0.07f),
                            searchImage, 1.0f, KVAppColours::ProgressBarTrackProgressedColour);
    searchButton.addListener (this);
    addAndMakeVisible (searchButton);

    for (auto* label : { &leftValueLabel, &rightValueLabel })
    {
        label->setFont (label->getFont().withHeight (label->getFont().getHeight() - 2.0f));
        label->setColour (juce::Label::textColourId, KVAppColours::FramesDescriptionLabelsTextColour.brighter (0.4f));
        label->setJustificationType (juce::Justification::centred);
        addAndMakeVisible (label);
    }

    intervalBar.addListener (this);
    addAndMakeVisible (intervalBar);
    intervalBar.setMinValue (lowestTempo);
    intervalBar.setMaxValue (highestTempo);
    intervalBar.setLeftValue (lowestTempo, false);
    intervalBar.setRightValue (highestTempo, false);
    intervalBar.update();
    leftValueLabel.setText (juce::String (lowestTempo), juce::dontSendNotification);
    rightValueLabel.setText (juce::String (highestTempo), juce::dontSendNotification);

    onMode = false;
    // There is no parent yet, so this notifying reset reaches no tags panel.
    resetRange();
    intervalBar.setEnabled (false);
    intervalBar.repaint();
}

KVIntervalPanel::~KVIntervalPanel()
{
    intervalBar.removeListener (this);
    searchButton.removeListener (this);
}

void KVIntervalPanel::resetRange()
{
    intervalBar.setLeftValue (lowestTempo, true);
    intervalBar.setRightValue (highestTempo, true);
    intervalBar.update();
}

void KVIntervalPanel::resized()
{
    const int w = getWidth(), h = getHeight();
    const int i = searchImage.getWidth();
    searchButton.setBounds (15, (int) ((h - i) * 0.5), searchImage.getWidth(), searchImage.getHeight());
    leftValueLabel.setBounds (i + 25, 0, 26, h);
    // The label is 26 wide with a margin of 15, hence 41. With w = 300 and an image 20 wide, the
    // left label spans 45 to 71, the right one 259 to 285, and the bar gets x = 76 and a width of
    // 259 - 71 - 10 = 178.
    rightValueLabel.setBounds (w - 41, 0, 26, h);
    const int x = leftValueLabel.getRight() + 5;
    intervalBar.setBounds (x, 0, juce::jmax (0, rightValueLabel.getX() - leftValueLabel.getRight() - 10), h);
}

void KVIntervalPanel::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    const int i = searchImage.getWidth();
    g.setColour (juce::Colour (209, 209, 209));
    g.drawRoundedRectangle ((float) (i + 25), (float) ((h - 19) * 0.5), 26.0f, 19.0f, 3.0f, 1.0f);
    // Edit mode hides the right label, so its frame goes too. Both frames use the x positions and
    // width given to the labels in resized().
    if (! editMode)
        g.drawRoundedRectangle ((float) (w - 41), (float) ((h - 19) * 0.5), 26.0f, 19.0f, 3.0f, 1.0f);
}

void KVIntervalPanel::intervalChanged (KVIntervalBar* bar)
{
    leftValueLabel.setText (juce::String (bar->getLeftValue()), juce::dontSendNotification);
    rightValueLabel.setText (juce::String (bar->getRightValue()), juce::dontSendNotification);

    if (bar->isDragging() || editMode)
        return;

    if (auto* tags = dynamic_cast<KVTagsPanel*> (getParentComponent()))
        tags->notify();
}

void KVIntervalPanel::buttonClicked (juce::Button* button)
{
    if (button != &searchButton)
        return;

    onMode = ! onMode;
    resetRange();
    intervalBar.setEnabled (onMode);
    intervalBar.repaint();
    // Flipped by hand to stay in step with onMode; setEditMode() clears both.
    searchButton.setToggleState (! searchButton.getToggleState(), juce::dontSendNotification);
}

void KVIntervalPanel::setEditMode (bool edit)
{
    // Set first, since intervalChanged() tests it: on entry the reset below stays silent, on
    // leaving it can reach the tags panel.
    editMode = edit;
    rightValueLabel.setVisible (! edit);
    intervalBar.setVisibilityOfSecondSlider (! edit);

    searchButton.setToggleState (false, juce::dontSendNotification);
    onMode = false;
    resetRange();
    intervalBar.setEnabled (false);
    intervalBar.repaint();
    repaint();
}
