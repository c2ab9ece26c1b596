// The statements of project tracking: which local folder holds which revision of which branch
// and music program (TRACKEDBRANCHES), the revisions that were ever placed in folders
// (HISTORYTRACKED), the project folders the scan found (SCANNED) and the folders it searches
// (SCANDIR); the staging folders of pulls under way (PULLSTAGING); and the music programs found
// in use (SOFTWARES), which the software filter (SOFTWARES_OSFILTER) follows.

#include "client/model/db/DBWrapper.h"

#include "client/model/records/GenericProject.h"
#include "client/projects/IProjectManager.h"

using DBStatement::integerOf;
using DBStatement::textOf;

namespace
{
    // SQLite names the columns of the violated constraint after this prefix, so "UNIQUE constraint
    // failed: TRACKEDBRANCHES.path" gives "TRACKEDBRANCHES.path". A text without the prefix gives
    // an empty string, which matches neither of the startsWith tests below.
    juce::String conflictOf (const juce::String& errorText)
    {
        return errorText.fromFirstOccurrenceOf ("UNIQUE constraint failed:", false, false).trim();
    }
}

// Inserts first and lets the table's UNIQUE constraints tell whether the folder or the branch is
// tracked already. The column that leads the conflict text then picks the existing row to rewrite.
// An error of another kind ends the method without any update and without word to the caller.
void DBWrapper::trackRev (const GenericProject& revision, const juce::String& metadata, bool autoPush)
{
    // The values are bound by position and the statement names no columns, so their order has to
    // follow the table: branch, program, folder, hash, revision, metadata, autopush.
    const auto insert = statement ("INSERT INTO TRACKEDBRANCHES VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7);",
                                   { revision.getBranchID(), revision.getSoftwareID(), revision.getDirectory(),
                                     revision.getHash(), revision.getID(), metadata, autoPush ? 1 : 0 });
    if (insert.ok() || ! insert.error.contains ("UNIQUE constraint failed:"))
        return;

    const auto conflict = conflictOf (insert.error);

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
        // The conflict is not on the folder, so the row is found by branch and program and takes
        // the new folder. A branch tracked in /a and now placed in /b keeps its one row, with path
        // /b.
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

// Switches a row that is there already; for a branch that is not tracked the update matches
// nothing and no row is made. The revision's own id plays no part, so the switch holds for
// whatever revision the branch's folder carries.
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

// With all set, the autopush switch is ignored and the folders of the whole table come back. The
// list is empty both when no row matches and when the read fails, because select returns no rows
// for a failed statement.
juce::StringArray DBWrapper::getAutoPush (bool all)
{
    juce::StringArray paths;
    for (const auto& row : select (all ? "SELECT path FROM TRACKEDBRANCHES;"
                                       : "SELECT path FROM TRACKEDBRANCHES WHERE autopush=1;",
                                   {}))
        paths.add (textOf (row, "path"));
    return paths;
}

// Looks the folder up by branch and program, not by revision id, so it also finds a folder that
// holds another revision of the same branch. Empty when there is no such row.
juce::String DBWrapper::getExistingPathForRevision (const GenericProject& revision)
{
    const auto found = select ("SELECT path FROM TRACKEDBRANCHES WHERE branch_id=?1 AND software_id=?2;",
                               { revision.getBranchID(), revision.getSoftwareID() });
    return found.empty() ? juce::String() : textOf (found.front(), "path");
}

juce::String DBWrapper::getExistingMetaForRevision (const GenericProject& revision)
{
    const auto found = select ("SELECT revision_meta FROM TRACKEDBRANCHES WHERE branch_id=?1 AND software_id=?2;",
                               { revision.getBranchID(), revision.getSoftwareID() });
    return found.empty() ? juce::String() : textOf (found.front(), "revision_meta");
}

// Matches the revision id alone, without branch or program, and leaves it to the caller to go
// through the rows.
std::vector<DBWrapper::Row> DBWrapper::getHashAndPath (const GenericProject& revision)
{
    return select ("SELECT hash, path FROM TRACKEDBRANCHES WHERE revision_id=?1;", { revision.getID() });
}

void DBWrapper::revisionLost (const GenericProject& revision)
{
    revisionLost (revision.getID());
}

// Forgets the revision in whatever folder it was tracked. HISTORYTRACKED is not touched, so
// isHistoryTrack can still name the revision afterwards.
void DBWrapper::revisionLost (int revisionId)
{
    run ("DELETE FROM TRACKEDBRANCHES WHERE revision_id=?1;", { revisionId });
}

// Goes through statement instead of select, because select answers a failed read with an empty
// list too. A folder must not pass for free just because the table could not be read.
bool DBWrapper::isFreePath (const juce::String& path)
{
    const auto found = statement ("SELECT revision_id FROM TRACKEDBRANCHES WHERE path=?1;", { path });
    return found.ok() && found.rows.empty();
}

std::vector<DBWrapper::Row> DBWrapper::getRevisionIDByPath (const juce::String& path)
{
    return select ("SELECT revision_id, branch_id FROM TRACKEDBRANCHES WHERE path=?1;", { path });
}

std::vector<DBWrapper::Row> DBWrapper::getTrackedRevisions()
{
    return select ("SELECT * FROM TRACKEDBRANCHES;", {});
}

void DBWrapper::untrackPath (const juce::String& path)
{
    run ("DELETE FROM TRACKEDBRANCHES WHERE path=?1;", { path });
}

// An empty path, a path without an entry and a failed read all give a default GenericProject,
// whose ids are 0. Callers can tell a miss from a hit by that.
GenericProject DBWrapper::isHistoryTrack (const juce::String& path)
{
    if (path.isEmpty())
        return {};

    const auto found = select ("SELECT branch_id, software_id, project_id, hash, revision_id FROM HISTORYTRACKED WHERE path=?1;",
                               { path });
    if (found.empty())
        return {};

    const auto& row = found.front();
    // juce::File is meant for absolute paths and asserts on others in debug builds, so a relative
    // text becomes an empty File.
    const juce::File folder = juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
    // This constructor also looks into the folder for the program's project file, so each lookup
    // that finds an entry touches the disk as well as the database.
    return GenericProject (folder, integerOf (row, "project_id"), integerOf (row, "revision_id"),
                           integerOf (row, "software_id"), integerOf (row, "branch_id"), textOf (row, "hash"));
}

// The way back from a revision to its folder. The revision and program ids of the result are the
// arguments themselves, since the WHERE clause has matched them already.
GenericProject DBWrapper::isHistoryTrack (int revisionId, int softwareId)
{
    const auto found = select ("SELECT path, project_id, hash, branch_id FROM HISTORYTRACKED WHERE revision_id=?1 AND software_id=?2;",
                               { revisionId, softwareId });
    if (found.empty())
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
    // The column order differs from TRACKEDBRANCHES: the project id stands before the folder, and
    // there is neither metadata nor a switch.
    const auto insert = statement ("INSERT INTO HISTORYTRACKED VALUES(?1, ?2, ?3, ?4, ?5, ?6);",
                                   { revision.getBranchID(), revision.getSoftwareID(), revision.getProjectID(),
                                     revision.getDirectory(), revision.getHash(), revision.getID() });
    if (insert.ok() || ! insert.error.contains ("UNIQUE constraint failed:"))
        return;

    if (conflictOf (insert.error).startsWith ("HISTORYTRACKED.path"))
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

// Removes the entries of this folder for every program; a row in TRACKEDBRANCHES for the same
// folder stays.
void DBWrapper::deleteHistory (const juce::String& path)
{
    run ("DELETE FROM HISTORYTRACKED WHERE path=?1;", { path });
}

std::vector<DBWrapper::Row> DBWrapper::getHistoryRevisions()
{
    return select ("SELECT * FROM HISTORYTRACKED;", {});
}

// The table holds the program first and the folder second, the reverse of the parameters.
void DBWrapper::addScanned (const juce::String& path, int softwareId)
{
    // A folder found before keeps the program it was found for.
    run ("INSERT INTO SCANNED VALUES(?1, ?2);", { softwareId, path });
}

std::vector<DBWrapper::Row> DBWrapper::getScanned()
{
    return select ("SELECT * FROM SCANNED;", {});
}

void DBWrapper::syncScanDirs (juce::Array<juce::File> folders)
{
    // Held from BEGIN to COMMIT, so that no other thread's statement on this connection slips into
    // the transaction. The mutex is recursive because methods such as select lock it again on the
    // same thread.
    std::lock_guard<std::recursive_mutex> guard (statementLock);

    // Without a transaction of its own the table is left as it was.
    if (! run ("BEGIN TRANSACTION", {}))
        return;

    // The list is replaced as a whole: a folder missing from the argument is gone afterwards, and
    // an empty argument empties the table.
    run ("DELETE FROM SCANDIR;", {});

    // A folder named twice fails its second insert, which leaves it stored once.
    DBStatement::Repeated insert (connection, "INSERT INTO SCANDIR VALUES (?1);");
    for (const auto& folder : folders)
        insert.run ({ folder.getFullPathName() });
    insert.finish();

    run ("COMMIT TRANSACTION", {});
}

std::vector<DBWrapper::Row> DBWrapper::getScanDirs()
{
    return select ("SELECT * FROM SCANDIR;", {});
}

// A row that collides with the new one on a unique column is replaced, so recording a staging
// folder again does not fail on the older entry.
bool DBWrapper::recordPullStaging (const juce::String& staging, const juce::String& target)
{
    return run ("INSERT OR REPLACE INTO PULLSTAGING VALUES(?1, ?2);", { staging, target });
}

void DBWrapper::dropPullStaging (const juce::String& staging)
{
    run ("DELETE FROM PULLSTAGING WHERE path=?1;", { staging });
}

std::vector<DBWrapper::Row> DBWrapper::getPullStaging()
{
    return select ("SELECT path, target FROM PULLSTAGING;", {});
}

// Stores whether a program is in use. A call with manual set always wins and marks the row as set
// by hand; an automatic call changes only rows without that mark. With id 5 stored as unused and
// manual, setSoftEnabled (5, true, false) fails its insert, its update matches no row, and 5 stays
// unused.
void DBWrapper::setSoftEnabled (int id, bool used, bool manual)
{
    const auto insert = statement ("INSERT INTO SOFTWARES VALUES(?1, ?2, ?3);", { id, used ? 1 : 0, manual ? 1 : 0 });
    if (! insert.ok())
    {
        if (! insert.error.contains ("UNIQUE constraint failed"))
            return;

        // A row the user set by hand keeps its state until the user changes it.
        const bool updated = manual ? run ("UPDATE SOFTWARES SET isUsed=?1, isManual=1 WHERE id=?2;", { used ? 1 : 0, id })
                                    : run ("UPDATE SOFTWARES SET isUsed=?1 WHERE isManual=0 AND id=?2;", { used ? 1 : 0, id });
        if (! updated)
            return;
    }

    // Only switching a program off can leave the filter naming an unused one. The check that
    // follows reads the table and not the arguments, because a row set by hand may have kept
    // isUsed=1.
    if (used)
        return;

    // A filter that names a program no longer in use would hide every project of it.
    if (select ("SELECT 1 FROM SOFTWARES_OSFILTER WHERE id NOT IN (SELECT id FROM SOFTWARES WHERE isUsed = 1) LIMIT 1", {}).empty())
        return;

    // The whole filter goes, not just this program: with 3 and 7 in it and 7 switched off, 3 is
    // removed as well. The message follows the delete, so a listener that reads the filter again
    // finds it empty.
    run ("DELETE FROM SOFTWARES_OSFILTER", {});
    if (auto* service = IProjectManager::GetManager())
        service->sendActionMessage ("SoftwaresOSFilterUpdateFinished");
}
