#pragma once

#include "client/ui/kit/lists/KVMulticheckedComboBox.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/**
    The header bar of the cloud-projects tab: the search field ("Search a project"), the find
    button and the "List by..." choice of projects (last updated, own projects,
    collaborations, open source).
*/
class KVLoadProjectHeaderBar : public juce::Component,
                               public juce::Button::Listener,
                               public juce::TextEditor::Listener,
                               public juce::KeyListener
{
public:
    KVLoadProjectHeaderBar();
    ~KVLoadProjectHeaderBar() override;

    juce::String getSearchText() const;
    /** The ticked list-by ids ORed together; 0 when nothing is ticked. */
    juce::int64 getSelectedListItem() const;

    void addListenerToSearchText (juce::TextEditor::Listener&);
    void addListenerToListComboBox (KVMulticheckedComboBox::Listener&);

    juce::TextEditor& getSearchEditor()         { return *searchEditor; }
    KVMulticheckedComboBox& getListComboBox()   { return *listComboBox; }
    juce::ImageButton& getFindButton()          { return *findButton; }

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override {}
    bool keyPressed (const juce::KeyPress&, juce::Component*) override  { return false; }

private:
    std::unique_ptr<KVMulticheckedComboBoxLookAndFeel> listLook;
    std::unique_ptr<KVMulticheckedComboBox> listComboBox;
    std::unique_ptr<juce::ImageButton> findButton;
    std::unique_ptr<juce::TextEditor> searchEditor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVLoadProjectHeaderBar)
};
