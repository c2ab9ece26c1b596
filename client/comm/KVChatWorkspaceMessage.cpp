/*
 * Keeps the files of a message as raw pointers: those still listed when the message is destroyed
 * go with it, while files released or cleared before then belong to whoever took them.
 */
#include "client/comm/KVChatWorkspaceMessage.h"

KVChatAttachmentFile::KVChatAttachmentFile (const juce::File& localFile) : file (localFile)
{
}

KVChatWorkspaceMessage::~KVChatWorkspaceMessage()
{
    for (auto* attachment : attachments)
        delete attachment;
}

KVChatAttachmentFile* KVChatWorkspaceMessage::createAttachment (const juce::String& path)
{
    auto* made = new KVChatAttachmentFile (juce::File (path));
    attachments.add (made);
    return made;
}

void KVChatWorkspaceMessage::eraseAttachment (KVChatAttachmentFile* attachment)
{
    // Only the pointer is compared, so null or another message's file is left alone.
    if (! attachments.contains (attachment))
        return;

    attachments.removeAllInstancesOf (attachment);
    delete attachment;
}

bool KVChatWorkspaceMessage::releaseAttachment (KVChatAttachmentFile* attachment)
{
    if (! attachments.contains (attachment))
        return false;

    attachments.removeAllInstancesOf (attachment);
    return true;
}

void KVChatWorkspaceMessage::clearAttachments()
{
    attachments.clear();
}
