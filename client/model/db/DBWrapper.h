#pragma once

// Kept apart from the plug-in's DBWrapper (plugin/presets/db): each holds its own program's
// statements on the shared file; the schema and statement runner are common/db.

#include "common/db/DBStatement.h"

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

struct sqlite3;
class KVMediaLibFile;
class KVMediaLibTag;
class GenericProject;
class KVSoftware;
class KVTip;

/**
    Every SQL statement of the local database, run on one borrowed connection of the
    connection cache (DBConnector). Most callers make one for a single operation; the services
    keep one for their whole life.

    Every value that is not a constant of the statement is bound as a parameter, so names and
    paths from the server or the user never change a statement's meaning. A failing statement
    is not reported: writers change nothing, readers return what their rows give.

    The media-library service reaches its wrapper from several threads at once, so each
    operation runs under the wrapper's own lock.
*/
class DBWrapper
{
public:
    /** One result row: column name to the column's text (or undefined for NULL). */
    using Row = DBStatement::Row;

    explicit DBWrapper (sqlite3* connection);
    ~DBWrapper();

    sqlite3* getConnection() const  { return connection; }

    // Media-library mirror and tags
    void setRatingToItem (KVMediaLibFile* item, int rating);
    void setItemFaved (int id, bool faved);
    void setTempoForItem (KVMediaLibFile* item);
    void addTagToMediaLib (KVMediaLibTag* tag);
    void removeTagFromMediaLib (int tagID);
    void bindTagToItem (KVMediaLibTag* tag, KVMediaLibFile* item);
    void unBindTagToItem (KVMediaLibTag* tag, KVMediaLibFile* item);
    int addTagsToMediaLib (juce::Array<KVMediaLibTag*> const& tags) const;
    void syncTags() const;
    /** Writes the items with their tag bindings and, for a server item whose parent is one too
        (or that is a root), its place in the tree. */
    int addMediaLibFilesToDB (juce::Array<KVMediaLibFile*> const& items) const;
    void syncLib();
    /** The library as this file holds it: the server items of MEDIA placed by MEDIATREE, each
        with its tags, in the shape of the server's "/media" reply (a list of roots, folders
        with their "content"); an empty list when nothing is stored. */
    juce::var getStoredMediaLib() const;
    /** The rows of TAGS. */
    std::vector<Row> getStoredTags() const;

    // Offline library items, their tag bindings and the recorded places of files on disk
    /** Parent folder id, then file name, to the file's full path. */
    using LocalPathMap = std::unordered_map<int, std::unordered_map<std::string, juce::String>>;

    /** The new row's id (the item's local id), or 0 when nothing was written. */
    int addOfflineFile (KVMediaLibFile* item, KVMediaLibFile* parent);
    void moveOfflineFile (KVMediaLibFile* item, KVMediaLibFile* newParent);
    void favOfflineFile (KVMediaLibFile* item, bool faved);
    void deleteOfflineFile (KVMediaLibFile* item);
    /** The offline items whose parent is a server folder, each with its subtree; void when
        there is none. */
    juce::var getMediaLibOfflineTree();
    juce::var getSubTree (int localID);
    void bindTagOffline (KVMediaLibFile* item, KVMediaLibTag* tag);
    void unbindTagOffline (KVMediaLibFile* item, KVMediaLibTag* tag);
    std::vector<Row> getOfflineTags();
    juce::var getOfflineTagsForItem (int itemID, bool local);
    void insertLocalPath (int parentID, juce::String name, juce::String path);
    void getMediaLocalPath (LocalPathMap& paths);
    void deleteLocalPath (juce::File const& file);
    bool isFileExist (juce::File const& file);
    KVMediaLibFile* fileAtLocalPath (juce::String const& path, bool takeFirstRow);

    // Image-cache index
    void addImageInfoToDB (juce::Image& image, juce::String const& url, juce::ImageFileFormat* format);
    juce::Image getImageWithURL (juce::String const& url, juce::File& file);
    std::map<std::string, juce::Image> getAllImages();
    void clearOldImages();
    juce::String getAvatarCachePathForUserWithID (long long userID);

    // Favourite folders of the sound library's side bar
    std::vector<Row> getLeftPanelIDs();
    /** Shift and insert in one step; false (and the table as it was) when refused. */
    bool addtoLeftPanel (KVMediaLibFile* item, int position);
    /** False when the statement failed. */
    bool removeFromLeftPanel (KVMediaLibFile* item);
    /** Both positions change or neither; false when either entry is missing or a statement failed. */
    bool swapFilesonLeftMenu (KVMediaLibFile* first, KVMediaLibFile* second);

