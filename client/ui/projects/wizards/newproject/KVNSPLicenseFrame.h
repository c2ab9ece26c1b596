#pragma once

#include "client/ui/kit/containers/KVMultilinedLabel.h"
#include "client/ui/kit/skins/KVEditorLookAndFeels.h"
#include "client/ui/projects/wizards/KVNSPFrameInterface.h"

/**
    The licence step of the new cloud project wizard: whether the work may be shared (yes,
    yes under the same conditions, or no) and whether commercial use is allowed. An
    open-source project (type 3) is only offered "Yes" for sharing. The personal-terms toggle
    is kept and answered but never shown: the terms are always Creative Commons.
*/
class KVNSPLicenseFrame : public KVNSPFrameInterface
{
public:
    KVNSPLicenseFrame();
    ~KVNSPLicenseFrame() override;

    /** Stores the project type and resets the choices when it differs from the stored one. */
    void setTypeOfProject (long type);
    long getTypeOfProject() const { return (long) typeOfProject; }

    bool isCommercial() const;
    bool isPersonalTerms() const;
    /** 0: no sharing, 1: sharing, 2: sharing under the same conditions. */
    int isShared() const;

    void paint (juce::Graphics&) override;
    void resized() override;
    void resetData() override;
    void buttonClicked (juce::Button*) override;

    /** Where paint draws the licence picture (its own size). */
    juce::Rectangle<int> getImageBounds() const;

    juce::ToggleButton& getPersonalTermsToggle()   { return personalTerms; }
    juce::ToggleButton& getCreativeCommonsToggle() { return creativeCommons; }
    juce::ToggleButton& getSharedYesToggle()       { return sharedYes; }
    juce::ToggleButton& getShareAlikeToggle()      { return shareAlike; }
    juce::ToggleButton& getSharedNoToggle()        { return sharedNo; }
    juce::ToggleButton& getCommercialYesToggle()   { return commercialYes; }
    juce::ToggleButton& getCommercialNoToggle()    { return commercialNo; }
    juce::Label& getSharingHeading()               { return sharingHeading; }
    juce::Label& getCommercialHeading()            { return commercialHeading; }

private:
    static void select (juce::ToggleButton& chosen, std::initializer_list<juce::ToggleButton*> others);

    KVCheckBoxLookAndFeel checkBoxLook;   // outlives the toggles
    KVMultilinedLabel descriptionLabel;
    juce::ToggleButton personalTerms { "Use my personal terms" };
    juce::ToggleButton creativeCommons { "Creative commons" };
    juce::Label sharingHeading { "allowWorkLabel", "Allow your work to be shared" };
    juce::Label commercialHeading { "allowWorkLabel", "Allow commercial uses of your work" };
    juce::ToggleButton sharedYes { "Yes" };
    juce::ToggleButton shareAlike { "Yes, as long as others pass under the same conditions" };
    juce::ToggleButton sharedNo { "No" };
    juce::ToggleButton commercialYes { "Yes" };
    juce::ToggleButton commercialNo { "No" };
    juce::Image licenseImage;
    juce::int64 typeOfProject = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVNSPLicenseFrame)
};
