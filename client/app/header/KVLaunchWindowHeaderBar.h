#pragma once

#include "client/app/StatusItem.h"
#include "client/model/records/KVSoftware.h"
#include "client/projects/ProjectScanner.h"
#include "client/ui/kit/skins/KVHeaderBarLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The header's project count with its small menu ("See all", "Scan"); the project list sets it. */
class KVHeaderBarProjectsComponent : public juce::Component
{
public:
    KVHeaderBarProjectsComponent();

    void setNumProjects (long count);
    long getNumProjects() const { return numProjects; }
    /** " project" for one, " projects" otherwise. */
    static juce::String wordFor (long count);
    /** What a menu choice does: 2 ("Scan") allows scans again and starts one. */
    static void menuItemChosen (int item);

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseUp (const juce::MouseEvent&) override;

private:
    juce::Component mouseListenerComponent;
    long numProjects = 0;
    bool arrow = true;
};

/** The logged-in user: avatar disc and nick, with " (offline)" while working offline. */
class KVLaunchWindowHeaderBarUserInfo : public juce::Component,
                                        public juce::ActionListener
{
public:
    KVLaunchWindowHeaderBarUserInfo();
    ~KVLaunchWindowHeaderBarUserInfo() override;

    void updateUserInfo();
    juce::String getText() const { return userNameLabel.getText(); }

    void actionListenerCallback (const juce::String& message) override;
    void paint (juce::Graphics&) override;
    void resized() override;

private:
    juce::Image avatar() const;

    juce::Label userNameLabel { "userNameLabel" };
};

/** The used and the available cloud storage ("x of y"); a click opens the storage chart. */
class KVLaunchWindowHeaderBarCloudInfo : public juce::Component,
                                         public juce::Button::Listener
{
public:
    KVLaunchWindowHeaderBarCloudInfo();
    ~KVLaunchWindowHeaderBarCloudInfo() override;

    void setSizes (unsigned long long used, unsigned long long available);
    juce::String getText() const       { return sizeInfoLabel.getButtonText(); }
    int getBestWidth (int height);
    juce::TextButton& getButton()      { return sizeInfoLabel; }

    void buttonClicked (juce::Button*) override;
    void resized() override;

private:
    unsigned long long usedStorage = 0, availableStorage = 0;
    juce::TextButton sizeInfoLabel { "sizeInfoLabel" };
};

/** The music programs the user works with: at most three icons, and "more" beyond three. */
class KVHeaderSoftwaresComponent : public juce::Component,
                                   public juce::Button::Listener,
                                   public juce::ActionListener
{
public:
    enum Mode { usedSoftwares = 0 };

    explicit KVHeaderSoftwaresComponent (Mode mode);
    ~KVHeaderSoftwaresComponent() override;

    /** Refills the icons from the local database's enabled softwares. */
    void update();
    void clear();

    int getNumIcons() const                   { return icons.size(); }
    int getNumSoftwares() const               { return (int) softwares.size(); }
    bool isMoreButtonVisible() const          { return moreSoftwaresButton.isVisible(); }
    juce::ImageButton* getIcon (int index)    { return icons[index]; }

    void actionListenerCallback (const juce::String& message) override;
    void buttonClicked (juce::Button*) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    juce::Component& getTitleRow()            { return mouseListenerComponent; }
    juce::Button& getMoreButton()             { return moreSoftwaresButton; }

private:
    int textRowTop() const;

    Mode mode;
    juce::Component mouseListenerComponent;
    juce::OwnedArray<juce::ImageButton> icons;
    juce::ImageButton moreSoftwaresButton { "moreSoftwaresButton" };
    std::vector<KVSoftware> softwares;
    bool arrow = true;
};

/**
    The 60-pixel strip across the top of the launch window: the logged-in user, the task
    indicator of the task panel, the project scanner's ring with its stop button while a scan
    runs, the number of cloud projects, the music programs and the cloud storage.

    While the client's icon is shown nowhere on the desktop (no status-notifier host, no tray
    that embedded it), a small button beside the task indicator opens the status-bar popup
    under it: the tasks, the reduced sound library and the notifications stay in reach. A dot
    on it tells of a notice that the desktop could not show and the popup has not shown yet.
*/
class KVLaunchWindowHeaderBar : public juce::Component,
                                public juce::ActionListener,
                                public juce::Button::Listener,
                                public ProjectScanner::ProgressDisplay,
                                private StatusItem::Listener,
                                private KVKeptNotices::Listener
{
public:
    static constexpr int height = 60;
    /** The scanner ring's colours. */
    static const juce::Colour PROGRESS_BAR_BACKGROUND;
    static const juce::Colour PROGRESS_BAR_FOREGROUND;

    KVLaunchWindowHeaderBar();
    ~KVLaunchWindowHeaderBar() override;

    /** Shows the scanner's ring (not owned) with the stop button on it. */
    void showProjectScannerProgress (juce::ProgressBar* ring) override;
    void hideProjectScannerProgress() override;
    juce::ProgressBar* getProjectScannerProgress() const { return scannerRing.getComponent(); }

    KVHeaderBarProjectsComponent* getProjectsComponent()  { return &projects; }
    KVLaunchWindowHeaderBarUserInfo& getUserInfo()        { return userInfo; }
    KVLaunchWindowHeaderBarCloudInfo& getCloudInfo()      { return cloudInfo; }
    /** The button that opens the status-bar popup where the icon is shown nowhere. */
    juce::Button& getStatusPopupButton()                  { return statusPopupButton; }
    /** The dot on that button while a notice waits in the popup. */
    const juce::Component& getNewNoticeMark() const       { return newNoticeMark; }
    KVHeaderSoftwaresComponent& getSoftwares()            { return softwaresPart; }

    /** The user's nick, and " (offline)" when the client works offline. */
    void updateUserInfo()                { userInfo.updateUserInfo(); }
    juce::String getUserText() const     { return userInfo.getText(); }

    void actionListenerCallback (const juce::String& message) override;
    void buttonClicked (juce::Button*) override;
    void mouseUp (const juce::MouseEvent&) override {}
    void paint (juce::Graphics&) override;
    void parentSizeChanged() override;

private:
    void layOut();
    void trayStateChanged (bool inTray) override;
    void keptNoticesChanged() override;
    void updateNewNoticeMark();

    KVHeaderBarLookAndFeel look;
    KVLaunchWindowHeaderBarUserInfo userInfo;
    KVLaunchWindowHeaderBarCloudInfo cloudInfo;
    KVHeaderBarProjectsComponent projects;
    KVHeaderSoftwaresComponent softwaresPart { KVHeaderSoftwaresComponent::usedSoftwares };
    juce::ImageButton stopButton { "scanning" };
    juce::ImageButton statusPopupButton { "statusPopupButton" };
    juce::DrawablePath newNoticeMark;
    juce::Component::SafePointer<juce::ProgressBar> scannerRing;   // the scanner's
    juce::Component::SafePointer<StatusItem> statusItem;            // listened to while it lives

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVLaunchWindowHeaderBar)
};
