#pragma once

#include "client/ui/projects/browse/KVBrowseTabHeaderSoftwaresComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The strip across the top of the browse tab: from left to right the search editor, the
    search button, the sort box and the software strip. The bar does no work of its own: the
    tab is the delegate of the button, the editor and the sort box and reads the editor's text
    when it searches.
*/
class KVBrowseTabHeaderBar : public juce::Component,
                             public juce::Button::Listener
{
public:
    static constexpr int searchWidth = 161, sortWidth = 140, softwaresGap = 5, softwaresWidth = 200;

    explicit KVBrowseTabHeaderBar (long barHeight);
    ~KVBrowseTabHeaderBar() override;

    /** Each replaces the previous delegate of its control (null: none). */
    void setButtonsDelegate (juce::Button::Listener* delegate);
    void setTextEditorDelegate (juce::TextEditor::Listener* delegate);
    /** A new delegate then receives the selection of "Last updated", asynchronously. */
    void setListByDelegate (juce::ComboBox::Listener* delegate);

    juce::ImageButton& getSearchButton()                          { return searchButton; }
    juce::TextEditor& getSearchEditor()                           { return searchEditor; }
    juce::ComboBox& getSortBox()                                  { return sortBox; }
    KVBrowseTabHeaderSoftwaresComponent& getSoftwaresComponent()  { return softwares; }

    void buttonClicked (juce::Button*) override {}
    void paint (juce::Graphics&) override;
    void resized() override;

private:
    const long barHeight;
    juce::ImageButton searchButton { "searchImageButton" };
    juce::TextEditor searchEditor { "searchTextEditor" };
    juce::ComboBox sortBox { "sortByComboBox" };
    KVBrowseTabHeaderSoftwaresComponent softwares { ISoftwareViewComponent::filter };

    juce::Button::Listener* buttonsDelegate = nullptr;        // not owned
    juce::TextEditor::Listener* textEditorDelegate = nullptr; // not owned
    juce::ComboBox::Listener* listByDelegate = nullptr;       // not owned

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVBrowseTabHeaderBar)
};
