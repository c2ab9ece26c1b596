// The statements of project tracking: which local folder holds which revision of which branch
// and music program (TRACKEDBRANCHES), the revisions that were ever placed in folders
// (HISTORYTRACKED), the project folders the scan found (SCANNED) and the folders it searches
// (SCANDIR).

#include "client/model/db/DBWrapper.h"

#include "client/model/records/GenericProject.h"

#include <sqlite3.h>

namespace
{
    int integerOf (const DBWrapper::Row& row, const char* column)
    {
        const auto found = row.find (column);
        return found != row.end() ? (int) found->second : 0;
    }

    juce::String textOf (const DBWrapper::Row& row, const char* column)
    {
        const auto found = row.find (column);
        return found != row.end() ? found->second.toString() : juce::String();
    }

    juce::String conflictOf (const juce::String& errorText)
    {
        return errorText.fromFirstOccurrenceOf ("UNIQUE constraint failed:", false, false).trim();
    }
}

bool DBWrapper::runCollecting (const char* sql, const std::vector<Value>& values,
                               std::vector<Row>* rowsOut, juce::String* errorText) const
{
    std::lock_guard<std::recursive_mutex> guard (statementLock);

    if (connection == nullptr)
        return false;

    // Other wrappers share the connection from other threads; holding its own mutex keeps the
    // error text the one of this statement.
    sqlite3_mutex* connectionMutex = sqlite3_db_mutex (connection);
    if (connectionMutex != nullptr)
        sqlite3_mutex_enter (connectionMutex);

    sqlite3_stmt* statement = nullptr;
    int step = sqlite3_prepare_v2 (connection, sql, -1, &statement, nullptr);

    if (step == SQLITE_OK)
    {
        for (size_t i = 0; i < values.size(); ++i)
            bind (statement, (int) i + 1, values[i]);

        while ((step = sqlite3_step (statement)) == SQLITE_ROW)
        {
            if (rowsOut == nullptr)
                continue;

            Row row;
            for (int i = 0; i < sqlite3_column_count (statement); ++i)
            {
                const char* name = sqlite3_column_name (statement, i);
                const auto* text = reinterpret_cast<const char*> (sqlite3_column_text (statement, i));
                row[name != nullptr ? name : ""] = text != nullptr ? juce::var (juce::String::fromUTF8 (text))
                                                                   : juce::var::undefined();
            }
            rowsOut->push_back (std::move (row));
        }
    }

    const bool ok = step == SQLITE_DONE;
    if (! ok && errorText != nullptr)
        *errorText = juce::String::fromUTF8 (sqlite3_errmsg (connection));

    sqlite3_finalize (statement);

    if (connectionMutex != nullptr)
        sqlite3_mutex_leave (connectionMutex);

    if (! ok && rowsOut != nullptr)
        rowsOut->clear();

    return ok;
}

void DBWrapper::trackRev (const GenericProject& revision, const juce::String& metadata, bool autoPush)
{
    juce::String error;
    if (runCollecting ("INSERT INTO TRACKEDBRANCHES VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7);",
                       { revision.getBranchID(), revision.getSoftwareID(), revision.getDirectory(),
                         revision.getHash(), revision.getID(), metadata, autoPush ? 1 : 0 },
                       nullptr, &error))
        return;

    const auto conflict = conflictOf (error);
    if (! error.contains ("UNIQUE constraint failed:"))
        return;

    // None of the updates touches autopush: a row that existed keeps its switch.
    if (conflict.startsWith ("TRACKEDBRANCHES.path"))
    {
        // The folder is tracked already, for another branch or revision of the program.
        run ("UPDATE TRACKEDBRANCHES SET branch_id=?1, hash=?2, revision_id=?3, revision_meta=?4 WHERE path=?5 AND software_id=?6;",
             { revision.getBranchID(), revision.getHash(), revision.getID(), metadata,
               revision.getDirectory(), revision.getSoftwareID() });
    }
    else if (metadata.isNotEmpty())
    {
        run ("UPDATE TRACKEDBRANCHES SET path=?1, hash=?2, revision_id=?3, revision_meta=?4 WHERE branch_id=?5 AND software_id=?6;",
             { revision.getDirectory(), revision.getHash(), revision.getID(), metadata,
               revision.getBranchID(), revision.getSoftwareID() });
    }
    else
    {
        // No new description: the stored one stays.
        run ("UPDATE TRACKEDBRANCHES SET path=?1, hash=?2, revision_id=?3 WHERE branch_id=?4 AND software_id=?5;",
             { revision.getDirectory(), revision.getHash(), revision.getID(),
               revision.getBranchID(), revision.getSoftwareID() });
    }
}

