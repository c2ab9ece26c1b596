#pragma once

#include "client/ui/kit/skins/KVEditorLookAndFeels.h"
#include "client/ui/kit/tags/KVObjectTextEditorListBox.h"
#include "client/ui/kit/tags/KVTagsComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

/**
    A field for a short list of values (tokens) held as one text divided by a separator. At
    rest the tokens show as chips; a click turns the field into a text field with a suggestion
    list under it that offers the known values containing the token at the caret. Return, a
    choice from the list or leaving the field turns the text back into chips; Escape puts back
    the chips as they were when editing began.
*/
class KVTagsTextEditor : public juce::Component,
                         public juce::TextEditor::Listener,
                         public juce::Button::Listener,
                         public KVObjectTextEditorListBox::Listener,
                         public juce::KeyListener,
                         public juce::ActionListener
{
public:
    struct Listener
    {
        virtual ~Listener() = default;
        virtual void selectedItemChanged (KVTagsTextEditor*) = 0;
    };

    KVTagsTextEditor (const juce::String& componentName, bool connectedRight, bool chipsOnly, const juce::String& separator);
    ~KVTagsTextEditor() override;

    void setText (const juce::String& text);
    std::vector<juce::String> getTagsTexts() const;
    void setTotalStrings (const juce::Array<juce::String>& strings);
    void setShowList (bool show);
    void update();

    juce::String getValueInCaretArea (long& start, long& end);
    void changed (const juce::String& value);
    void valueChosen (const juce::String& value) override;

    void addListener (Listener*);
    void removeListener (Listener*);

    /** The parts, for the views that lay the editor out and for tests. */
    juce::TextEditor& getTextField()               { return *tagsTextEditor; }
    KVTagsComponent& getChips()                    { return *tagsComponent; }
    juce::Viewport& getChipsViewport()             { return *containerViewport; }
    KVObjectTextEditorListBox& getSuggestionList() { return *listBox; }
    bool isEditing() const                         { return tagsTextEditor->isVisible(); }
    const juce::String& getTextBeforeEditing() const { return textBeforeEditing; }

    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void textEditorFocusLost (juce::TextEditor&) override;
    void textEditorTextChanged (juce::TextEditor&) override;
    bool keyPressed (const juce::KeyPress&, juce::Component*) override;
    using juce::Component::keyPressed;
    void actionListenerCallback (const juce::String& message) override;
    void buttonClicked (juce::Button*) override {}
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;

private:
    void beginEditing();
    void placeList();
    void bringListUp();
    void refilter();

    static constexpr int listWindowFlags = juce::ComponentPeer::windowIsTemporary | juce::ComponentPeer::windowHasDropShadow;

    const juce::String separator;
    juce::String textBeforeEditing;
    const bool connectedRight;
    const bool chipsOnly;
    bool showList = true;
    juce::Array<Listener*> listeners;

    KVTagsTextEditLookAndFeel tagsLookAndFeel;
    KVComboBoxWithAutocompletionLookAndFeel buttonLookAndFeel;

    std::unique_ptr<juce::TextEditor> tagsTextEditor;
    std::unique_ptr<juce::Viewport> containerViewport;
    std::unique_ptr<KVTagsComponent> tagsComponent;
    std::unique_ptr<KVObjectTextEditorListBox> listBox;
    std::unique_ptr<juce::TextButton> dropDownButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVTagsTextEditor)
};
