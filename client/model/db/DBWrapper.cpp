#include "client/model/db/DBWrapper.h"

#include <sqlite3.h>

#include <limits>

DBWrapper::DBWrapper (sqlite3* db) : connection (db)
{
}

DBWrapper::~DBWrapper() = default;

int DBWrapper::select_callback (void* wrapper, int columnCount, char** values, char** columnNames)
{
    auto* self = static_cast<DBWrapper*> (wrapper);
    if (self == nullptr)
        return 0;

    Row row;

    // A later column of the same name replaces the earlier one.
    for (int i = 0; i < columnCount; ++i)
        row[columnNames[i] != nullptr ? columnNames[i] : ""]
            = values[i] != nullptr ? juce::var (juce::String::fromUTF8 (values[i])) : juce::var::undefined();

    self->rows.push_back (std::move (row));
    return 0;
}

std::vector<DBWrapper::Row> DBWrapper::takeRows()
{
    std::lock_guard<std::recursive_mutex> guard (statementLock);
    std::vector<Row> taken;
    taken.swap (rows);
    return taken;
}

void DBWrapper::bind (sqlite3_stmt* statement, int index, const Value& value)
{
    if (value.kind == Value::Kind::integer)
    {
        if (value.number >= std::numeric_limits<int>::min() && value.number <= std::numeric_limits<int>::max())
            sqlite3_bind_int (statement, index, (int) value.number);
        else
            sqlite3_bind_int64 (statement, index, (sqlite3_int64) value.number);
    }
    else
    {
        sqlite3_bind_text (statement, index, value.utf8.c_str(), -1, SQLITE_TRANSIENT);
    }
}

bool DBWrapper::run (const char* sql, const std::vector<Value>& values) const
{
    std::lock_guard<std::recursive_mutex> guard (statementLock);

    sqlite3_stmt* statement = nullptr;
    if (connection == nullptr || sqlite3_prepare_v2 (connection, sql, -1, &statement, nullptr) != SQLITE_OK)
    {
        sqlite3_finalize (statement);
        return false;
    }

    for (size_t i = 0; i < values.size(); ++i)
        bind (statement, (int) i + 1, values[i]);

    int result;
    while ((result = sqlite3_step (statement)) == SQLITE_ROW) {}

    sqlite3_finalize (statement);
    return result == SQLITE_DONE;
}

bool DBWrapper::exec (const char* sql) const
{
    std::lock_guard<std::recursive_mutex> guard (statementLock);

    if (connection == nullptr)
        return false;

    char* error = nullptr;
    const int result = sqlite3_exec (connection, sql, nullptr, nullptr, &error);
    sqlite3_free (error);
    return result == SQLITE_OK;
}
