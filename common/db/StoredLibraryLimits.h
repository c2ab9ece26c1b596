#pragma once

#include "common/db/DBStatement.h"

#include <vector>

/**
    What the library stored in the local database may cost either program that reads it back
    (the desktop client's offline tree, the plug-in's catalogue). The file is the person's, but
    its rows came from the service and other people's items, and a damaged or planted file can
    hold any number of them; each read stops at these counts, keeps the first rows in a stable
    order (the order the tree was written, or by name for the catalogue) and says so in one log
    line.

    A whole library is tens of thousands of items under a handful of top folders, each item
    with a few tags; the counts leave room for several times that.
*/
namespace StoredLibraryLimits
{
    /** Items read back: rows of the stored tree, or presets of the catalogue. */
    constexpr int maxItems = 100000;

    /** Top folders of the stored tree; each is matched by name with those already shown. */
    constexpr int maxRoots = 256;

    /** Bindings of tags to items, and tags. */
    constexpr int maxTagBindings = 400000;
    constexpr int maxTags = 16384;

    /** Levels of the stored tree; the service's tree is never deeper than its reader takes. */
    constexpr int maxDepth = 128;

    /** Rows of a read asked for one more than limit: the first limit of them, and a log line
        naming what was left out when there were more. */
    std::vector<DBStatement::Row> firstRows (std::vector<DBStatement::Row> rows, int limit, const char* what);
}
