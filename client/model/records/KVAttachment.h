#pragma once

#include "client/model/records/GenericProject.h"

#include <string>

/**
    A file or a shared project revision attached to a chat message, as the server lists it;
    or a local file the user is about to send.
*/
class KVAttachment
{
public:
    KVAttachment() = default;
    /** One attachment object of the server's chat replies. */
    explicit KVAttachment (const juce::var& object);
    /** A local file about to be sent: id -1, the full path as its display name. */
    explicit KVAttachment (const juce::String& path);

    KVAttachment (const KVAttachment&) = default;
    KVAttachment (KVAttachment&&) = default;
    KVAttachment& operator= (const KVAttachment&) = default;
    KVAttachment& operator= (KVAttachment&&) = default;

    juce::int64 getId() const             { return id; }
    /** Whether this is the user's own file about to be sent (made from its path here, never
        from a server's reply, whatever id the reply gives). */
    bool isLocalFile() const              { return localFile; }
    juce::int64 getUploaderId() const     { return uploaderId; }
    std::string getURL() const            { return url; }
    std::string getFileName() const       { return fileName; }
    std::string getNiceName() const       { return niceName; }
    std::string getMimeType() const       { return mimeType; }
    std::string getSourceType() const     { return sourceType; }
    juce::Time getDate() const            { return date; }

    /** The revision of a "revision" attachment; left empty here, filled by the chat service. */
    GenericProject& getRevision()         { return revision; }

    juce::int64 getRevisionProjectId() const  { return revisionProjectId; }
    juce::int64 getRevisionBranchId() const   { return revisionBranchId; }
    juce::int64 getRevisionSoftwareId() const { return revisionSoftwareId; }
    /** Not 0 exactly when the attachment stands for a revision. */
    juce::int64 getRevisionId() const         { return revisionId; }

    /** Sets both the file name and the display name. */
    void setName (std::string name);

    /** Whether the file name's extension is one the client can play as audio. */
    bool IsPlayable() const;

private:
    juce::int64 id = 0;
    bool localFile = false;
    std::string url;
    std::string fileName;
    std::string niceName;
    std::string mimeType;
    std::string sourceType;
    juce::int64 uploaderId = 0;
    juce::Time date;
    GenericProject revision;
    juce::int64 revisionProjectId = 0;
    juce::int64 revisionBranchId = 0;
    juce::int64 revisionSoftwareId = 0;
    juce::int64 revisionId = 0;
};
