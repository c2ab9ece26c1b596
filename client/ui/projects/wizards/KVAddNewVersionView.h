#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The new-project tab's panel that asks for the name of a version branch. Both of its
    buttons hide it again; the name stays in the editor.
*/
class KVAddNewVersionView : public juce::Component,
                            public juce::Button::Listener
{
public:
    KVAddNewVersionView();
    ~KVAddNewVersionView() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;

    juce::TextEditor& getNameEditor()  { return versionNameEditor; }
    juce::TextButton& getDoneButton()   { return doneButton; }
    juce::TextButton& getCancelButton() { return cancelButton; }

private:
    juce::Label headingLabel, subHeadingLabel, promptLabel;
    juce::TextEditor versionNameEditor;
    juce::TextButton cancelButton { "Cancel" }, doneButton { "Done" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVAddNewVersionView)
};
