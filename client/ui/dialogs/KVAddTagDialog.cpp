/*
 * Collects new tags in three text fields and gives them to the media library in a single call. The
 * constructor prepares the fields and sets the size last, which runs resized() and stacks
 * everything downwards from the description's measured height. Only the Done button creates tags:
 * it reads the three editors, then closes the enclosing window.
 */
#include "client/ui/dialogs/KVAddTagDialog.h"

#include "client/library/IMediaLibManager.h"
#include "client/ui/kit/KVAppColours.h"
#include "client/ui/kit/skins/KVDialogLookAndFeels.h"

KVAddTagDialogContent::KVAddTagDialogContent()
    : descriptionMultilinedLabel ("descriptionMultilinedLabel", "Type your tags separated by a comma (ie. rock, jazz)",
                                  KVAppColours::StdTextColour)
{
    doneTextButton.setComponentID ("doneTextButton");
    doneTextButton.setColour (juce::TextButton::buttonColourId, KVAppColours::ButtonMainBackgroundColour);
    doneTextButton.addListener (this);
    addAndMakeVisible (doneTextButton);
    addAndMakeVisible (descriptionMultilinedLabel);

    struct Field { juce::Label& label; juce::TextEditor& editor; const char* id; const char* placeholder; };
    for (const auto& f : { Field { genreLabel, genresTextEditor, "genresTextEditor", "Genre tags ie. rock, jazz" },
                           Field { moodLabel, moodTextEditor, "moodTextEditor", "Mood tags ie. aggresive, soft" },
                           Field { typeLabel, typeTextEditor, "typeTextEditor", "Sound type tags ie. drum, loop" } })
    {
        f.label.setComponentID (f.label.getName());
        addAndMakeVisible (f.label);
        f.editor.setComponentID (f.id);
        f.editor.setMultiLine (false);
        f.editor.setPopupMenuEnabled (true);
        // The placeholder is only painted: getText() stays empty for an untouched field, so these
        // examples never become tags.
        f.editor.setTextToShowWhenEmpty (f.placeholder, KVAppColours::FramesTextEditorPlaceholderColour);
        addAndMakeVisible (f.editor);
    }

    setSize (261, 239);
}

KVAddTagDialogContent::~KVAddTagDialogContent()
{
    doneTextButton.removeListener (this);
}

void KVAddTagDialogContent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::white);
}

void KVAddTagDialogContent::resized()
{
    const int w = getWidth(), h = getHeight();

    doneTextButton.changeWidthToFitText (27);
    doneTextButton.setTopRightPosition (w - 9, h - 36);

    descriptionMultilinedLabel.setBounds (9, 9, w - 18, descriptionMultilinedLabel.getTextHeight (w - 18));

    int y = descriptionMultilinedLabel.getBottom();
    for (auto* c : std::initializer_list<juce::Component*> { &genreLabel, &genresTextEditor, &moodLabel, &moodTextEditor,
                                                             &typeLabel, &typeTextEditor })
    {
        // Editors are 27 pixels high and labels as high as their font, each 4 pixels below the one
        // before. With the description ending at y 43 and a 15-pixel font, the first label spans
        // 47 to 62 and its editor 66 to 93.
        int height = 27;
        if (auto* label = dynamic_cast<juce::Label*> (c))
            height = (int) label->getFont().getHeight();
        c->setBounds (9, y + 4, w - 18, height);
        y = c->getBottom();
    }
}

void KVAddTagDialogContent::buttonClicked (juce::Button* button)
{
    if (button != &doneTextButton)
        return;

    // The texts go over as typed, with no trimming or splitting here, and blank fields are passed
    // too. All three are strings, so swapping two of them would still compile and file the tags
    // under the wrong kind.
    IMediaLibManager::GetManager()->createMultipleTags (genresTextEditor.getText(), moodTextEditor.getText(),
                                                       typeTextEditor.getText());
    closeEnclosingDialog (*this);
}

KVAddTagDialog::KVAddTagDialog()
    : KVModalDialogWindow ("Add tags", std::make_unique<KVAddTagDialogLookAndFeel>(), { 35, true, false, false })
{
    // True fits the window to the content, whose constructor has already set 261 x 239; with the
    // 35-pixel bar and the 1-pixel border the window becomes 263 x 276.
    setUpContent (new KVAddTagDialogContent(), true);
}
