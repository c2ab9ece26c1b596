/*
 * Sets up the search, sort and software controls of a fixed-height strip and links the button, the
 * editor and the sort box to one outside delegate each. The delegate setters share one pattern:
 * detach the remembered listener, store the new one, attach it unless it is null. A replaced
 * delegate therefore hears nothing more from that control. Clicks, typing and choices go straight
 * from the control to its delegate.
 */
#include "client/ui/projects/browse/KVBrowseTabHeaderBar.h"

#include "client/ui/kit/KVAppColours.h"
#include "client/ui/kit/skins/KVSoundLibLookAndFeels.h"
#include "client/ui/projects/tree/KVProjectRowImages.h"

KVBrowseTabHeaderBar::KVBrowseTabHeaderBar (long height)
    : barHeight (height)
{
    setLookAndFeel (KVSoundLibHeaderBarLookAndFeel::getInstance());

    const auto magnifier = KVProjectRowImages::search().rescaled (12, 12);
    // The two false flags keep the button from shrinking to the picture and the picture from
    // growing with the button, so the magnifier stays 12 x 12 inside a square as tall as the bar.
    searchButton.setImages (false, false, true,
                            magnifier, 1.0f, juce::Colours::transparentBlack,
                            magnifier, 1.0f, juce::Colours::black.withAlpha (0.07f),
                            magnifier, 1.0f, juce::Colours::black.withAlpha (0.2f));
    searchButton.setConnectedEdges (juce::Button::ConnectedOnLeft);

    searchEditor.setTextToShowWhenEmpty ("Search sounds or tags", KVAppColours::FramesTextEditorPlaceholderColour);
    searchEditor.setIndents (5, 14);
    searchEditor.setMultiLine (false);
    searchEditor.setReturnKeyStartsNewLine (false);
    searchEditor.setScrollbarsShown (false);
    searchEditor.setColour (juce::TextEditor::backgroundColourId, KVAppColours::BrowseTabContentBackground);
    searchEditor.setColour (juce::TextEditor::highlightColourId, KVAppColours::TextEditorHighlightColour);

    sortBox.setTextWhenNothingSelected ("List by...");
    // setListByDelegate() selects this entry by its id 1, so the two must stay in step; ComboBox
    // reserves 0 for no selection.
    sortBox.addItem ("Last updated", 1);

    addAndMakeVisible (searchEditor);
    addAndMakeVisible (searchButton);
    addAndMakeVisible (sortBox);
    addAndMakeVisible (softwares);
}

KVBrowseTabHeaderBar::~KVBrowseTabHeaderBar()
{
    setButtonsDelegate (nullptr);
    setTextEditorDelegate (nullptr);
    setListByDelegate (nullptr);
    setLookAndFeel (nullptr);
}

void KVBrowseTabHeaderBar::setButtonsDelegate (juce::Button::Listener* delegate)
{
    if (buttonsDelegate != nullptr)
        searchButton.removeListener (buttonsDelegate);
    buttonsDelegate = delegate;
    if (buttonsDelegate != nullptr)
        searchButton.addListener (buttonsDelegate);
}

void KVBrowseTabHeaderBar::setTextEditorDelegate (juce::TextEditor::Listener* delegate)
{
    if (textEditorDelegate != nullptr)
        searchEditor.removeListener (textEditorDelegate);
    textEditorDelegate = delegate;
    if (textEditorDelegate != nullptr)
        searchEditor.addListener (textEditorDelegate);
}

void KVBrowseTabHeaderBar::setListByDelegate (juce::ComboBox::Listener* delegate)
{
    if (listByDelegate != nullptr)
        sortBox.removeListener (listByDelegate);
    listByDelegate = delegate;
    if (listByDelegate == nullptr)
        return;

    sortBox.addListener (listByDelegate);
    // Asynchronous, so the delegate is called from the message loop after this setter has
    // returned, not in the middle of its caller's setup.
    if (sortBox.getNumItems() > 0)
        sortBox.setSelectedId (1, juce::sendNotificationAsync);
}

void KVBrowseTabHeaderBar::paint (juce::Graphics& g)
{
    g.fillAll (KVAppColours::TabHeaderBackgroundColour);
    g.setColour (KVAppColours::ChatButtonBorderColour);
    g.drawHorizontalLine (0, 0.0f, (float) getWidth());
    g.drawHorizontalLine ((int) barHeight - 1, 0.0f, (float) getWidth());
}

void KVBrowseTabHeaderBar::resized()
{
    if (getWidth() < 1 || getHeight() < 1)
        return;

    // With a bar height of 50 the editor ends at 161, the square button at 211 and the sort box at
    // 351; the software strip takes 356 to 556.
    const int h = (int) barHeight;
    searchEditor.setBounds (0, 0, searchWidth, h);
    searchButton.setBounds (searchEditor.getRight(), 0, h, h);
    sortBox.setBounds (searchButton.getRight(), 0, sortWidth, h);
    softwares.setBounds (sortBox.getRight() + softwaresGap, 0, softwaresWidth, h);
}
