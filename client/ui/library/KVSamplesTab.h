#pragma once

#include "client/app/tabs/KVLaunchWindowTabContentComponent.h"
#include "client/library/IMediaLibManager.h"
#include "client/ui/kit/KVAppLookAndFeel.h"
#include "client/ui/kit/skins/KVSoundLibLookAndFeels.h"
#include "client/ui/library/header/KVHeaderBarHosts.h"

#include <memory>

class KorvanthellMediaLibPanel;
class KVSoundLibraryHeaderBar;
class KVViewForEmptyScreenComponent;

/** The skin of the samples tab's resizer bar and of the reduced panel: 7-pixel scroll bars,
    and a resizer bar that draws nothing. */
class TagsPanelResizerBarLookAndFeel : public KVAppLookAndFeel
{
public:
    int getDefaultScrollbarWidth() override { return 7; }
    void drawStretchableLayoutResizerBar (juce::Graphics&, int, int, bool, bool, bool) override {}

    /** The one instance all samples tabs share; it lives until the program ends. */
    static TagsPanelResizerBarLookAndFeel& lafBar();
};

/**
    The sound-library tab of the launch window and, reduced, the sound-library view of the
    status-bar popup: the header bar, an invisible two-pixel resizer bar and the library
    panel, with a placeholder over the panel while the library loads or is empty.

    As a tab of the launch window it answers for the side buttons of the sound library's
    layer: the side-bar folders, which it shows, removes, reorders and takes file drops on,
    keeping them in the local database (MEDIALEFT).
*/
class KVSamplesTab : public KVLaunchWindowTabContentComponent,
                     public juce::Button::Listener,
                     public IMediaLibManager::Listener,
                     public KVSoundLibraryHeaderBarTab
{
public:
    /** `reduced`: the variant shown in the status-bar popup. */
    explicit KVSamplesTab (bool reduced);
    ~KVSamplesTab() override;

    KorvanthellMediaLibPanel* getLibPanel() const           { return libPanel.get(); }
    KVSoundLibraryHeaderBar* getHeaderBar() const           { return headerBar.get(); }
    KVViewForEmptyScreenComponent* getEmptyView() const     { return emptyView.get(); }
    juce::StretchableLayoutManager& getLayout()             { return layout; }
    juce::StretchableLayoutResizerBar* getResizerBar() const { return resizerBar.get(); }
    bool isReducedVersion() const                           { return reducedVersion; }

    /** Sets the three layout items and animates the children into place. */
    void updateLayout();
    /** Shows the placeholder when the panel shows no rows (fading when animated). */
    void updateIfScreenIsEmpty (bool animate);
    /** Adds files dropped on a side-bar folder that the shown tree does not hold. */
    void addFilesToUnseenItem (long index, const juce::StringArray& paths);

    // The side buttons of the sound library's layer
    void sideButtonClicked (long index) override;
    bool sideButtonRemoved (long index) override;
    long getNumDatas() override;
    bool swap (long first, long second) override;
    void filesDroppedOnButton (long index, const juce::StringArray& files) override;
    int getProgressBarY() override;

    // What the launch window's tests look at
    int getEmptyScreenUpdates() const                       { return emptyScreenUpdates; }
    long getChosenSideButton() const                        { return chosenSideButton; }
    long getLastDropIndex() const                           { return lastDropIndex; }
    const juce::StringArray& getLastDroppedFiles() const    { return lastDroppedFiles; }

    void buttonClicked (juce::Button*) override;
    void mediaLibReady() override;
    /** What a sync or a task added is listed by then: the empty screen follows. */
    void updateFinished() override;
    void shareItemsWithSelectionToUsers (std::vector<KVUser*> users) override;
    void headerBarHeightChanged() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** The placeholder's text once the library has loaded. */
    static const char* const emptyLibraryText;

private:
    bool ownsFolder (KVMediaLibFile* item) const;

    bool reducedVersion;
    std::unique_ptr<KVSoundLibraryHeaderBar> headerBar;
    std::unique_ptr<KorvanthellMediaLibPanel> libPanel;
    std::unique_ptr<KVViewForEmptyScreenComponent> emptyView;
    juce::String emptyText;
    KVSoundLibLookAndFeel soundLibLookAndFeel;
    juce::StretchableLayoutManager layout;
    std::unique_ptr<juce::StretchableLayoutResizerBar> resizerBar;

    int emptyScreenUpdates = 0;
    long chosenSideButton = -1;
    long lastDropIndex = -1;
    juce::StringArray lastDroppedFiles;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVSamplesTab)
};
