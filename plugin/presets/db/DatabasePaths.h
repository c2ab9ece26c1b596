#pragma once

// Where the plug-in finds the shared database files; they are opened through the shared
// connection cache (common/db/DBConnector).

#include <juce_core/juce_core.h>

namespace DatabasePaths
{
    /** The database of the main product folder: ~/Korvanthell/.misc/korvanthell.sqlite. */
    juce::String mainDatabase();

    /** The logged-in user's database: the user folder's ".misc/korvanthell.sqlite"; the main
        product folder's while the link has named no user folder (never a path relative to
        the host's working folder). */
    juce::String userDatabase();
}
