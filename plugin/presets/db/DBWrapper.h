#pragma once

// Kept apart from the client's DBWrapper (client/model/db): each holds its own program's
// statements on the shared file; the schema and statement runner are common/db.

// The plug-in's statements on the shared database: the library and its tags for the offline
// catalogue, the presets and tag bindings made while the desktop client is away, and the
// automatic-login setting. Every value is bound as a parameter; writes report whether they
// were stored (a file the desktop client keeps locked past the busy time-out is a failure).

#include "common/db/DBStatement.h"
#include "plugin/presets/KVMediaLibTag.h"

#include <vector>

struct sqlite3;
class KVMediaLibFile;
class PresetFile;

class DBWrapper
{
public:
    using Row = DBStatement::Row;

    explicit DBWrapper (sqlite3* connection) : db (connection) {}

    /** The tags of TAGS by id, at most StoredLibraryLimits::maxTags of them. */
    std::vector<KVMediaLibTag> getTagsFromDB();

    /** The library items with an id above 0 and at least the rating, by name: "id", "name",
        "path", "rating", "plugin_name", "faved", "ownerID" and "tags" (the comma-separated tag
        ids, void without any). At most StoredLibraryLimits::maxItems of them, the first by name
        and id. */
    std::vector<Row> getPresetsFromDB (int minRating = 0);

    /** Keeps a preset written while offline: a new row of its own (SQLite numbers a record
        the library has not numbered), with the path and name as they are. */
    bool addPresetOffline (const PresetFile& record);

    /** Records (bind) or removes (unbind) a tag binding made offline, in MEDIATAGS_OFFLINE
        and MEDIATAGS. */
    bool bindTagOffline (const KVMediaLibFile& file, const KVMediaLibTag& tag, bool bind);

    bool setAutoLogin (bool on);
    /** False when the setting cannot be read (no file, no row). */
    bool isAutoLoginEnabled();

private:
    sqlite3* db;
};
