/*
 * Collects the title, description, preview path and genres of a new project in plain editors whose
 * contents the getters hand out as they stand. Genre suggestions come from the global style map:
 * styleNames() reads it and offer() passes the result to the genres editor, once from the
 * constructor and again when the manager announces the styles. The browse button fills the preview
 * field through a modal file chooser. Layout is one column, each control placed from the bottom
 * edge of the one above it.
 */
#include "client/ui/projects/wizards/newproject/KVNSPSecondFrame.h"

#include "client/model/UtilsManager.h"
#include "client/ui/kit/KVAppColours.h"
#include "client/ui/projects/wizards/newproject/KVNSPFileChooser.h"
#include "platform/KVMp3AudioFormat.h"
#include "platform/KVUtf8.h"

#include <cmath>

namespace
{
    // The text set here is only drawn while the editor is empty. It never becomes content, so
    // getText() on an untouched field gives an empty string and not the prompt.
    void placeholder (juce::TextEditor& editor, const juce::String& text)
    {
        editor.setPopupMenuEnabled (true);
        editor.setTextToShowWhenEmpty (text, KVAppColours::FramesTextEditorPlaceholderColour);
    }

    void heading (juce::Label& label)
    {
        label.setFont (label.getFont().boldened());
        label.setColour (juce::Label::textColourId, KVAppColours::FramesDescriptionLabelsTextColour);
    }
}

KVNSPSecondFrame::KVNSPSecondFrame()
{
    descriptionLabel.setName ("descriptionLabel");
    descriptionLabel.setText ("Add some essential info about your project", KVAppColours::FramesDescriptionLabelsTextColour);
    heading (titleAndDescriptionProjectLabel);
    heading (previewLabel);
    heading (genresLabel);
    genersDescriptionLabel.setColour (juce::Label::textColourId, KVAppColours::FramesCommentLabelTextColour);

    titleTextEditor.setMultiLine (false);
    placeholder (titleTextEditor, "Choose a name for your project *");
    // The second argument turns on word wrap. Return has to start a new line here, or the user
    // could not type paragraphs.
    descriptionTextEditor.setMultiLine (true, true);
    descriptionTextEditor.setReturnKeyStartsNewLine (true);
    placeholder (descriptionTextEditor, "Add a description for your project *");
    audioPreviewTextEditor.setMultiLine (false);
    placeholder (audioPreviewTextEditor, "Select an audio preview");

    audioPreviewBrowseTextButton.setName ("audioPreviewBrowseTextButton");
    audioPreviewBrowseTextButton.setColour (juce::TextButton::buttonColourId, KVAppColours::ButtonStdBackgroundColour);
    audioPreviewBrowseTextButton.setColour (juce::TextButton::textColourOffId, KVAppColours::ButtonTextColour);
    audioPreviewBrowseTextButton.addListener (this);

    genresTagsTextEditor.setShowList (true);

    // The element type is spelled out because the pointers have different classes and no common
    // type could be deduced. The children are members, and addAndMakeVisible() takes no ownership
    // of them.
    for (auto* child : std::initializer_list<juce::Component*> { &descriptionLabel, &titleAndDescriptionProjectLabel,
                                                                 &titleTextEditor, &descriptionTextEditor, &previewLabel,
                                                                 &audioPreviewTextEditor, &audioPreviewBrowseTextButton,
                                                                 &genresLabel, &genersDescriptionLabel, &genresTagsTextEditor })
        addAndMakeVisible (child);

    // Registered before the map is read, so that styles announced between the two steps still
    // reach this frame.
    IUtilsManager::getManager()->addActionListener (this);

    // The styles loader may still be filling the map: the walk holds the map's lock, and
    // whatever arrives later comes with "STYLES_ARE_LOADED".
    auto names = styleNames();
    // The comparison is case-sensitive, so "Zouk" comes before "ambient".
    names.sort();
    offer (names);
}

KVNSPSecondFrame::~KVNSPSecondFrame()
{
    // The manager may have gone first at shutdown; it is not made again just for this.
    if (auto* manager = UtilsManager::getInstanceWithoutCreating())
        manager->removeActionListener (this);
    audioPreviewBrowseTextButton.removeListener (this);
}

// An empty map gives an empty array, and two styles of the same name give two entries.
juce::Array<juce::String> KVNSPSecondFrame::styleNames()
{
    juce::Array<juce::String> names;
    for (const auto& entry : global_styles.snapshot())
        names.add (KVUtf8::text (entry.second->GetName()));
    return names;
}