void DBWrapper::addToAutoPush (const GenericProject& revision)
{
    run ("UPDATE TRACKEDBRANCHES SET autopush=1 WHERE branch_id=?1 AND software_id=?2;",
         { revision.getBranchID(), revision.getSoftwareID() });
}

void DBWrapper::stopAutoPush (const GenericProject& revision)
{
    stopAutoPush (revision.getBranchID(), revision.getSoftwareID());
}

void DBWrapper::stopAutoPush (int branchId, int softwareId)
{
    run ("UPDATE TRACKEDBRANCHES SET autopush=0 WHERE branch_id=?1 AND software_id=?2;", { branchId, softwareId });
}

juce::StringArray DBWrapper::getAutoPush (bool all)
{
    std::vector<Row> found;
    runCollecting (all ? "SELECT path FROM TRACKEDBRANCHES;"
                       : "SELECT path FROM TRACKEDBRANCHES WHERE autopush=1;",
                   {}, &found, nullptr);

    juce::StringArray paths;
    for (const auto& row : found)
        paths.add (textOf (row, "path"));
    return paths;
}

juce::String DBWrapper::getExistingPathForRevision (const GenericProject& revision)
{
    std::vector<Row> found;
    runCollecting ("SELECT path FROM TRACKEDBRANCHES WHERE branch_id=?1 AND software_id=?2;",
                   { revision.getBranchID(), revision.getSoftwareID() }, &found, nullptr);
    return found.empty() ? juce::String() : textOf (found.front(), "path");
}

juce::String DBWrapper::getExistingMetaForRevision (const GenericProject& revision)
{
    std::vector<Row> found;
    runCollecting ("SELECT revision_meta FROM TRACKEDBRANCHES WHERE branch_id=?1 AND software_id=?2;",
                   { revision.getBranchID(), revision.getSoftwareID() }, &found, nullptr);
    return found.empty() ? juce::String() : textOf (found.front(), "revision_meta");
}

std::vector<DBWrapper::Row> DBWrapper::getHashAndPath (const GenericProject& revision)
{
    std::vector<Row> found;
    runCollecting ("SELECT hash, path FROM TRACKEDBRANCHES WHERE revision_id=?1;", { revision.getID() }, &found, nullptr);
    return found;
}

void DBWrapper::revisionLost (const GenericProject& revision)
{
    revisionLost (revision.getID());
}

void DBWrapper::revisionLost (int revisionId)
{
    run ("DELETE FROM TRACKEDBRANCHES WHERE revision_id=?1;", { revisionId });
}

bool DBWrapper::isFreePath (const juce::String& path)
{
    std::vector<Row> found;
    return runCollecting ("SELECT revision_id FROM TRACKEDBRANCHES WHERE path=?1;", { path }, &found, nullptr)
        && found.empty();
}

std::vector<DBWrapper::Row> DBWrapper::getRevisionIDByPath (const juce::String& path)
{
    std::vector<Row> found;
    runCollecting ("SELECT revision_id, branch_id FROM TRACKEDBRANCHES WHERE path=?1;", { path }, &found, nullptr);
    return found;
}

std::vector<DBWrapper::Row> DBWrapper::getTrackedRevisions()
{
    std::vector<Row> found;
    runCollecting ("SELECT * FROM TRACKEDBRANCHES;", {}, &found, nullptr);
    return found;
}

void DBWrapper::untrackPath (const juce::String& path)
{
    run ("DELETE FROM TRACKEDBRANCHES WHERE path=?1;", { path });
}

