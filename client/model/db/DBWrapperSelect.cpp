// Reading statements with bound parameters: the rows come back as select_callback collects
// those of a plain statement text, so readers look columns up the same way either way.

#include "client/model/db/DBWrapper.h"

#include <sqlite3.h>

std::vector<DBWrapper::Row> DBWrapper::select (const char* sql, const std::vector<Value>& values) const
{
    std::lock_guard<std::recursive_mutex> guard (statementLock);

    std::vector<Row> result;
    sqlite3_stmt* statement = nullptr;

    if (connection == nullptr || sqlite3_prepare_v2 (connection, sql, -1, &statement, nullptr) != SQLITE_OK)
    {
        sqlite3_finalize (statement);
        return result;
    }

    for (size_t i = 0; i < values.size(); ++i)
        bind (statement, (int) i + 1, values[i]);

    int step;
    while ((step = sqlite3_step (statement)) == SQLITE_ROW)
    {
        Row row;
        const int columns = sqlite3_column_count (statement);

        // A later column of the same name replaces the earlier one.
        for (int i = 0; i < columns; ++i)
        {
            const char* name = sqlite3_column_name (statement, i);
            const auto* text = reinterpret_cast<const char*> (sqlite3_column_text (statement, i));
            row[name != nullptr ? name : ""] = text != nullptr ? juce::var (juce::String::fromUTF8 (text))
                                                               : juce::var::undefined();
        }

        result.push_back (std::move (row));
    }

    sqlite3_finalize (statement);

    // A statement that broke off part way is a failed one: no rows rather than some.
    if (step != SQLITE_DONE)
        result.clear();

    return result;
}
