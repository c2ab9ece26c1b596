/*
 * Lays out a tip's title, its scrolling description and three buttons, and passes the buttons'
 * clicks on to the tips manager. updateHeight() measures the text at the component's present
 * width, so the width has to be set before it is called. A button first asks the enclosing popup
 * to close and then calls the manager; the popup's dismiss() only posts a message, so it does not
 * delete this component in the middle of the click.
 */
#include "client/ui/kit/KVTipContentComponent.h"

#include "client/model/records/KVTip.h"
#include "client/ui/kit/KVAppColours.h"
#include "client/ui/kit/KVPopupDialog.h"
#include "client/ui/kit/KVTipsManager.h"

KVTipContentComponent::KVTipContentComponent (KVTipsManager& owner, const KVTip& tip) : manager (owner)
{
    titleLabel.setText (tip.getTitle(), juce::dontSendNotification);
    titleLabel.setFont (getLookAndFeel().getLabelFont (titleLabel).boldened());
    titleLabel.setBorderSize ({});
    addAndMakeVisible (titleLabel);

    text.setName ("tipTextMultilinedLabel");
    text.setBreaksTextOnParagraphs (true, true);
    text.setText (tip.getDescription(), KVAppColours::StdTextColour.brighter (0.4f));
    // The false leaves the label's ownership with this component; the viewport only shows it.
    textViewport.setViewedComponent (&text, false);
    textViewport.setScrollBarsShown (true, false);
    addAndMakeVisible (textViewport);

    for (auto* button : { (juce::Button*) &stopButton, (juce::Button*) &nextButton, (juce::Button*) &doneButton })
    {
        button->addListener (this);
        addAndMakeVisible (button);
    }

    nextButton.setButtonText ("Next");
    doneButton.setButtonText ("Done");
    nextButton.setColour (juce::TextButton::buttonColourId, KVAppColours::ButtonMainBackgroundColour);
    doneButton.setColour (juce::TextButton::buttonColourId, KVAppColours::ButtonMainBackgroundColour);

    // The last tip of its sequence has no "Next", nor has the last one a person can see now
    // (the files table's tips while the table is empty and the empty screen stands over it).
    nextButton.setVisible (manager.hasTipToShowAfter (tip));
}

KVTipContentComponent::~KVTipContentComponent()
{
    // Detached before the members are destroyed, so the viewport does not hold on to a label that
    // is gone.
    textViewport.setViewedComponent (nullptr, false);
}

void KVTipContentComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::white);
}

void KVTipContentComponent::resized()
{
    const int w = getWidth(), h = getHeight();
    const int titleHeight = (int) titleLabel.getFont().getHeight();
    titleLabel.setBounds (margin, margin, juce::jmax (0, w - 2 * margin), titleHeight);

    const int buttonsY = h - margin - buttonHeight;
    stopButton.setBounds (margin, buttonsY, stopButton.getBestWidth(), buttonHeight);

    auto textWidth = [] (juce::TextButton& b) { return b.getBestWidthForHeight (buttonHeight); };
    doneButton.setBounds (w - margin - textWidth (doneButton), buttonsY, textWidth (doneButton), buttonHeight);
    // Placed from the Done button's left edge, so Done has to be laid out first. It gets bounds
    // even while hidden, because the viewport's height below is taken from its top.
    nextButton.setBounds (doneButton.getX() - margin - textWidth (nextButton), buttonsY, textWidth (nextButton), buttonHeight);

    const int viewportHeight = juce::jmax (0, nextButton.getY() - titleLabel.getBottom() - 2 * margin);
    textViewport.setBounds (margin, titleLabel.getBottom() + margin, juce::jmax (0, w - 2 * margin), viewportHeight);

    int labelWidth = textViewport.getWidth();
    int labelHeight = laidOutTextHeight (labelWidth);
    // Text that is too high brings up the vertical scroll bar, which narrows the room for it; it
    // is measured again at that width, since narrower lines can wrap into more of them.
    if (labelHeight > textViewport.getHeight())
    {
        labelWidth = juce::jmax (0, labelWidth - textViewport.getScrollBarThickness());
        labelHeight = laidOutTextHeight (labelWidth);
    }
    text.setSize (labelWidth, labelHeight);
}

int KVTipContentComponent::laidOutTextHeight (int width)
{
    // The label draws its lines balanced, which can take a line more than a plain wrap of the
    // same width: the height is the one of the lines it will draw.
    text.setSize (width, juce::jmax (1, text.getHeight()));
    // Adding 1 after the truncation keeps the last line from being cut: 40.6 becomes 41.
    return (int) text.calculateHeight() + 1;   // the layout's height, truncated
}

void KVTipContentComponent::updateHeight()
{
    const int titleHeight = (int) titleLabel.getFont().getHeight();
    const int textHeight = laidOutTextHeight (juce::jmax (0, getWidth() - 2 * margin));
    setSize (getWidth(), titleHeight + buttonHeight + textHeight + 52);
}

void KVTipContentComponent::dismissPopup()
{
    if (auto* popup = findParentComponentOfClass<KVPopupDialog>())
        popup->dismiss();
}

void KVTipContentComponent::buttonClicked (juce::Button* button)
{
    const bool inPopup = findParentComponentOfClass<KVPopupDialog>() != nullptr;
    // Taken before the popup is dismissed, so the later calls do not go through this component's
    // member.
    auto& tips = manager;

    // Stopping the tips works outside a popup too, where dismissPopup() does nothing; Next and
    // Done act only inside one.
    if (button == &stopButton)
    {
        dismissPopup();
        tips.setShowTips (false);
        tips.stop();
    }
    else if (button == &nextButton && inPopup)
    {
        dismissPopup();
        tips.nextTip();
    }
    else if (button == &doneButton && inPopup)
    {
        dismissPopup();
        tips.stop();
    }
}