GenericProject DBWrapper::isHistoryTrack (const juce::String& path)
{
    std::vector<Row> found;
    if (path.isEmpty()
        || ! runCollecting ("SELECT branch_id, software_id, project_id, hash, revision_id FROM HISTORYTRACKED WHERE path=?1;",
                            { path }, &found, nullptr)
        || found.empty())
        return {};

    const auto& row = found.front();
    const juce::File folder = juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
    return GenericProject (folder, integerOf (row, "project_id"), integerOf (row, "revision_id"),
                           integerOf (row, "software_id"), integerOf (row, "branch_id"), textOf (row, "hash"));
}

GenericProject DBWrapper::isHistoryTrack (int revisionId, int softwareId)
{
    std::vector<Row> found;
    if (! runCollecting ("SELECT path, project_id, hash, branch_id FROM HISTORYTRACKED WHERE revision_id=?1 AND software_id=?2;",
                         { revisionId, softwareId }, &found, nullptr)
        || found.empty())
        return {};

    const auto& row = found.front();
    const auto path = textOf (row, "path");

    // A row without a usable folder still names the revision.
    const juce::File folder = juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
    return GenericProject (folder, integerOf (row, "project_id"), revisionId, softwareId,
                           integerOf (row, "branch_id"), textOf (row, "hash"));
}

void DBWrapper::addHistoryTrack (const GenericProject& revision)
{
    juce::String error;
    if (runCollecting ("INSERT INTO HISTORYTRACKED VALUES(?1, ?2, ?3, ?4, ?5, ?6);",
                       { revision.getBranchID(), revision.getSoftwareID(), revision.getProjectID(),
                         revision.getDirectory(), revision.getHash(), revision.getID() },
                       nullptr, &error)
        || ! error.contains ("UNIQUE constraint failed:"))
        return;

    if (conflictOf (error).startsWith ("HISTORYTRACKED.path"))
    {
        run ("UPDATE HISTORYTRACKED SET branch_id=?1, hash=?2, revision_id=?3 WHERE path=?4 AND software_id=?5;",
             { revision.getBranchID(), revision.getHash(), revision.getID(),
               revision.getDirectory(), revision.getSoftwareID() });
    }
    else
    {
        // The revision id is taken: that entry moves to this folder; hash and project stay.
        run ("UPDATE HISTORYTRACKED SET path=?1, revision_id=?2 WHERE branch_id=?3 AND software_id=?4;",
             { revision.getDirectory(), revision.getID(), revision.getBranchID(), revision.getSoftwareID() });
    }
}

void DBWrapper::deleteHistory (const juce::String& path)
{
    run ("DELETE FROM HISTORYTRACKED WHERE path=?1;", { path });
}

std::vector<DBWrapper::Row> DBWrapper::getHistoryRevisions()
{
    std::vector<Row> found;
    runCollecting ("SELECT * FROM HISTORYTRACKED;", {}, &found, nullptr);
    return found;
}

void DBWrapper::addScanned (const juce::String& path, int softwareId)
{
    // A folder found before keeps the program it was found for.
    run ("INSERT INTO SCANNED VALUES(?1, ?2);", { softwareId, path });
}

std::vector<DBWrapper::Row> DBWrapper::getScanned()
{
    std::vector<Row> found;
    runCollecting ("SELECT * FROM SCANNED;", {}, &found, nullptr);
    return found;
}

void DBWrapper::syncScanDirs (juce::Array<juce::File> folders)
{
    std::lock_guard<std::recursive_mutex> guard (statementLock);

    // Without a transaction of its own the table is left as it was.
    if (! exec ("BEGIN TRANSACTION"))
        return;

    exec ("DELETE FROM SCANDIR;");

    sqlite3_stmt* statement = nullptr;
    if (connection != nullptr)
        sqlite3_prepare_v2 (connection, "INSERT INTO SCANDIR VALUES (?1);", -1, &statement, nullptr);

    if (statement != nullptr)
    {
        for (const auto& folder : folders)
        {
            // A folder named twice fails its second step, which leaves it stored once.
            bind (statement, 1, folder.getFullPathName());
            sqlite3_step (statement);
            sqlite3_clear_bindings (statement);
            sqlite3_reset (statement);
        }
    }

    sqlite3_finalize (statement);
    exec ("COMMIT TRANSACTION");
}

std::vector<DBWrapper::Row> DBWrapper::getScanDirs()
{
    std::vector<Row> found;
    runCollecting ("SELECT * FROM SCANDIR;", {}, &found, nullptr);
    return found;
}
