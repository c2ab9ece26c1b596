#pragma once

#include "client/net/IDownloader.h"
#include "client/net/ServerTask.h"

#include <juce_events/juce_events.h>

#include <atomic>

namespace kvtest
{
    /** The task a transfer works for, listening to it the way the project and library tasks
        do: it keeps every end message and counts the progress reports. */
    struct TransferProbe : public ServerTask,
                           public IDownloader
    {
        TransferProbe() : ServerTask ("probe", downloadProgress, nullptr, {}, -1) {}

        void abort() override {}
        void handleDownload (DownloadThread*) override {}
        void handleProgress (double) override { ++progressReports; }

        void actionListenerCallback (const juce::String& message) override
        {
            messages.add (message);
            deliveredOnMessageThread = deliveredOnMessageThread && juce::MessageManager::existsAndIsCurrentThread();
        }

        juce::StringArray messages;
        bool deliveredOnMessageThread = true;
        std::atomic<int> progressReports { 0 };
    };
}
