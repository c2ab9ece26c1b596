// Statements of the server's software list, the software filter, the client's switches, the
// full-backup switches and the tips.

#include "client/model/db/DBWrapper.h"

#include "client/model/records/KVSoftware.h"
#include "client/model/records/KVTip.h"

namespace
{
    /** The first row's switch of a one-row table; false when there is no row. */
    bool firstSwitch (const std::vector<DBStatement::Row>& rows, const char* column)
    {
        // The empty test has to come first, since front() on an empty vector is undefined. A
        // failed select also gives no rows and so reads as switched off.
        return ! rows.empty() && DBStatement::integerOf (rows.front(), column) != 0;
    }

    // Drops ids of 0 or less, so callers get only ids that can name a program.
    juce::Array<int> positiveIds (const std::vector<DBStatement::Row>& rows)
    {
        juce::Array<int> ids;
        for (const auto& row : rows)
            if (const int id = DBStatement::integerOf (row, "id"); id > 0)
                ids.add (id);
        return ids;
    }
}

// Replaces the stored list with the given one. If the transaction cannot begin, the old list
// stays; otherwise programs missing from the argument are gone after the commit.
void DBWrapper::syncSoftwares (const std::vector<KVSoftware>& softwares)
{
    // Kept until after the COMMIT. addSoftwaresToDB locks the same mutex again, which works only
    // because it is recursive.
    std::lock_guard<std::recursive_mutex> guard (statementLock);

    if (! run ("BEGIN TRANSACTION", {}))
        return;

    run ("DELETE FROM SOFTWARESALL;", {});
    addSoftwaresToDB (softwares);
    run ("COMMIT TRANSACTION", {});
}

// Adds without refreshing: OR IGNORE skips an entry that collides with a stored row on a unique
// column, and the older row stays. syncSoftwares empties the table first, so there only collisions
// within the list are skipped and the first entry wins.
void DBWrapper::addSoftwaresToDB (const std::vector<KVSoftware>& softwares)
{
    std::lock_guard<std::recursive_mutex> guard (statementLock);
    DBStatement::Repeated insert (connection, "INSERT OR IGNORE INTO SOFTWARESALL VALUES (?1, ?2, ?3, ?4, ?5, ?6);");

    for (const auto& software : softwares)
        insert.run ({ (int) software.GetId(), software.GetName(), software.GetPatterns(), software.GetIgnored(),
                      software.getExecutablePath(), software.getThumbnailURL() });

    insert.finish();
}

juce::Array<KVSoftware> DBWrapper::getAllSoftwares()
{
    juce::Array<KVSoftware> softwares;

    for (const auto& row : select ("SELECT * FROM SOFTWARESALL;", {}))
    {
        // A path that is empty or not absolute becomes an empty File, and the program is still
        // listed.
        const auto path = DBStatement::textOf (row, "path");
        softwares.add (KVSoftware (DBStatement::textOf (row, "id").getLargeIntValue(),
                                   DBStatement::textOf (row, "name"),
                                   DBStatement::textOf (row, "patterns"),
                                   DBStatement::textOf (row, "ignored"),
                                   juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File(),
                                   DBStatement::textOf (row, "imageUrl")));
    }

    return softwares;
}

juce::Array<int> DBWrapper::getEnabledSoft()
{
    return positiveIds (select ("SELECT * FROM SOFTWARES WHERE isUsed=1;", {}));
}

// Null means the filter could not be read, while an empty array means it names no program. Callers
// have to test for null before using the result.
std::unique_ptr<juce::Array<int>> DBWrapper::getOSFilterSoft()
{
    const auto outcome = statement ("SELECT id FROM SOFTWARES_OSFILTER;", {});
    if (! outcome.ok())
        return nullptr;

    return std::make_unique<juce::Array<int>> (positiveIds (outcome.rows));
}

