#pragma once

#include <juce_events/juce_events.h>

class DownloadThread;

/**
    What a transfer thread reports to: the object that started it. handleProgress is called on
    transfer threads, actionListenerCallback on the message thread; the subclass guards its data.
*/
class IDownloader : public juce::ActionListener
{
public:
    ~IDownloader() override = default;

    void actionListenerCallback (const juce::String&) override {}

    /** A transfer thread has finished or failed. */
    virtual void handleDownload (DownloadThread* transfer) = 0;

    /** New progress of the whole task, from 0 to 1. */
    virtual void handleProgress (double progress) = 0;

protected:
    /** Transfers created for this listener that wait for their turn; not owned. */
    juce::Array<DownloadThread*> pendingTransfers;
};
