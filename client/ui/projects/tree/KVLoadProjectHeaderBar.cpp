/*
 * Builds a bar with a search field, a find button and a multi-choice list, and hands out their
 * current values on request. It does no filtering itself: an owner registers its own listeners on
 * the field and the list, then reads the text and the combined choice back when told of a change.
 * The bar also listens to its own children, but its button and key handlers are empty, so those
 * events have no effect here.
 */
#include "client/ui/projects/tree/KVLoadProjectHeaderBar.h"

#include "client/ui/kit/KVAppColours.h"
#include "client/ui/projects/tree/KVProjectRowImages.h"

KVLoadProjectHeaderBar::KVLoadProjectHeaderBar()
{
    setLookAndFeel (KVSoundLibHeaderBarLookAndFeel::getInstance());

    listLook = std::make_unique<KVMulticheckedComboBoxLookAndFeel> (false);
    listComboBox = std::make_unique<KVMulticheckedComboBox> ("listComboBox");
    listComboBox->setLookAndFeel (listLook.get());
    listComboBox->setTextWhenNothingSelected ("List by...");
    // The ids are separate bits (1, 2, 8, 16) because they are ORed into one value that
    // KVProjectList::LoadProjects tests bit by bit; a new id must be an unused power of two.
    listComboBox->addItem ("Last updated", 1, 0);
    listComboBox->addItem ("My projects", 2, 0);
    listComboBox->addItem ("Collabs", 8, 0);
    listComboBox->addItem ("Open Source", 16, 0);
    listComboBox->selectIfEnabled (0);
    addAndMakeVisible (*listComboBox);

    findButton = std::make_unique<juce::ImageButton> ("findButton");
    const auto image = KVProjectRowImages::search().rescaled (12, 12);
    findButton->setImages (false, true, true, image, 0.6f, juce::Colours::transparentBlack, image, 0.8f,
                           juce::Colours::transparentBlack, image, 1.0f, juce::Colours::transparentBlack);
    findButton->setConnectedEdges (juce::Button::ConnectedOnLeft);
    findButton->addListener (this);
    addAndMakeVisible (*findButton);

    searchEditor = std::make_unique<juce::TextEditor> (juce::String(), 0);
    searchEditor->setIndents (5, 14);
    searchEditor->setTextToShowWhenEmpty ("Search a project", KVAppColours::HeaderBarUserInfoUserLabelTextColour);
    searchEditor->setMultiLine (false);
    searchEditor->setReturnKeyStartsNewLine (false);
    searchEditor->setScrollbarsShown (false);
    searchEditor->setColour (juce::TextEditor::backgroundColourId, KVAppColours::LoadProjectTabContentBackground);
    searchEditor->setColour (juce::TextEditor::highlightColourId, KVAppColours::TextEditorHighlightColour);
    searchEditor->addListener (this);
    // The bar's keyPressed returns false, so every key still reaches the editor.
    searchEditor->addKeyListener (this);
    addAndMakeVisible (*searchEditor);
}

KVLoadProjectHeaderBar::~KVLoadProjectHeaderBar()
{
    // The look is detached before the box and the look itself go, since JUCE components do not own
    // their look-and-feel.
    listComboBox->setLookAndFeel (nullptr);
    searchEditor->removeKeyListener (this);
    searchEditor->removeListener (this);
    findButton->removeListener (this);
    setLookAndFeel (nullptr);

    listComboBox.reset();
    findButton.reset();
    searchEditor.reset();
}

juce::String KVLoadProjectHeaderBar::getSearchText() const
{
    return searchEditor != nullptr ? searchEditor->getText() : juce::String();
}

juce::int64 KVLoadProjectHeaderBar::getSelectedListItem() const
{
    juce::int64 value = 0;
    // With "My projects" (2) and "Collabs" (8) ticked, the result is 10.
    for (const auto id : listComboBox->getSelectedIds())
        value |= (juce::int64) id;
    return value;
}

void KVLoadProjectHeaderBar::addListenerToSearchText (juce::TextEditor::Listener& listener)
{
    // The editor keeps a plain pointer, so the listener must outlive it or be removed first.
    searchEditor->addListener (&listener);
}

void KVLoadProjectHeaderBar::addListenerToListComboBox (KVMulticheckedComboBox::Listener& listener)
{
    listComboBox->addListener (&listener);
}

void KVLoadProjectHeaderBar::paint (juce::Graphics& g)
{
    g.fillAll (KVAppColours::TabHeaderBackgroundColour);
    g.setColour (KVAppColours::ChatButtonBorderColour);
    g.drawHorizontalLine (getHeight() - 1, 0.0f, (float) getWidth());
    g.drawHorizontalLine (0, 0.0f, (float) getWidth());
}

void KVLoadProjectHeaderBar::resized()
{
    const int h = getHeight();
    // The left pair takes 200 pixels and the list the last 140: at a width of 600 the list starts
    // at 460, leaving 200 to 460 empty.
    searchEditor->setBounds (0, 0, 160, h);
    findButton->setBounds (160, 0, 40, h);
    listComboBox->setBounds (getWidth() - 140, 0, 140, h);
}
