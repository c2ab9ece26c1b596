/*
 * Steps through frames one at a time. Derived classes add their frames in step order, so a frame's
 * index in the array is its step number, and goToStep shows the frame at that index. The button
 * row is laid out from the buttons' visibility, so a caller sets the buttons first and changes
 * step afterwards, as opening does. Closing hides the panel before it resets the frames and the
 * gathered values, which opening leaves alone.
 */
#include "client/ui/projects/wizards/KVWizardPanel.h"

#include "client/ui/kit/KVAppColours.h"

void KVWizardPanel::makeHeading (juce::Label& label)
{
    label.setName ("newProjectLabel");
    label.setText ("New Project", juce::dontSendNotification);
    auto font = label.getFont();
    font.setBold (true);
    font.setHeight (font.getHeight() + 2.0f);
    label.setFont (font);
    label.setColour (juce::Label::textColourId, KVAppColours::StdTextColour);
    // Without a border the text starts exactly at the label's left edge, in line with the frames
    // at x 16.
    label.setBorderSize ({});
}

KVWizardPanel::KVWizardPanel()
{
    makeHeading (heading);
    addAndMakeVisible (heading);

    for (auto* button : { &cancelButton, &nextButton, &backButton, &finishButton })
    {
        button->addListener (this);
        addChildComponent (*button);
    }
    cancelButton.setName ("cancelButton");
    nextButton.setName ("nextButton");
    backButton.setName ("backButton");
    finishButton.setName ("finishButton");
    nextButton.setColour (juce::TextButton::buttonColourId, KVAppColours::ButtonMainBackgroundColour);
    finishButton.setColour (juce::TextButton::buttonColourId, KVAppColours::ButtonMainBackgroundColour);
    cancelButton.setVisible (true);
    nextButton.setVisible (true);
}

KVWizardPanel::~KVWizardPanel()
{
    for (auto* button : { &cancelButton, &nextButton, &backButton, &finishButton })
        button->removeListener (this);
}

void KVWizardPanel::addFrame (KVNSPFrameInterface* frame, const juce::String& name)
{
    frame->setName (name);
    frames.add (frame);
    addChildComponent (frame);
    // While currentStep is still 0, the first frame added shows at once and later ones stay
    // hidden.
    frame->setVisible (frames.size() - 1 == currentStep);
}

juce::var KVWizardPanel::getValue (const juce::String& key) const
{
    // Looked up with find, so that asking for a missing key adds no entry and getNumValues stays
    // true.
    const auto found = values.find (key);
    return found != values.end() ? found->second : juce::var();
}

void KVWizardPanel::goToStep (juce::int64 step)
{
    for (auto* frame : frames)
        frame->setVisible (false);

    currentStep = step;
    // OwnedArray gives null for an index out of range: no frame shows then, though currentStep has
    // already changed.
    if (auto* frame = frames[(int) step])
        frame->setVisible (true);
    // Showing or hiding a button does not resize the panel, so the layout is run here to move Back
    // and Cancel.
    resized();
}

void KVWizardPanel::openOnFirstStep()
{
    finishButton.setVisible (false);
    nextButton.setVisible (true);
    backButton.setVisible (false);
    cancelButton.setVisible (true);
    goToStep (0);
    setVisible (true);
    // Comes after setVisible, since a hidden component cannot take the keyboard focus.
    toFront (true);
}

void KVWizardPanel::closeAndReset()
{
    backButton.setVisible (false);
    resized();
    setVisible (false);
    toBack();
    for (auto* frame : frames)
        frame->resetData();
    values.clear();
}

void KVWizardPanel::paint (juce::Graphics& g)
{
    g.fillAll (KVAppColours::TabContentBackground);
}

void KVWizardPanel::resized()
{
    const auto font = heading.getFont();
    heading.setBounds (16, 17, font.getStringWidth (heading.getText()) + 1, (int) std::ceil (font.getHeight()));

    const int right = getWidth() - 16;
    const int bottom = getHeight() - 17;
    const auto place = [bottom] (juce::TextButton& button, int rightEdge)
    {
        button.changeWidthToFitText (27);
        button.setTopLeftPosition (rightEdge - button.getWidth(), bottom - 27);
    };

    // The row is built from right to left, each button needing the fitted one before it. In a
    // panel 600 wide, an 80 wide Next starts at 504, so Back ends at 496; a 70 wide Back starts at
    // 426, so Cancel ends at 418.
    place (nextButton, right);
    place (finishButton, right);
    auto* beforeBack = finishButton.isVisible() ? &finishButton : &nextButton;
    place (backButton, beforeBack->getX() - 8);
    place (cancelButton, (backButton.isVisible() ? static_cast<juce::Component*> (&backButton) : beforeBack)->getX() - 8);

    const juce::Rectangle<int> frameArea (16, heading.getBottom(), juce::jmax (0, getWidth() - 32),
                                          juce::jmax (0, cancelButton.getY() - 8 - heading.getBottom()));
    for (auto* frame : frames)
        frame->setBounds (frameArea);
}
