#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

class KorvanthellProject;
class KVCheckedListBox;

/** A row of the checked list: the project's title and a check box at the right. */
class KVCLBRowComponent : public juce::Component,
                          public juce::Button::Listener
{
public:
    KVCLBRowComponent (KVCheckedListBox& owner, const juce::String& text, long long projectId);
    ~KVCLBRowComponent() override;

    void setText (const std::string&);
    void setChecked (bool);
    bool isChecked() const { return toggle.getToggleState(); }

    void buttonClicked (juce::Button*) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override {}
    void resized() override;
    void paint (juce::Graphics&) override;

    juce::ToggleButton& getToggle() { return toggle; }

    std::string text;
    juce::int64 row = 0;
    juce::int64 projectId = 0;

private:
    juce::ToggleButton toggle;
    KVCheckedListBox& owner;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVCLBRowComponent)
};

/**
    The user's cloud projects, one checkable row each, at most one checked. Each change of
    the checked row is announced with "FillBranch"; the owner then reads checkedIndex and fills
    its branch list for the project at that index of the project service's list.
*/
class KVCheckedListBox : public juce::ListBox,
                         public juce::ListBoxModel,
                         public juce::ActionBroadcaster
{
public:
    KVCheckedListBox();
    ~KVCheckedListBox() override;

    void setCanCheckedOnleOne (bool only) { onlyOne = only; }
    void click (long row);
    void selectRow (int row, bool dontScrollToShowThisRow = false, bool deselectOthersFirst = true);
    void uncheckedAll();

    int getNumRows() override;
    void paintListBoxItem (int, juce::Graphics&, int, int, bool) override {}
    juce::Component* refreshComponentForRow (int row, bool isRowSelected, juce::Component* existing) override;
    void listBoxItemClicked (int row, const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;

    /** Where the rows come from: the project service's list by default; tests give their own. */
    static void useProjectSource (std::function<std::vector<KorvanthellProject>()>);

    juce::int64 checkedIndex = -1;

private:
    static std::vector<KorvanthellProject> projects();
    bool onlyOne = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVCheckedListBox)
};
