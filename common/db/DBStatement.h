#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <map>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

/**
    Running one SQL statement of the local database and reading its rows: the one place that
    prepares, binds, steps and collects, for the statement groups of DBWrapper and for the
    connector's schema checks.

    Every value that is not a constant of the statement text is bound as a parameter.
*/
namespace DBStatement
{
    /** One result row: column name to the column's text, undefined for NULL. A later column
        of the same name replaces the earlier one. */
    using Row = std::map<std::string, juce::var>;

    /** A column's value; void when the row has no such column. */
    juce::var cell (const Row& row, const char* column);

    /** A column's value as text; empty when the row has no such column. */
    juce::String textOf (const Row& row, const char* column);

    /** A column's value as a whole number; 0 when the row has no such column, for NULL and
        for text that is not a number. */
    int integerOf (const Row& row, const char* column);

    /** One value of a statement's parameter list. */
    struct Value
    {
        enum class Kind { integer, text, null } kind;
        juce::int64 number = 0;
        std::string utf8;

        Value (int v) : kind (Kind::integer), number (v) {}
        Value (juce::int64 v) : kind (Kind::integer), number (v) {}
        Value (const juce::String& v) : kind (Kind::text), utf8 (v.toStdString()) {}
        Value (std::nullptr_t) : kind (Kind::null) {}
    };

    /** What one run of a statement gave back. */
    struct Outcome
    {
        /** SQLITE_OK when the statement ran to its end, else SQLite's code of the failure
            (SQLITE_MISUSE when there is no connection). */
        int code = 0;

        /** The rows it returned; none when it failed, even part way. */
        std::vector<Row> rows;

        /** SQLite's error text of this very statement when it failed. */
        juce::String error;

        /** The row id of the row an INSERT wrote, read before any other statement could run
            on the connection. */
        juce::int64 insertedRowId = 0;

        bool ok() const;
    };

    /** Runs the first statement of the text with its parameters (?1, ?2, ... in list order).

        Other users share the connection from other threads; the statement holds the
        connection's own mutex from start to end, so its error text and the row id it wrote
        are its own. */
    Outcome run (sqlite3* connection, const char* sql, const std::vector<Value>& values);

    /**
        One statement prepared once and run for many parameter lists: the rows of a bulk
        insert inside one transaction. A run that fails (a row the table refuses) leaves the
        statement ready for the next list.
    */
    class Repeated
    {
    public:
        /** Prepares the statement; not ready when there is no connection or it cannot be
            prepared. */
        Repeated (sqlite3* connection, const char* sql);
        ~Repeated();

        bool isReady() const  { return statement != nullptr; }

        /** Binds the values in order, runs the statement once and resets it. */
        void run (const std::vector<Value>& values);

        /** Releases the statement; SQLite's result of finalizing it (SQLITE_OK when it was
            never prepared). */
        int finish();

    private:
        sqlite3_stmt* statement = nullptr;

        JUCE_DECLARE_NON_COPYABLE (Repeated)
    };
}
