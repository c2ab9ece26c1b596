#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;
class KVMediaLibFile;
class KVMediaLibTag;

/**
    Every SQL statement of the local database, run on one borrowed connection of the
    connection cache (DBConnector). Most callers make one for a single operation; the services
    keep one for their whole life.

    Every value that is not a constant of the statement is bound as a parameter, so names and
    paths from the server or the user never change a statement's meaning. A failing statement
    is not reported: writers change nothing, readers return what their rows give.

    The media-library service reaches its wrapper from several threads at once, so each
    operation runs under the wrapper's own lock.
*/
class DBWrapper
{
public:
    /** One result row: column name to the column's text (or undefined for NULL). */
    using Row = std::map<std::string, juce::var>;

    explicit DBWrapper (sqlite3* connection);
    ~DBWrapper();

    /** SQLite's row callback of the reading statements: appends the row to the wrapper. */
    static int select_callback (void* wrapper, int columnCount, char** values, char** columnNames);

    /** Takes the collected rows out, leaving the list empty. */
    std::vector<Row> takeRows();

    sqlite3* getConnection() const  { return connection; }

    // Media-library mirror and tags
    void setRatingToItem (KVMediaLibFile* item, int rating);
    void setItemFaved (int id, bool faved);
    void setTempoForItem (KVMediaLibFile* item);
    void addTagToMediaLib (KVMediaLibTag* tag);
    void removeTagFromMediaLib (int tagID);
    void bindTagToItem (KVMediaLibTag* tag, KVMediaLibFile* item);
    void unBindTagToItem (KVMediaLibTag* tag, KVMediaLibFile* item);
    int addTagsToMediaLib (juce::Array<KVMediaLibTag*> const& tags) const;
    void syncTags() const;
    int addMediaLibFilesToDB (juce::Array<KVMediaLibFile*> const& items) const;
    void syncLib();

private:
    /** One value of a statement's parameter list. */
    struct Value
    {
        enum class Kind { integer, text } kind;
        juce::int64 number = 0;
        std::string utf8;

        Value (int v) : kind (Kind::integer), number (v) {}
        Value (juce::int64 v) : kind (Kind::integer), number (v) {}
        Value (const juce::String& v) : kind (Kind::text), utf8 (v.toStdString()) {}
    };

    static void bind (sqlite3_stmt* statement, int index, const Value& value);

    /** Runs one statement with its parameters; false when it failed. */
    bool run (const char* sql, const std::vector<Value>& values) const;

    /** Runs a constant statement text; false when it failed. */
    bool exec (const char* sql) const;

    std::vector<Row> rows;
    sqlite3* connection = nullptr;
    mutable std::recursive_mutex statementLock;

    JUCE_DECLARE_NON_COPYABLE (DBWrapper)
};