    // Project tracking: tracked folders, revision history, found projects, scan folders and the
    // staging folders of pulls
    void trackRev (const GenericProject& revision, const juce::String& metadata, bool autoPush);
    void addToAutoPush (const GenericProject& revision);
    void stopAutoPush (const GenericProject& revision);
    void stopAutoPush (int branchId, int softwareId);
    juce::StringArray getAutoPush (bool all);
    juce::String getExistingPathForRevision (const GenericProject& revision);
    juce::String getExistingMetaForRevision (const GenericProject& revision);
    std::vector<Row> getHashAndPath (const GenericProject& revision);
    void revisionLost (const GenericProject& revision);
    void revisionLost (int revisionId);
    /** False also when the table cannot be read: a folder is never taken as free on a guess. */
    bool isFreePath (const juce::String& path);
    std::vector<Row> getRevisionIDByPath (const juce::String& path);
    std::vector<Row> getTrackedRevisions();
    void untrackPath (const juce::String& path);
    /** The history entry of a folder, or an empty record (id 0). */
    GenericProject isHistoryTrack (const juce::String& path);
    GenericProject isHistoryTrack (int revisionId, int softwareId);
    void addHistoryTrack (const GenericProject& revision);
    void deleteHistory (const juce::String& path);
    std::vector<Row> getHistoryRevisions();
    void addScanned (const juce::String& path, int softwareId);
    std::vector<Row> getScanned();
    void syncScanDirs (juce::Array<juce::File> folders);
    std::vector<Row> getScanDirs();
    /** The staging folder a pull is about to make for its target, both as resolved paths: a
        run killed during the pull leaves the record, and the next start finds the folder by it.
        False when it could not be written. */
    bool recordPullStaging (const juce::String& staging, const juce::String& target);
    void dropPullStaging (const juce::String& staging);
    /** Rows of "path" (the staging folder) and "target". */
    std::vector<Row> getPullStaging();

    // Music programs found in use
    /** Marks the program used or not (SOFTWARES). A row the user set by hand changes only by
        hand. When the software filter then names a program no longer used, the filter is
        emptied and "SoftwaresOSFilterUpdateFinished" goes out through the project service. */
    void setSoftEnabled (int id, bool used, bool manual);

    // The server's software list, the software filter, the client's switches and the tips
    /** Replaces SOFTWARESALL with the list inside one transaction. */
    void syncSoftwares (const std::vector<KVSoftware>& softwares);
    /** Adds the list to SOFTWARESALL; an id already stored keeps its row. */
    void addSoftwaresToDB (const std::vector<KVSoftware>& softwares);
    juce::Array<KVSoftware> getAllSoftwares();
    /** Ids of the programs marked used; ids of 0 and below are skipped. */
    juce::Array<int> getEnabledSoft();
    /** Ids in the software filter, or null when the table cannot be read; the caller owns
        the list. */
    std::unique_ptr<juce::Array<int>> getOSFilterSoft();
    bool AddSoftToOSFilter (int id);
    bool RemoveSoftFromOSFilter (int id);
    bool isScanProjectsEnabled();
    bool setScanProjects (bool enabled);
    bool isUploadMedia();
    bool setUploadMedia (bool enabled);
    bool isFullBackUp();
    bool isFullBackUpNew();
    bool setFullBackUp (bool enabled, bool enabledNew);
    /** The tips of the tabs (the switch row left out); the caller owns the records. */
    std::vector<std::unique_ptr<KVTip>> getTips();
    /** True unless the row that switches the tips off exists. */
    bool GetShowTipsSetting();
    void SetShowTipsSetting (bool show);

private:
    using Value = DBStatement::Value;

    /** Runs one statement with its parameters under the wrapper's lock. */
    DBStatement::Outcome statement (const char* sql, const std::vector<Value>& values) const;

    /** Runs one statement with its parameters; false when it failed. */
    bool run (const char* sql, const std::vector<Value>& values) const;

    /** Runs one reading statement with its parameters and returns its rows; no rows when it
        failed. */
    std::vector<Row> select (const char* sql, const std::vector<Value>& values) const;

    /** The item objects of offline rows, folders with their content; `expanding` holds the
        folders being listed further up, whose content is not listed again. */
    juce::var offlineItemsOf (std::vector<Row> found, bool roots, std::vector<int>& expanding);

    sqlite3* connection = nullptr;
    // The connection's own lock, shared with every other wrapper on it (see DBConnector::lockOf).
    std::recursive_mutex& statementLock;

    JUCE_DECLARE_NON_COPYABLE (DBWrapper)
};
