/*
 * Carries SQL statements from text to result. run() handles a single statement from preparing to
 * finalizing and copies its rows out, so nothing in the Outcome depends on the statement
 * afterwards. Repeated keeps one prepared statement for many value lists and shares the binding
 * helpers with run(). SQLite failures come back as codes or are passed over, not thrown.
 */
#include "common/db/DBStatement.h"

#include "platform/KVUtf8.h"


#include <sqlite3.h>

#include <limits>

namespace DBStatement
{
    namespace
    {
        void bind (sqlite3_stmt* statement, int index, const Value& value)
        {
            switch (value.kind)
            {
                case Value::Kind::integer:
                    // Both calls store the same kind of integer; the range only picks the call.
                    // 3000000000 is above 2147483647 and takes the 64-bit one, where the cast to
                    // int would change it.
                    if (value.number >= std::numeric_limits<int>::min() && value.number <= std::numeric_limits<int>::max())
                        sqlite3_bind_int (statement, index, (int) value.number);
                    else
                        sqlite3_bind_int64 (statement, index, (sqlite3_int64) value.number);
                    break;

                case Value::Kind::text:
                    // With -1 SQLite reads up to the first zero byte, and SQLITE_TRANSIENT makes
                    // it take its own copy, so the value need not outlive the call.
                    sqlite3_bind_text (statement, index, value.utf8.c_str(), -1, SQLITE_TRANSIENT);
                    break;

                case Value::Kind::null:
                    sqlite3_bind_null (statement, index);
                    break;
            }
        }

        void bindAll (sqlite3_stmt* statement, const std::vector<Value>& values)
        {
            // SQLite counts parameters from 1, so values[0] goes to ?1. A parameter beyond the end
            // of the list stays NULL.
            for (size_t i = 0; i < values.size(); ++i)
                bind (statement, (int) i + 1, values[i]);
        }

        Row currentRow (sqlite3_stmt* statement)
        {
            Row row;
            const int columns = sqlite3_column_count (statement);

            for (int i = 0; i < columns; ++i)
            {
                const char* name = sqlite3_column_name (statement, i);
                // A cell holds whatever bytes were stored in it; it keeps its row whatever its
                // spelling, read by its size (a cell may hold a zero byte).
                const auto* text = reinterpret_cast<const char*> (sqlite3_column_text (statement, i));
                // Asked after sqlite3_column_text, because the conversion to text settles the byte
                // count: the integer 23 becomes "23" with size 2.
                const auto size = text != nullptr ? (size_t) sqlite3_column_bytes (statement, i) : 0;
                row[name != nullptr ? name : ""] = text != nullptr ? juce::var (KVUtf8::text (text, size))
                                                                   : juce::var::undefined();
            }

            return row;
        }
    }

    juce::var cell (const Row& row, const char* column)
    {
        const auto found = row.find (column);
        return found != row.end() ? found->second : juce::var();
    }

    juce::String textOf (const Row& row, const char* column)
    {
        return cell (row, column).toString();
    }

    int integerOf (const Row& row, const char* column)
    {
        return (int) cell (row, column);
    }

    bool Outcome::ok() const
    {
        return code == SQLITE_OK;
    }

    Outcome run (sqlite3* connection, const char* sql, const std::vector<Value>& values)
    {
        Outcome outcome;

        if (connection == nullptr)
        {
            outcome.code = SQLITE_MISUSE;
            return outcome;
        }

        // Null when SQLite runs without connection mutexes. The mutex is recursive, so the SQLite
        // calls below can enter it again on this thread.
        sqlite3_mutex* connectionMutex = sqlite3_db_mutex (connection);
        if (connectionMutex != nullptr)
            sqlite3_mutex_enter (connectionMutex);

        sqlite3_stmt* statement = nullptr;
        int step = sqlite3_prepare_v2 (connection, sql, -1, &statement, nullptr);

        if (step == SQLITE_OK)
        {
            bindAll (statement, values);

            // Each SQLITE_ROW is copied before the next step, which invalidates the column
            // pointers. The loop ends with SQLITE_DONE or an error code, and that decides the
            // branch below.
            while ((step = sqlite3_step (statement)) == SQLITE_ROW)
                outcome.rows.push_back (currentRow (statement));
        }

        if (step == SQLITE_DONE)
        {
            // SQLITE_DONE is turned into SQLITE_OK so that ok() has one value to test. After a
            // statement that inserts nothing, the row id is still that of an earlier insert on the
            // connection.
            outcome.code = SQLITE_OK;
            outcome.insertedRowId = (juce::int64) sqlite3_last_insert_rowid (connection);
        }
        else
        {
            // A statement that broke off part way is a failed one: no rows rather than some.
            outcome.code = step;
            // Read before finalizing and before the mutex is left, as a later call on the
            // connection may replace the message.
            outcome.error = KVUtf8::text (sqlite3_errmsg (connection));
            outcome.rows.clear();
        }

        // Also reached when preparing failed; the statement is then null and finalizing it does
        // nothing.
        sqlite3_finalize (statement);

        if (connectionMutex != nullptr)
            sqlite3_mutex_leave (connectionMutex);

        return outcome;
    }

    Repeated::Repeated (sqlite3* connection, const char* sql)
    {
        if (connection != nullptr && sqlite3_prepare_v2 (connection, sql, -1, &statement, nullptr) != SQLITE_OK)
        {
            sqlite3_finalize (statement);
            statement = nullptr;
        }
    }

    Repeated::~Repeated()
    {
        finish();
    }

    void Repeated::run (const std::vector<Value>& values)
    {
        if (statement == nullptr)
            return;

        bindAll (statement, values);
        // The result is not passed on, so a refused row is skipped without the caller being told.
        // Clearing the bindings keeps a shorter next list from inheriting old values, and the
        // reset lets the statement run again.
        sqlite3_step (statement);
        sqlite3_clear_bindings (statement);
        sqlite3_reset (statement);
    }

    int Repeated::finish()
    {
        const int result = sqlite3_finalize (statement);
        // Makes a second finish(), such as the destructor's, harmless and turns any later run()
        // into a no-op.
        statement = nullptr;
        return result;
    }
}
