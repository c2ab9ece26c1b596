/*
 * Wraps one SQLite connection for the service's request handlers. SQL goes through rows() or
 * run(), which turn a refused statement into an exception, and serve() puts a handler inside a
 * lock and a transaction and turns such exceptions into error replies. Settings live in a table of
 * the same database, so the constructor creates it before reading one. The first-start time kept
 * there is the base from which daysAgo() computes its times.
 */
#include "LocalStore.h"

#include <sqlite3.h>

#include <stdexcept>

LocalStore::LocalStore (const juce::File& file)
{
    std::string path = ":memory:";
    if (file != juce::File())
    {
        if (! file.getParentDirectory().createDirectory())
            throw std::runtime_error ("cannot make the folder " + file.getParentDirectory().getFullPathName().toStdString());
        path = file.getFullPathName().toStdString();
    }

    if (sqlite3_open_v2 (path.c_str(), &connection, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr) != SQLITE_OK)
    {
        // The message belongs to the connection, so it is copied before the close. The close has
        // to happen here, because the destructor does not run when a constructor throws.
        const std::string why = connection != nullptr ? sqlite3_errmsg (connection) : "out of memory";
        sqlite3_close (connection);
        connection = nullptr;
        throw std::runtime_error ("cannot open " + path + ": " + why);
    }

    sqlite3_busy_timeout (connection, 2000);
    run ("CREATE TABLE IF NOT EXISTS settings (key TEXT PRIMARY KEY, value TEXT)");
    // Written only when missing, so reopening an existing file keeps its original start.
    if (setting ("first_start").isEmpty())
        setSetting ("first_start", juce::String (now()));
}

LocalStore::~LocalStore()
{
    sqlite3_close (connection);
}

std::vector<LocalStore::Row> LocalStore::rows (const char* sql, const std::vector<Value>& values)
{
    auto outcome = DBStatement::run (connection, sql, values);
    if (! outcome.ok())
        throw std::runtime_error ("the store refused a statement: " + outcome.error.toStdString());
    return std::move (outcome.rows);
}

juce::int64 LocalStore::run (const char* sql, const std::vector<Value>& values)
{
    const auto outcome = DBStatement::run (connection, sql, values);
    if (! outcome.ok())
        throw std::runtime_error ("the store refused a statement: " + outcome.error.toStdString());
    return outcome.insertedRowId;
}

bool LocalStore::any (const char* sql, const std::vector<Value>& values)
{
    return ! rows (sql, values).empty();
}

juce::int64 LocalStore::number (const Row& row, const char* column)
{
    return DBStatement::textOf (row, column).getLargeIntValue();
}

juce::String LocalStore::text (const Row& row, const char* column)
{
    return DBStatement::textOf (row, column);
}

double LocalStore::real (const Row& row, const char* column)
{
    return DBStatement::textOf (row, column).getDoubleValue();
}

juce::String LocalStore::setting (const juce::String& key)
{
    const auto found = rows ("SELECT value FROM settings WHERE key = ?1", { key });
    // A missing key and an empty value look the same to callers; needsSeeding() relies on this.
    return found.empty() ? juce::String() : text (found.front(), "value");
}

void LocalStore::setSetting (const juce::String& key, const juce::String& value)
{
    run ("INSERT OR REPLACE INTO settings (key, value) VALUES (?1, ?2)", { key, value });
}

bool LocalStore::needsSeeding()
{
    return setting ("seeded").isEmpty();
}

void LocalStore::markSeeded()
{
    setSetting ("seeded", "1");
}

juce::int64 LocalStore::firstStart()
{
    return setting ("first_start").getLargeIntValue();
}

juce::int64 LocalStore::daysAgo (int days, int hour)
{
    // Whole days back from the first start's day, at the given hour of that day.
    const auto start = firstStart();
    // Cuts to midnight UTC. With a start of 1000000 the remainder is 49600 and midnight is 950400,
    // so daysAgo (1, 12) gives 950400 - 86400 + 43200 = 907200.
    const auto midnight = start - start % 86400;
    return midnight - (juce::int64) days * 86400 + (juce::int64) hour * 3600;
}

juce::int64 LocalStore::now()
{
    return juce::Time::currentTimeMillis() / 1000;
}

juce::int64 LocalStore::idIn (const FakeRequest& request, size_t index)
{
    return std::stoll (pieceIn (request, index));
}

std::string LocalStore::pieceIn (const FakeRequest& request, size_t index)
{
    return request.pathMatches.at (index);
}

FakeReply LocalStore::notFound()
{
    return FakeReply::json (R"({"success": false, "error": "Not found"})", 404);
}

FakeReply LocalStore::badRequest (const std::string& why)
{
    // JSON::toString adds the quotes and escapes the text, so a quote inside the reason cannot
    // break the reply.
    return FakeReply::json ("{\"success\": false, \"error\": " + juce::JSON::toString (juce::var (juce::String (why))).toStdString() + "}", 400);
}

void LocalStore::serve (FakeService& service, const std::string& method, const std::string& pattern,
                        std::function<FakeReply (const FakeRequest&)> handler)
{
    service.on (method, pattern, [this, handler] (const FakeRequest& request)
    {
        // Taken before BEGIN, since the connection can hold only one open transaction. The mutex
        // is recursive, so a handler may call hold() on the same thread.
        std::lock_guard<std::recursive_mutex> guard (lock);
        try
        {
            run ("BEGIN");
            // Only an exception rolls back: a handler that returns an error reply still has its
            // earlier writes committed.
            auto reply = handler (request);
            run ("COMMIT");
            return reply;
        }
        catch (const std::logic_error& e)
        {
            // A number out of range, a missing part: the request, not the store.
            DBStatement::run (connection, "ROLLBACK", {});
            return badRequest (std::string ("The request could not be read: ") + e.what());
        }
        catch (const std::exception& e)
        {
            // Goes to DBStatement directly because run() would throw out of this catch block if
            // the rollback were refused.
            DBStatement::run (connection, "ROLLBACK", {});
            return FakeReply::json ("{\"success\": false, \"error\": " + juce::JSON::toString (juce::var (juce::String (e.what()))).toStdString() + "}", 500);
        }
    });
}
