#pragma once

#include "client/ui/kit/lists/KVMulticheckedComboBox.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class KVLoadProjectHeaderBar;
class KVLaunchWindowTabContentComponent;
class KVProjectList;

/** The body of the cloud-projects tab: the header bar above the project list; every
    keystroke in the search field and every change of the list-by ticks re-filters the list. */
class KVLoadProjectTabContent : public juce::Component,
                                public juce::TextEditor::Listener,
                                public KVMulticheckedComboBox::Listener
{
public:
    /** `tab` is the launch-window tab that shows the content (the list sets its badge). */
    explicit KVLoadProjectTabContent (KVLaunchWindowTabContentComponent& tab);
    ~KVLoadProjectTabContent() override;

    juce::String GetHeaderBarSearchText() const;
    juce::int64 GetHeaderBarListSelectedItem() const;

    KVProjectList* getProjectList() const            { return projectList.get(); }
    KVLoadProjectHeaderBar* getHeaderBar() const     { return headerBar.get(); }

    void paint (juce::Graphics&) override;
    void resized() override;
    void textEditorTextChanged (juce::TextEditor&) override;
    void comboBoxChanged (KVMulticheckedComboBox*) override;

private:
    std::unique_ptr<KVLoadProjectHeaderBar> headerBar;
    std::unique_ptr<KVProjectList> projectList;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVLoadProjectTabContent)
};
