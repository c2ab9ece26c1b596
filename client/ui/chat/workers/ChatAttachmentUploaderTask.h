#pragma once

#include "client/net/DownloadThread.h"
#include "client/net/ServerTask.h"
#include "client/ui/chat/workers/KVChatWorkers.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class KVChatAttachmentFile;
class ChatAttachmentUploaderTask;

namespace KVChatUploadDetail
{
    /** The task's progress value, shared with the upload thread, which may still report
        after a cancelled task has gone. */
    struct Progress
    {
        std::shared_ptr<double> value = std::make_shared<double> (0.0);
    };
}

/** The thread of one attachment upload: asks the server for an address and sends the file
    there; its end (stored or not) goes to its task on the message thread. */
class FileUploadingThread : public KVChatWorkerThread,
                            private DownloadThreadHandler
{
public:
    FileUploadingThread (ChatAttachmentUploaderTask& task, KVChatAttachmentFile& file, std::shared_ptr<double> progress);
    ~FileUploadingThread() override;

    void run() override;

    /** A cancelled upload hands the file over: it is deleted once the thread has ended. */
    void adoptFile();

private:
    void handleProgress (void*, double fraction) override;

    juce::WeakReference<ChatAttachmentUploaderTask> task;
    KVChatAttachmentFile& file;
    std::shared_ptr<double> progress;
    std::atomic<bool> ownsFile { false };
};

/**
    The upload of one file attached to a room's pending message, as a row of the task panel
    that the user can cancel. It starts uploading when it is made. When the upload ends the
    file is marked uploaded or failed (a failed one is not sent) and the task leaves the
    panel; a cancel takes the file out of the pending message in every view of the room and
    never waits on the message thread for the network: the thread is asked to stop and ends
    in the background.
*/
class ChatAttachmentUploaderTask : private KVChatUploadDetail::Progress,
                                   public ServerTask
{
public:
    ChatAttachmentUploaderTask (juce::Component* view, KVChatAttachmentFile* file);
    ~ChatAttachmentUploaderTask() override;

    void abort() override;

    /** The upload thread's end, on the message thread. */
    void uploadEnded (bool stored);

    KVChatAttachmentFile* getFile() const { return file; }

    static constexpr juce::uint8 chatUploadType = 218;

    /** The task icon for a file name (compared exactly, by extension). */
    static juce::Image iconFor (const juce::File& file);

private:
    juce::Component::SafePointer<juce::Component> view;
    KVChatAttachmentFile* file;
    juce::int64 roomId;
    FileUploadingThread* uploadThread = nullptr;   // owned by the chat workers' reaper
    bool ending = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ChatAttachmentUploaderTask)
};
