#pragma once

#include <juce_core/juce_core.h>
#include <sqlite3.h>

#include <string>
#include <vector>

namespace kvtest
{
    /** A plain SQLite connection of the test's own, for writing and reading rows behind the
        code under test. Opened on a file it belongs to the test and is closed with it; made on a
        connection that is already open (e.g. the connector's cached one) it only borrows it. */
    class RawDb
    {
    public:
        using Rows = std::vector<std::vector<std::string>>;

        explicit RawDb (const juce::File& file) : owned (true) { sqlite3_open (file.getFullPathName().toRawUTF8(), &db); }
        explicit RawDb (sqlite3* connection) : db (connection) {}
        ~RawDb()
        {
            if (owned)
                sqlite3_close (db);
        }

        RawDb (const RawDb&) = delete;
        RawDb& operator= (const RawDb&) = delete;

        int exec (const std::string& sql) { return sqlite3_exec (db, sql.c_str(), nullptr, nullptr, nullptr); }

        /** Every row of the query as text; a NULL column reads "NULL". */
        Rows rows (const std::string& sql)
        {
            Rows out;
            sqlite3_stmt* st = nullptr;
            if (sqlite3_prepare_v2 (db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK)
                while (sqlite3_step (st) == SQLITE_ROW)
                {
                    std::vector<std::string> row;
                    for (int i = 0; i < sqlite3_column_count (st); ++i)
                    {
                        auto* text = sqlite3_column_text (st, i);
                        row.push_back (text != nullptr ? (const char*) text : "NULL");
                    }
                    out.push_back (row);
                }
            sqlite3_finalize (st);
            return out;
        }

        bool hasTable (const std::string& name) { return ! rows ("SELECT name FROM sqlite_master WHERE type='table' AND name='" + name + "'").empty(); }
        long count (const std::string& table) { auto r = rows ("SELECT count(*) FROM " + table); return r.empty() ? -1 : std::stol (r[0][0]); }

    private:
        sqlite3* db = nullptr;
        bool owned = false;
    };
}
