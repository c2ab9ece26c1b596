#pragma once

#include "client/ui/kit/containers/KVMultilinedLabel.h"
#include "client/ui/kit/tags/KVTagsTextEditor.h"
#include "client/ui/projects/wizards/KVNSPFrameInterface.h"

/**
    The details step of the new cloud project wizard: title, description, an audio file as the
    project's preview, and the genres. The known music styles are offered as suggestions while
    the user types genres; they are read again when the styles loader announces them. The
    frame checks nothing: the wizard does, when the user presses Next.
*/
class KVNSPSecondFrame : public KVNSPFrameInterface,
                         public juce::ActionListener
{
public:
    KVNSPSecondFrame();
    ~KVNSPSecondFrame() override;

    juce::String getProjectTitle() const;
    juce::String getProjectDescription() const;
    juce::String getAudioPreview() const;

    void paint (juce::Graphics&) override;
    void resized() override;
    void resetData() override;
    void buttonClicked (juce::Button*) override;
    void actionListenerCallback (const juce::String& message) override;

    /** The style names the genres editor offers, as last handed to it. */
    const juce::Array<juce::String>& getSuggestions() const { return suggestions; }

    juce::TextEditor& getTitleEditor()         { return titleTextEditor; }
    juce::TextEditor& getDescriptionEditor()   { return descriptionTextEditor; }
    juce::TextEditor& getAudioPreviewEditor()  { return audioPreviewTextEditor; }
    juce::TextButton& getBrowseButton()        { return audioPreviewBrowseTextButton; }
    KVTagsTextEditor& getGenresEditor()        { return genresTagsTextEditor; }

private:
    /** The style names in the map's order (ascending id), read under the map's lock. */
    static juce::Array<juce::String> styleNames();
    void offer (const juce::Array<juce::String>& names);

    KVMultilinedLabel descriptionLabel;
    juce::Label titleAndDescriptionProjectLabel { "titleAndDescriptionProjectLabel", "Title & Description *" };
    juce::TextEditor titleTextEditor { "titleTextEditor" };
    juce::TextEditor descriptionTextEditor { "descriptionTextEditor" };
    juce::Label previewLabel { "previewLabel", "Preview" };
    juce::TextEditor audioPreviewTextEditor { "audioPreviewTextEditor" };
    juce::TextButton audioPreviewBrowseTextButton { "..." };
    juce::Label genresLabel { "genresLabel", "Genres" };
    juce::Label genersDescriptionLabel { "genersDescriptionLabel", " - type your genres separated by a comma" };
    KVTagsTextEditor genresTagsTextEditor { "genresTagsTextEditor", false, false, "," };
    juce::Array<juce::String> suggestions;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVNSPSecondFrame)
};
