#pragma once

#include "client/net/KVFileUploader.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class ServerTask;

/** One local file to send with a chat message, with its own uploader. */
class KVChatAttachmentFile
{
public:
    explicit KVChatAttachmentFile (const juce::File& file);

    KVFileUploader uploader { nullptr };
    juce::File file;
    /** Flags of the sending view. */
    bool uploading = false;
    bool uploaded = false;
    /** The upload ended without the file stored; such a file is not sent. */
    bool failed = false;
    /** The compose bar's row that shows the file, or null. */
    juce::Component* row = nullptr;
    /** The running upload of the file, or null; owned by the task panel's task. */
    ServerTask* task = nullptr;
};

/** The message a user is writing in one room: its text and the files to send with it. */
class KVChatWorkspaceMessage
{
public:
    explicit KVChatWorkspaceMessage (juce::int64 roomKey) : key (roomKey) {}
    ~KVChatWorkspaceMessage();

    /** A new file to send, appended to the message's files. */
    KVChatAttachmentFile* createAttachment (const juce::String& path);
    /** Removes and destroys the file; a file the message does not hold changes nothing. */
    void eraseAttachment (KVChatAttachmentFile* attachment);
    /** Takes the file out of the list without destroying it: the caller owns it from now on.
        False when the message does not hold it. */
    bool releaseAttachment (KVChatAttachmentFile* attachment);
    /** Empties the list without destroying the files: the sending view has taken them. */
    void clearAttachments();

    const juce::Array<KVChatAttachmentFile*>& getAttachments() const { return attachments; }

    juce::int64 key = 0;
    juce::String text;

private:
    juce::Array<KVChatAttachmentFile*> attachments;   // owned until handed to the sending view

    JUCE_DECLARE_NON_COPYABLE (KVChatWorkspaceMessage)
};
