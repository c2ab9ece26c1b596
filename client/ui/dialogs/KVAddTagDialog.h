#pragma once

#include "client/ui/dialogs/KVDialogTextBlock.h"
#include "client/ui/dialogs/KVModalDialogWindow.h"

/** Three comma-separated lists of new tags (genres, moods, sound types); "Done" hands them to
    the media library. Closing the window any other way creates nothing. */
class KVAddTagDialogContent : public juce::Component,
                              public juce::Button::Listener
{
public:
    KVAddTagDialogContent();
    ~KVAddTagDialogContent() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;

    juce::TextEditor& getGenresEditor() { return genresTextEditor; }
    juce::TextEditor& getMoodEditor()   { return moodTextEditor; }
    juce::TextEditor& getTypeEditor()   { return typeTextEditor; }
    juce::TextButton& getDoneButton()   { return doneTextButton; }

private:
    juce::TextButton doneTextButton { "Done" };
    KVDialogTextBlock descriptionMultilinedLabel;
    juce::Label genreLabel { "genreLabel", "Genres" };
    juce::TextEditor genresTextEditor { "genresTextEditor" };
    juce::Label moodLabel { "moodLabel", "Mood" };
    juce::TextEditor moodTextEditor { "moodTextEditor" };
    juce::Label typeLabel { "typeLabel", "Type" };
    juce::TextEditor typeTextEditor { "typeTextEditor" };
};

/** "Add tags": the movable dialog window around the add-tag content. */
class KVAddTagDialog : public KVModalDialogWindow
{
public:
    KVAddTagDialog();

    KVAddTagDialogContent& getContent() { return *static_cast<KVAddTagDialogContent*> (getContentComponent()); }
};
