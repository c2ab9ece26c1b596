#pragma once

#include "client/ui/kit/skins/KVEditorLookAndFeels.h"
#include "client/ui/projects/wizards/KVNSPFrameInterface.h"

/**
    The first frame of both wizards: the local folder that holds the music project. Folders
    come from the system's folder chooser or from the wizard; every folder chosen so far stays
    in the combo box (ids 1, 2, 3, ... in the order they came), so the user can go back to an
    earlier one. The selected item is the answer.
*/
class KVNPSpecifyPathForProjectFrame : public KVNSPFrameInterface
{
public:
    KVNPSpecifyPathForProjectFrame();
    ~KVNPSpecifyPathForProjectFrame() override;

    /** The selected folder's path; empty while nothing is selected. */
    juce::String getPath() const;

    /** Adds the path as a new item and selects it; an empty path clears the selection. */
    void setPath (const juce::String& path);

    void paint (juce::Graphics&) override;
    void resized() override;
    void resetData() override;
    void buttonClicked (juce::Button*) override;

    juce::Label& getDescriptionLabel()      { return descriptionLabel; }
    juce::TextButton& getBrowseButton()     { return browseButton; }
    juce::ComboBox& getPathsComboBox()      { return pathsComboBox; }

    static const juce::String placeholderText;

private:
    void addAndSelect (const juce::String& path);

    // The combo box's look is declared first, so it outlives the combo box.
    KVComboBoxPopupLookAndFeel comboLookAndFeel;
    juce::Label descriptionLabel;
    juce::TextButton browseButton;
    juce::ComboBox pathsComboBox;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVNPSpecifyPathForProjectFrame)
};
