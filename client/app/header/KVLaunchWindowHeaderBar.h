#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The header's project count; the project list sets it. */
class KVHeaderBarProjectsComponent : public juce::Component
{
public:
    KVHeaderBarProjectsComponent();

    void setNumProjects (long count);
    long getNumProjects() const { return numProjects; }
    /** " project" for one, " projects" otherwise. */
    static juce::String wordFor (long count);

    void paint (juce::Graphics&) override;

private:
    long numProjects = 0;
};

/**
    The 60-pixel strip across the top of the launch window: the logged-in user (with
    " (offline)" in offline mode), the task indicator of the task panel, the project scanner's
    ring while a scan runs, and the number of cloud projects. The storage summary and the
    music programs of the user come with the header's own views; their places are kept.
*/
class KVLaunchWindowHeaderBar : public juce::Component,
                                public juce::ActionListener,
                                public juce::Button::Listener
{
public:
    static constexpr int height = 60;

    KVLaunchWindowHeaderBar();
    ~KVLaunchWindowHeaderBar() override;

    /** Shows the scanner's ring (not owned) with the stop button on it. */
    void showProjectScannerProgress (juce::ProgressBar* ring);
    void hideProjectScannerProgress();
    juce::ProgressBar* getProjectScannerProgress() const { return scannerRing; }

    KVHeaderBarProjectsComponent* getProjectsComponent() { return &projects; }

    /** The user's nick, and " (offline)" when the client works offline. */
    void updateUserInfo();
    juce::String getUserText() const { return userName.getText(); }

    void actionListenerCallback (const juce::String& message) override;
    void buttonClicked (juce::Button*) override;
    void paint (juce::Graphics&) override;
    void parentSizeChanged() override;

private:
    void layOut();

    juce::Label userName { "userNameLabel" };
    KVHeaderBarProjectsComponent projects;
    juce::ImageButton stopButton { "scanning" };
    juce::ProgressBar* scannerRing = nullptr;   // not owned
    juce::Rectangle<int> softwaresArea, storageArea;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVLaunchWindowHeaderBar)
};
