/*
 * Runs each statement under the lock shared by the wrappers of one connection; run() keeps the
 * success flag and select() the rows.
 */
#include "client/model/db/DBWrapper.h"

#include "common/db/DBConnector.h"

DBWrapper::DBWrapper (sqlite3* db) : connection (db), statementLock (DBConnector::lockOf (db))
{
}

DBWrapper::~DBWrapper() = default;

DBStatement::Outcome DBWrapper::statement (const char* sql, const std::vector<Value>& values) const
{
    // Recursive, so a thread already holding it can run further statements.
    std::lock_guard<std::recursive_mutex> guard (statementLock);
    return DBStatement::run (connection, sql, values);
}

bool DBWrapper::run (const char* sql, const std::vector<Value>& values) const
{
    return statement (sql, values).ok();
}

std::vector<DBWrapper::Row> DBWrapper::select (const char* sql, const std::vector<Value>& values) const
{
    return statement (sql, values).rows;
}
