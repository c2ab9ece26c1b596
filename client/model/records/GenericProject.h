#pragma once

#include "common/preview/KVPrelistenEntity.h"

/**
    One revision of a music project: the state of one project folder that the client has
    pushed, will push or has pulled. Read from the server's JSON, made from a folder on disk or
    from a tracked row of the local database; the mixdown plays through the preview base.
*/
class GenericProject : public KVPrelistenEntity
{
public:
    GenericProject();
    /** A local revision of a folder: the comment is the folder's name. */
    explicit GenericProject (const juce::File& folder);
    /** A revision of the server's JSON; the project id is given, not read. */
    GenericProject (juce::var object, int projectId);
    /** A tracked revision as the local database stores it. */
    GenericProject (const juce::File& folder, int projectId, int revisionId, int softwareId,
                    int branchId, const juce::String& hash);
    GenericProject (const GenericProject&) = default;
    GenericProject& operator= (const GenericProject&) = default;
    ~GenericProject() override = default;

    void setDirectory (const juce::File& folder);
    void setDirectory (const juce::String& path);
    juce::String getDirectory() const             { return directory.getFullPathName(); }

    int getID() const                             { return id; }
    int getSoftwareID() const                     { return softwareId; }
    int getBranchID() const                       { return branchId; }
    int getProjectID() const                      { return projectId; }
    int getUserID() const                         { return userId; }
    void setID (int value)                        { id = value; }
    void setSoftwareID (int value)                { softwareId = value; }
    void setBranchID (int value)                  { branchId = value; }
    void setKVProjectID (int value)               { projectId = value; }

    const juce::String& getName() const           { return title; }
    const juce::String& getTitle() const          { return title; }
    void setTitle (const juce::String& text)      { title = text; }
    juce::String getComment() const               { return comment; }
    void setComment (const juce::String& text)    { comment = text; }
    juce::String getHash() const                  { return hash; }
    void setHash (const juce::String& text)       { hash = text; }
    juce::String getFirstChildName() const        { return firstChildName; }
    juce::Time getCommitDate() const              { return commitDate; }

    bool isAutoPush() const                       { return autoPush; }
    void setAutoPush (bool on)                    { autoPush = on; }
    juce::File getMixdownFile() const             { return mixdownFile; }
    void setMixdownFile (const juce::File& file)  { mixdownFile = file; }

    /** Packs the folder into ZIP files beside the target path (target + "0.zip", "1.zip", ...),
        starting a new one after the file that takes one over 20,000,000 bytes of content;
        returns how many it wrote. */
    virtual int zip_project (const juce::File& target);

    /** Adds one file, or a folder's content, under pathInArchive to the last part. */
    static void add_recursive_zip_folder (juce::Array<juce::ZipFile::Builder*>& parts, const juce::File& item,
                                          const juce::String& pathInArchive, int& runningSize, int compressionLevel);

    /** The content size after which a part is closed. */
    static constexpr int partLimit = 20000000;

private:
    bool autoPush = false;
    juce::File mixdownFile;
    int id = 0;
    juce::File directory;
    juce::String comment;
    int softwareId = 0;
    int branchId = 0;
    int projectId = 0;
    int userId = 0;
    juce::String hash;
    juce::String title;
    juce::Time commitDate;
    juce::String firstChildName;
};