// Both copies are replaced together, so getSuggestions() keeps matching what the editor was given.
// Changing one without the other would break that.
void KVNSPSecondFrame::offer (const juce::Array<juce::String>& names)
{
    suggestions = names;
    genresTagsTextEditor.setTotalStrings (names);
}

juce::String KVNSPSecondFrame::getProjectTitle() const       { return titleTextEditor.getText(); }
juce::String KVNSPSecondFrame::getProjectDescription() const { return descriptionTextEditor.getText(); }
// The field can also be typed into, so this text need not be the path of an existing file.
juce::String KVNSPSecondFrame::getAudioPreview() const       { return audioPreviewTextEditor.getText(); }

// Empties the typed values only; the suggestions stay. Passing true lets listeners of the three
// text editors hear of the change.
void KVNSPSecondFrame::resetData()
{
    titleTextEditor.setText ({}, true);
    descriptionTextEditor.setText ({}, true);
    audioPreviewTextEditor.setText ({}, true);
    genresTagsTextEditor.setText ({});
}

void KVNSPSecondFrame::buttonClicked (juce::Button* button)
{
    if (button != &audioPreviewBrowseTextButton)
        return;

    // Needed only to build the chooser's wildcard; no audio is opened here. The manager owns the
    // registered formats and deletes them when this method returns.
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    // The framework's own MP3 reader is switched off; MP3 previews are read through mpg123.
    formats.registerFormat (new KVMp3AudioFormat(), false);

    // The chooser is modal: the wizard may be closed while it is open.
    const juce::Component::SafePointer<KVNSPSecondFrame> frame (this);
    const auto file = KVNSPFileChooser::chooseFile ("Please select the audio file you want to import...",
                                                    formats.getWildcardForAllFormats());
    // An empty File leaves the earlier preview in place. The frame pointer must be tested before
    // the editor is touched, because the editor is a member and dies with the frame.
    if (file != juce::File() && frame != nullptr)
        audioPreviewTextEditor.setText (file.getFullPathName(), true);
}

void KVNSPSecondFrame::actionListenerCallback (const juce::String& message)
{
    // Refreshed in the map's order, as the loader filled it.
    if (message == "STYLES_ARE_LOADED")
        offer (styleNames());
}

void KVNSPSecondFrame::paint (juce::Graphics& g)
{
    g.fillAll (KVAppColours::TabContentBackground);
}

void KVNSPSecondFrame::resized()
{
    const int width = getWidth();
    if (width <= 0 || getHeight() <= 0)
        return;

    // Font heights are fractional; rounding up keeps the last pixel row, so 15.4 becomes 16.
    auto fontHeight = [] (juce::Label& label) { return (int) std::ceil (label.getFont().getHeight()); };

    // At most 50 high, so the next heading starts no lower than 25 + 50 + 17 = 92.
    descriptionLabel.setBounds (0, 25, width, (int) juce::jmin<juce::int64> (descriptionLabel.calculateHeight (width), 50));

    titleAndDescriptionProjectLabel.setBounds (0, descriptionLabel.getBottom() + 17, width, fontHeight (titleAndDescriptionProjectLabel));
    titleTextEditor.setBounds (0, titleAndDescriptionProjectLabel.getBottom() + 8, 339, 25);
    descriptionTextEditor.setBounds (0, titleTextEditor.getBottom() + 8, 339, 100);

    previewLabel.setBounds (0, descriptionTextEditor.getBottom() + 17, width, fontHeight (previewLabel));
    audioPreviewTextEditor.setBounds (0, previewLabel.getBottom() + 8, 306, 25);
    // 306 + 8 + 25 = 339, which lines the button's right edge up with the title and description
    // editors.
    audioPreviewBrowseTextButton.setBounds (audioPreviewTextEditor.getRight() + 8, audioPreviewTextEditor.getY(), 25, 25);

    // Measured with the label's border included, because the text is drawn inside it. The comment
    // label starts exactly where this width ends and would overlap the caption if it were too
    // small.
    const int genresWidth = (int) std::ceil (genresLabel.getFont().getStringWidthFloat (genresLabel.getText())
                                             + (float) genresLabel.getBorderSize().getLeftAndRight());
    genresLabel.setBounds (0, audioPreviewTextEditor.getBottom() + 17, genresWidth, fontHeight (genresLabel));
    genersDescriptionLabel.setBounds (genresLabel.getRight(), genresLabel.getY(), width - genresLabel.getRight(), fontHeight (genresLabel));
    genresTagsTextEditor.setBounds (0, genresLabel.getBottom() + 8, 339, 33);
}
