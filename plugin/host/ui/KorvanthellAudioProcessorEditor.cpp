/*
 * Builds the editor strip and drives it from mouse positions instead of button callbacks. The
 * constructor opens the slot list through showFxList(), and later clicks on the strip's right end
 * use the same method to close or reopen it. The button's toggle state records whether the list is
 * open. Opening and closing resize the editor, and resized() then refits the list under the strip.
 */
#include "plugin/host/ui/KorvanthellAudioProcessorEditor.h"

#include "plugin/host/FXTree.h"
#include "plugin/host/KorvanthellAudioProcessor.h"
#include "plugin/host/ui/HostEditorFactory.h"

juce::AudioProcessorEditor* HostEditorFactory::createEditor (KorvanthellAudioProcessor& processor)
{
    return new KorvanthellAudioProcessorEditor (processor);
}

//==============================================================================
KorvanthellAudioProcessorEditor::KorvanthellAudioProcessorEditor (KorvanthellAudioProcessor& p)
    : juce::AudioProcessorEditor (p), chainTree (p.getFxChainTree()), processor (p)
{
    if (auto* manager = PluginsManager::getInstance())
        manager->addListener (this);

    setSize (150, stripHeight);

    fxButton.setColour (juce::DrawableButton::backgroundColourId, juce::Colour::greyLevel (0.175f));
    fxButton.setColour (juce::DrawableButton::backgroundOnColourId, juce::Colours::orangered);
    fxButton.setConnectedEdges (juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight);
    fxButton.setEdgeIndent (10);
    fxButton.setLookAndFeel (&buttonSkin.get());
    // Clicks fall through to the editor, whose mouseUp() decides by position what they do.
    fxButton.setInterceptsMouseClicks (false, false);
    fxButton.setBounds (1, 0, 148, stripHeight);
    addAndMakeVisible (fxButton);

    showFxList();
    fxButton.setToggleState (true, juce::sendNotification);
    setOpaque (true);
}

KorvanthellAudioProcessorEditor::~KorvanthellAudioProcessorEditor()
{
    PluginsManager::removeListener (this);
    stopTimer();

    // The skin pointers are declared after the list and the button, so they are released first;
    // both components must let go of their skins here.
    if (slotList != nullptr)
        slotList->setLookAndFeel (nullptr);

    slotList.reset();
    fxButton.setLookAndFeel (nullptr);
}

void KorvanthellAudioProcessorEditor::showFxList()
{
    const bool wasOpen = fxButton.getToggleState();
    fxButton.setToggleState (! wasOpen, juce::dontSendNotification);

    if (wasOpen)
    {
        if (slotList != nullptr)
            slotList->setLookAndFeel (nullptr);

        slotList.reset();
        setSize (getWidth(), stripHeight);
        return;
    }

    slotList = std::make_unique<ChannelsList> (chainTree, 199, 32, false);
    slotList->setLookAndFeel (&listSkin.get());
    slotList->setBounds (fxButton.getX(), fxButton.getBottom(), 199, slotList->getHeight());
    addAndMakeVisible (*slotList);
    // resized() then gives the list this height less the strip's 25 pixels, so the list keeps its
    // own height.
    setSize (199, slotList->getHeight() + stripHeight);
}

void KorvanthellAudioProcessorEditor::resized()
{
    if (slotList != nullptr)
        slotList->setBounds (slotList->getX(), fxButton.getBottom(), getWidth(), getHeight() - fxButton.getBottom());
}

void KorvanthellAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0x31, 0x31, 0x31));
}

// With the 148-pixel button, x above 130 toggles the list and x below 65 (148 / 2 - 9) toggles the
// routing window; from 65 to 130 nothing happens.
void KorvanthellAudioProcessorEditor::mouseUp (const juce::MouseEvent& e)
{
    const int x = e.getEventRelativeTo (&fxButton).x;
    const int w = fxButton.getWidth();

    if (x > w - toggleWidth)
        showFxList();
    else if (x < w / 2 - 9)
        FX::setEditorVisible (chainTree, ! FX::getEditorVisible (chainTree));
}

void KorvanthellAudioProcessorEditor::visibilityChanged()
{
    if (isVisible())
        startTimer (connectDelayMs);
}

void KorvanthellAudioProcessorEditor::timerCallback()
{
    // Makes the timer fire once per start. The editor may have been hidden during the wait, hence
    // the second visibility test.
    stopTimer();

    if (isVisible())
        if (auto* manager = PluginsManager::getInstance())
            manager->connectClientAsync (false);
}
