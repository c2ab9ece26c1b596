#pragma once

#include "client/ui/kit/containers/KVMultilinedLabel.h"
#include "client/ui/kit/skins/KVEditorLookAndFeels.h"
#include "client/ui/projects/wizards/KVNSPFrameInterface.h"

/**
    The type step of the new cloud project wizard: a collaboration (2) or an open-source
    project (3). Exactly one of the two toggles is selected at any time.
*/
class KVNSPTypeOfProjectFrame : public KVNSPFrameInterface
{
public:
    static constexpr juce::int64 collaboration = 2;
    static constexpr juce::int64 openSource = 3;

    KVNSPTypeOfProjectFrame();
    ~KVNSPTypeOfProjectFrame() override;

    /** 2 for Collaboration, 3 for Open Source. */
    juce::int64 getTypeOfProject() const;

    void paint (juce::Graphics&) override;
    void resized() override;
    void resetData() override;
    void buttonClicked (juce::Button*) override;

    KVMultilinedLabel& getDescriptionLabel()      { return descriptionLabel; }
    juce::ToggleButton& getCollaborationToggle()  { return collaborationToggle; }
    juce::ToggleButton& getOpenSourceToggle()     { return openSourceToggle; }
    juce::Label& getCollaborationLabel()          { return collaborationLabel; }
    juce::Label& getOpenSourceLabel()             { return openSourceLabel; }

private:
    /** Lays a toggle out over its whole row, with its comment after its caption. */
    static void layOutRow (juce::ToggleButton& toggle, juce::Label& comment, int y, int gap, int width);

    KVCheckBoxLookAndFeel checkBoxLook;   // outlives the toggles
    KVMultilinedLabel descriptionLabel;
    juce::Label collaborationLabel;
    juce::ToggleButton collaborationToggle;
    juce::Label openSourceLabel;
    juce::ToggleButton openSourceToggle;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVNSPTypeOfProjectFrame)
};
