#pragma once

// The window in which the user picks the library tags of one library item: a search field, a
// "List by..." filter, the pool of every tag with the item's tags selected, and "Save" and
// "Cancel". Saving sends one bind or unbind request per changed tag over the desktop link.
// The window is modal without a modal loop (the plug-in runs inside a host): show() returns at
// once and the window deletes itself when it closes.

#include "plugin/presets/KVMediaLibFile.h"
#include "plugin/presets/ui/tags/TagsPool.h"
#include "plugin/presets/ui/widgets/KVMulticheckedComboBox.h"

#include <juce_gui_basics/juce_gui_basics.h>

class BindTagsDialogLookAndFeel : public juce::LookAndFeel_V3
{
public:
    void drawDocumentWindowTitleBar (juce::DocumentWindow&, juce::Graphics&, int w, int h, int titleSpaceX, int titleSpaceW,
                                     const juce::Image* icon, bool drawTitleTextOnLeft) override;
    juce::Button* createDocumentWindowButton (int buttonType) override;
    void positionDocumentWindowButtons (juce::DocumentWindow&, int titleBarX, int titleBarY, int titleBarW, int titleBarH,
                                        juce::Button* minimise, juce::Button* maximise, juce::Button* close,
                                        bool positionTitleBarButtonsOnLeft) override;
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& background, bool over, bool down) override;
};

class BindTagsContentLookAndFeel : public juce::LookAndFeel_V3
{
public:
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& background, bool over, bool down) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool over, bool down) override;
    void drawTextEditorOutline (juce::Graphics&, int width, int height, juce::TextEditor&) override;
};

class BindTagsDialogContent : public juce::Component,
                              public juce::Button::Listener,
                              public juce::TextEditor::Listener,
                              public KVMulticheckedComboBox::Listener
{
public:
    BindTagsDialogContent (KVMediaLibFile* item, const juce::Array<KVMediaLibTag*>& tags);
    ~BindTagsDialogContent() override;

    /** The ids ticked in "List by...", ORed together. */
    int getSelectedListItem() const;

    TagsPool& getPool() noexcept                            { return pool; }
    KVMulticheckedComboBox& getListComboBox() noexcept      { return listComboBox; }
    juce::TextEditor& getSearchTextEditor() noexcept        { return searchTextEditor; }
    juce::TextButton& getSaveButton() noexcept              { return saveButton; }
    juce::TextButton& getCancelButton() noexcept            { return cancelButton; }

    void resized() override;
    void buttonClicked (juce::Button*) override;
    void textEditorTextChanged (juce::TextEditor&) override;
    void comboBoxChanged (KVMulticheckedComboBox*) override;

private:
    void refilter();
    void closeDialog();

    KVMediaLibFile* item;
    BindTagsContentLookAndFeel contentSkin;
    juce::LookAndFeel_V3 buttonsSkin;
    KVMulticheckedComboBoxLookAndFeel comboSkin;

    juce::TextButton saveButton { "saveButton" }, cancelButton { "cancelButton" };
    juce::TextEditor searchTextEditor { "searchTextEditor" };
    juce::ImageButton searchImageButton { "searchImageButton" };
    KVMulticheckedComboBox listComboBox { "listComboBox" };
    TagsPool pool;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BindTagsDialogContent)
};

class BindTagsDialog : public juce::DocumentWindow
{
public:
    /** Opens the dialog for the item (centred around the component when there is one) and
        returns it; it deletes itself when it closes. */
    static BindTagsDialog* show (KVMediaLibFile* item, const juce::Array<KVMediaLibTag*>& tags, juce::Component* near);

    BindTagsDialog (KVMediaLibFile* item, const juce::Array<KVMediaLibTag*>& tags, juce::Component* near);
    ~BindTagsDialog() override;

    void closeButtonPressed() override;

    BindTagsDialogContent& getContent()     { return *static_cast<BindTagsDialogContent*> (getContentComponent()); }

private:
    BindTagsDialogLookAndFeel skin;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BindTagsDialog)
};
