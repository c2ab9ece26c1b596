// The favourite folders of the sound library's side bar (MEDIALEFT), in their order. An entry
// is known by the item's name, owner id and item id.

#include "client/model/db/DBWrapper.h"

#include "client/library/KVMediaLibFile.h"

using DBStatement::integerOf;

std::vector<DBWrapper::Row> DBWrapper::getLeftPanelIDs()
{
    return select ("SELECT * FROM MEDIALEFT ORDER BY num;", {});
}

bool DBWrapper::addtoLeftPanel (KVMediaLibFile* item, int position)
{
    if (item == nullptr || connection == nullptr)
        return false;

    std::lock_guard<std::recursive_mutex> guard (statementLock);

    // The shift and the insert stand or fall together: a refused insert (the folder is there
    // already) leaves the order as it was. A savepoint nests in a transaction of the caller.
    if (! run ("SAVEPOINT leftpanel_add;", {}))
        return false;

    bool stored = true;
    if (position < 0)
    {
        // Appended after the last entry; an empty side bar gives NULL, read as 0.
        const auto found = select ("SELECT MAX(num) as max FROM MEDIALEFT;", {});
        stored = ! found.empty();
        if (stored)
            position = integerOf (found.front(), "max") + 1;
    }
    else
    {
        stored = run ("UPDATE MEDIALEFT SET num = num + 1 WHERE num >= ?1", { position });
    }

    stored = stored && run ("INSERT INTO MEDIALEFT VALUES(?1,?2,?3,?4,?5);",
                            { item->getName (false), item->getOwnerID(), item->getID(), position,
                              item->GetItemAsFile (false).getFullPathName() });

    if (! stored)
        run ("ROLLBACK TO leftpanel_add;", {});
    run ("RELEASE leftpanel_add;", {});
    return stored;
}

bool DBWrapper::removeFromLeftPanel (KVMediaLibFile* item)
{
    return item != nullptr
        && run ("DELETE FROM MEDIALEFT WHERE name=?1 AND owner_id=?2 AND media_id=?3;",
                { item->getName (false), item->getOwnerID(), item->getID() });
}

bool DBWrapper::swapFilesonLeftMenu (KVMediaLibFile* first, KVMediaLibFile* second)
{
    if (first == nullptr || second == nullptr)
        return false;

    std::lock_guard<std::recursive_mutex> guard (statementLock);

    const char* positionOf = "SELECT num FROM MEDIALEFT WHERE name=?1 AND owner_id=?2 AND media_id=?3;";
    const auto firstRows = select (positionOf, { first->getName (false), first->getOwnerID(), first->getID() });
    const auto secondRows = select (positionOf, { second->getName (false), second->getOwnerID(), second->getID() });

    // Both must be on the side bar: a swap with a missing entry would leave the other one
    // without a place.
    if (firstRows.empty() || secondRows.empty())
        return false;

    const int firstPosition = integerOf (firstRows.front(), "num");
    const int secondPosition = integerOf (secondRows.front(), "num");

    if (! run ("SAVEPOINT leftpanel_swap;", {}))
        return false;

    const char* move = "UPDATE MEDIALEFT SET num=?1 WHERE name=?2 AND owner_id=?3 AND media_id=?4;";
    const bool swapped = run (move, { secondPosition, first->getName (false), first->getOwnerID(), first->getID() })
                      && run (move, { firstPosition, second->getName (false), second->getOwnerID(), second->getID() });

    if (! swapped)
        run ("ROLLBACK TO leftpanel_swap;", {});
    run ("RELEASE leftpanel_swap;", {});
    return swapped;
}