// Changes the table only; the message that setSoftEnabled sends after clearing the filter is not
// sent from here.
bool DBWrapper::AddSoftToOSFilter (int id)
{
    return run ("INSERT INTO SOFTWARES_OSFILTER (id) VALUES (?1)", { id });
}

// Deleting an id that is not in the filter is no error in SQLite; it just removes nothing.
bool DBWrapper::RemoveSoftFromOSFilter (int id)
{
    return run ("DELETE FROM SOFTWARES_OSFILTER WHERE id = ?1", { id });
}

bool DBWrapper::isScanProjectsEnabled()
{
    return firstSwitch (select ("SELECT scanProjects FROM SETTINGS", {}), "scanProjects");
}

// An UPDATE without a WHERE clause changes the row that exists and never makes one. While SETTINGS
// is empty nothing is stored, and isScanProjectsEnabled goes on returning false.
bool DBWrapper::setScanProjects (bool enabled)
{
    return run ("UPDATE SETTINGS SET scanProjects= ?1;", { enabled ? 1 : 0 });
}

bool DBWrapper::isUploadMedia()
{
    return firstSwitch (select ("SELECT uploadMedia FROM SETTINGS", {}), "uploadMedia");
}

bool DBWrapper::setUploadMedia (bool enabled)
{
    return run ("UPDATE SETTINGS SET uploadMedia= ?1;", { enabled ? 1 : 0 });
}

bool DBWrapper::isFullBackUp()
{
    return firstSwitch (select ("SELECT enabled FROM FULLBACKUP", {}), "enabled");
}

bool DBWrapper::isFullBackUpNew()
{
    return firstSwitch (select ("SELECT enabledNew FROM FULLBACKUP", {}), "enabledNew");
}

// Deletes and inserts instead of updating, so it also works on an empty table, and FULLBACKUP ends
// up with a single row. Both switches are written together: a caller changing one has to pass the
// current value of the other.
bool DBWrapper::setFullBackUp (bool enabled, bool enabledNew)
{
    if (! run ("DELETE FROM FULLBACKUP", {}))
        return false;

    return run ("INSERT INTO FULLBACKUP VALUES(?1, ?2);", { enabled ? 1 : 0, enabledNew ? 1 : 0 });
}

std::vector<std::unique_ptr<KVTip>> DBWrapper::getTips()
{
    std::vector<std::unique_ptr<KVTip>> tips;

    // TIPS also holds the row that SetShowTipsSetting uses as its switch. Its tipType is NULL, and
    // this condition keeps it from showing up as a tip.
    for (const auto& row : select ("SELECT tipType, numInOrder, strId, title, description FROM TIPS WHERE tipType IS NOT NULL", {}))
        tips.push_back (std::make_unique<KVTip> ((KVTip::TabType) DBStatement::integerOf (row, "tipType"),
                                                 (long) DBStatement::textOf (row, "numInOrder").getLargeIntValue(),
                                                 DBStatement::textOf (row, "strId"),
                                                 DBStatement::textOf (row, "title"),
                                                 DBStatement::textOf (row, "description"),
                                                 false));
    return tips;
}

bool DBWrapper::GetShowTipsSetting()
{
    // The switch row's presence turns the tips off; a table that cannot be read shows them.
    const auto outcome = statement ("SELECT 1 FROM TIPS WHERE tipType IS NULL AND numInOrder = 1 LIMIT 1", {});
    return ! outcome.ok() || outcome.rows.empty();
}

void DBWrapper::SetShowTipsSetting (bool show)
{
    // Keeps the switch to one row. Without this test, hiding the tips twice could insert a second
    // row, since SQLite treats NULLs as distinct in a UNIQUE constraint.
    if (show == GetShowTipsSetting())
        return;

    if (show)
        run ("DELETE FROM TIPS WHERE tipType IS NULL AND numInOrder = 1", {});
    else
        run ("INSERT INTO TIPS (tipType, numInOrder) VALUES (NULL, 1)", {});
}
