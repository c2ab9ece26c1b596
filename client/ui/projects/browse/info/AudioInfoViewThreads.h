#pragma once

#include "client/model/records/KorvanthellProject.h"
#include "client/ui/chat/workers/KVChatWorkers.h"
#include "client/ui/projects/browse/info/KVAudioInfoView.h"

#include <juce_gui_basics/juce_gui_basics.h>

/**
    Loads the branches and the revisions of a project's copy for the information panel. Its
    results travel by value to the message thread, under the load number the panel gave it; a
    panel that has since started another load, or has gone, drops them. The workers' reaper
    owns the thread once it runs.
*/
class AudioInfoViewLoadThread : public KVChatWorkerThread
{
public:
    AudioInfoViewLoadThread (KVAudioInfoView* panel, const KorvanthellProject& project, int loadNumber);
    void run() override;

private:
    juce::Component::SafePointer<KVAudioInfoView> panel;
    KorvanthellProject project;
    const int loadNumber;
};

/**
    Sends a new rating of a project to the server and tells the panel the outcome, with the
    project id so that a reply for a project no longer shown is ignored. The workers' reaper
    owns the thread once it runs.
*/
class AudioInfoViewRateProject : public KVChatWorkerThread
{
public:
    AudioInfoViewRateProject (KVAudioInfoView* panel, juce::uint32 newRating, juce::uint32 fallbackRating, juce::uint64 projectId,
                              int ratingNumber);
    void run() override;

private:
    juce::Component::SafePointer<KVAudioInfoView> panel;
    const juce::uint32 newRating, fallbackRating;
    const juce::uint64 projectId;
    const int ratingNumber;
};
