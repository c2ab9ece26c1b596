#pragma once

#include "client/model/records/KVAttachment.h"
#include "client/net/DownloadThread.h"
#include "client/net/ServerTask.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <mutex>

class ProjectPushPullTask;

/** What an attachment row of the conversation views hears of its download's end. */
class KVChatDownloadRow
{
public:
    virtual ~KVChatDownloadRow() = default;
    virtual void downloadFinished() = 0;
    /** The download failed: the row shows it; the partial file is gone already. */
    virtual void downloadFailed() {}
};

/**
    The download of one chat attachment into a local file, shown as a row of the task panel.

    The transfer starts in the constructor. Its end arrives on the message thread: a finished
    download ends the task (the row is told, the chat service destroys the task); a failed one
    marks the task and its row failed and leaves the task in the panel until the user
    cancels it. The transfer writes to a temporary file that replaces the target only after a
    complete download, so a failed one leaves no partial file behind.
*/
class ChatFileDownloaderTask : public ServerTask,
                               public DownloadThreadHandler,
                               public juce::ActionListener
{
public:
    ChatFileDownloaderTask (const KVAttachment& attachment, const juce::String& localPath,
                            const juce::Image& icon, KVChatDownloadRow* row);
    ~ChatFileDownloaderTask() override;

    /** The local file for an attachment saved into a folder: the attachment's file name
        inside it, or an invalid file when that name is no single file name. */
    static juce::File targetIn (const juce::File& folder, const KVAttachment& attachment);

    void addHandler (DownloadThreadHandler* handler);
    void eraseHandler (DownloadThreadHandler* handler);

    void handleProgress (void* sender, double progress) override;
    void abort() override;
    void actionListenerCallback (const juce::String& message) override;

    const KVAttachment& getAttachment() const { return attachment; }
    bool hasFailed() const                    { return failed; }
    juce::String getLocalPath() const         { return localPath; }

    static constexpr juce::uint8 chatDownloadType = 136;

private:
    void endDownloadThread();

    KVAttachment attachment;
    juce::String localPath;
    KVChatDownloadRow* listItem = nullptr;
    std::unique_ptr<DownloadThread> downloadThread;
    std::mutex handlersLock;
    juce::Array<DownloadThreadHandler*> handlers;
    double ownProgress = 0;
    bool failed = false;
    bool ending = false;
};
