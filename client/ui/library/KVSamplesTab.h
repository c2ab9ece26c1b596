#pragma once

#include "client/app/tabs/KVLaunchWindowTabContentComponent.h"

/**
    The sound-library tab, and the delegate of the side buttons of the launch window's sound
    library layer. Until the library views are built it shows which side folder is chosen and
    what was last dropped on one; it holds no side folders of its own, so none may be dragged
    or removed, and dropped files are not added to the library yet.
*/
class KVSamplesTab : public KVLaunchWindowTabContentComponent
{
public:
    /** `reduced`: the variant shown in the status-bar popup. */
    explicit KVSamplesTab (bool reduced);
    ~KVSamplesTab() override;

    /** Shows the empty-library view when the library has no items (fading when animated). */
    void updateIfScreenIsEmpty (bool animate);
    int getEmptyScreenUpdates() const { return emptyScreenUpdates; }

    void sideButtonClicked (long index) override;
    void filesDroppedOnButton (long index, const juce::StringArray& files) override;

    long getChosenSideButton() const                { return chosenSideButton; }
    long getLastDropIndex() const                   { return lastDropIndex; }
    const juce::StringArray& getLastDroppedFiles() const { return lastDroppedFiles; }

    void paint (juce::Graphics&) override;

private:
    bool reduced;
    int emptyScreenUpdates = 0;
    long chosenSideButton = -1;
    long lastDropIndex = -1;
    juce::StringArray lastDroppedFiles;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVSamplesTab)
};
