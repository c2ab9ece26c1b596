/*
 * Uploads a file on a worker thread while a task panel row shows its progress. The task's
 * constructor marks the file, starts the thread and adds the row; the thread later posts its
 * outcome to uploadEnded. That call and a cancel both end in abort, which tells them apart by
 * whether uploadThread is still set and then deletes the task. The thread may outlive the task, so
 * it reaches it through a weak reference and shares the progress value.
 */
#include "client/ui/chat/workers/ChatAttachmentUploaderTask.h"

#include "client/comm/ChatAttachment.h"
#include "client/comm/ChatManager.h"
#include "client/comm/KVChatWorkspaceMessage.h"
#include "client/net/TaskComponent.h"
#include "client/net/TaskPanel.h"
#include "client/net/Web.h"
#include "client/ui/chat/workers/ChatWorkers.h"
#include "platform/KVSafeImage.h"

FileUploadingThread::FileUploadingThread (ChatAttachmentUploaderTask& owner, KVChatAttachmentFile& uploaded,
                                          std::shared_ptr<double> value)
    : KVChatWorkerThread ("FileUploadingThread"), task (&owner), file (uploaded), progress (std::move (value))
{
    // The transfer reports to this thread object, which outlives it; never to the task,
    // which a cancel may delete while the transfer still runs.
    file.uploader.handler = this;
    file.uploader.handler_data = nullptr;
    file.uploader.task = nullptr;
}

FileUploadingThread::~FileUploadingThread()
{
    if (ownsFile)
        delete &file;
}

void FileUploadingThread::adoptFile()
{
    ownsFile = true;
}

void FileUploadingThread::handleProgress (void*, double fraction)
{
    ServerTask::writeValue (*progress, fraction);
}

void FileUploadingThread::run()
{
    // Told to exit (its owner stops and joins it), the thread abandons its REST call.
    const WEB::AbortScope stopsWithTheThread;

    const bool stored = file.uploader.upload_file (file.file.getFullPathName().toStdString(), {});

    // The lambda carries a copy of the weak reference, not the thread, and tests it when it runs:
    // a task cancelled in between gets no call.
    finish ([owner = task, stored]
    {
        if (auto* t = owner.get())
            t->uploadEnded (stored);
    });
}

//==============================================================================
juce::Image ChatAttachmentUploaderTask::iconFor (const juce::File& source)
{
    // The extension keeps its dot and its case, so "song.WAV" matches nothing below and gets the
    // plain file tile, as does a picture that cannot be decoded.
    const auto extension = source.getFileExtension();
    using Tile = ChatAttachment::Tile;

    if (extension == ".midi") return ChatAttachment::makeTile (Tile::midi, false);
    if (extension == ".wav")  return ChatAttachment::makeTile (Tile::wave, false);
    if (extension == ".arr")  return ChatAttachment::makeTile (Tile::arrangement, false);
    if (extension == ".cwb")  return ChatAttachment::makeTile (Tile::cubase, false);
    if (juce::StringArray { ".jpg", ".jpeg", ".png", ".tiff", ".bmp", ".gif", ".tga" }.contains (extension))
        if (auto picture = KVSafeImage::decodeFile (source); picture.isValid())
            return picture;
    return ChatAttachment::makeTile (Tile::file, false);
}

// The progress value can be passed to ServerTask here because Progress is the first base class and
// is built before it. A view that is no KVChatWorkerClient leaves roomId at 0.
ChatAttachmentUploaderTask::ChatAttachmentUploaderTask (juce::Component* owner, KVChatAttachmentFile* uploaded)
    : ServerTask ("Uploading '" + uploaded->file.getFileName() + "'", *value, nullptr, iconFor (uploaded->file), -1),
      view (owner), file (uploaded), roomId (dynamic_cast<KVChatWorkerClient*> (owner) != nullptr ? dynamic_cast<KVChatWorkerClient*> (owner)->getRoomId() : 0)
{
    file->task = this;
    file->uploading = true;
    taskType = chatUploadType;

    auto thread = std::make_unique<FileUploadingThread> (*this, *file, value);
    // The raw pointer is taken before the move gives the thread away; abort needs it to signal the
    // thread.
    uploadThread = thread.get();
    KVChatWorkers::getInstance().start (std::move (thread));

    row = new TaskComponent (this);
    TaskPanel::getInstance()->addTask (row);
}

ChatAttachmentUploaderTask::~ChatAttachmentUploaderTask() = default;

void ChatAttachmentUploaderTask::uploadEnded (bool stored)
{
    if (ending)
        return;

    uploadThread = nullptr;   // the reaper joins it right after this call
    file->uploaded = stored;
    file->failed = ! stored;
    abort();
}

void ChatAttachmentUploaderTask::abort()
{
    if (ending)
        return;
    ending = true;

    file->uploading = false;
    // The file can outlive the task, so its pointer back is cleared before the delete.
    file->task = nullptr;

    if (uploadThread != nullptr)
    {
        // Cancelled while uploading: the transfer and the thread are asked to stop and end on
        // their own; the file goes with the thread and is deleted when it has ended.
        if (auto* transfer = file->uploader.thread.load())
            transfer->cancelCurlOperation();
        uploadThread->signalThreadShouldExit();

        auto* pending = ChatManager::getInstance()->updateMessage (nullptr, roomId, {});
        const bool released = pending != nullptr && pending->releaseAttachment (file);
        // The thread adopts the file only when the pending message released it; otherwise its
        // destructor leaves the file alone.
        if (released)
            uploadThread->adoptFile();
        if (auto* client = dynamic_cast<KVChatWorkerClient*> (view.getComponent()))
            client->attachmentCancelled (this, released ? pending : nullptr);
        uploadThread = nullptr;
    }
    else if (auto* v = view.getComponent())
    {
        v->repaint();
    }


    // No member may be touched from here on, which is why uploadEnded calls abort last.
    delete this;
}
