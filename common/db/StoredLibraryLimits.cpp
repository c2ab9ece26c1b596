/*
 * Caps a fetched row list: 257 rows with a limit of 256 lose the last one and leave a log line,
 * 256 pass unchanged.
 */
#include "common/db/StoredLibraryLimits.h"

std::vector<DBStatement::Row> StoredLibraryLimits::firstRows (std::vector<DBStatement::Row> rows, int limit, const char* what)
{
    if ((int) rows.size() > limit)
    {
        rows.resize ((size_t) limit);
        juce::Logger::writeToLog ("The stored library holds more than " + juce::String (limit) + " " + what
                                  + "; only the first " + juce::String (limit) + " are read.");
    }

    return rows;
}
