#pragma once

// What the local service keeps: one SQLite database (a file, or memory for tests) holding
// everything a person makes through the service's paths, and the demo content it was seeded
// with on its first start. The tables of each concern are created by that concern's class.
//
// Every path of the service answers through serve(): one request at a time holds the store,
// and a request the store cannot read (a number out of range, a body that is no JSON where
// one is needed) gets a clear error reply instead of ending the service.

#include "support/client/FakeService.h"

#include "common/db/DBStatement.h"

#include <juce_core/juce_core.h>

#include <mutex>
#include <string>
#include <vector>

struct sqlite3;

class LocalStore
{
public:
    /** Opens (creating when missing, with its folders) the database file; an empty path keeps
        it in memory. Throws std::runtime_error when the file cannot be opened. */
    explicit LocalStore (const juce::File& file);
    ~LocalStore();

    using Row = DBStatement::Row;
    using Value = DBStatement::Value;

    /** Runs one statement; throws std::runtime_error when SQLite refuses it. */
    std::vector<Row> rows (const char* sql, const std::vector<Value>& values = {});
    /** Runs one statement that changes rows; returns the row id an INSERT wrote. */
    juce::int64 run (const char* sql, const std::vector<Value>& values = {});
    /** Whether the statement returns at least one row. */
    bool any (const char* sql, const std::vector<Value>& values = {});

    static juce::int64 number (const Row& row, const char* column);
    static juce::String text (const Row& row, const char* column);
    static double real (const Row& row, const char* column);

    /** A value of the store's own settings, and setting one. */
    juce::String setting (const juce::String& key);
    void setSetting (const juce::String& key, const juce::String& value);

    /** True until the demo content was written once. */
    bool needsSeeding();
    void markSeeded();

    /** Seconds since 1970 of the store's first start: the demo's time line is drawn from it,
        so the demo's "yesterday" stays the day before that start. */
    juce::int64 firstStart();
    juce::int64 daysAgo (int days, int hour = 12);
    static juce::int64 now();

    /** The account the service's paths act for: the local service has one person. */
    static constexpr juce::int64 personId = 1;

    /** Answers the method and path pattern with the handler, holding the store, inside one
        transaction that is rolled back when the handler fails. */
    void serve (FakeService& service, const std::string& method, const std::string& pattern,
                std::function<FakeReply (const FakeRequest&)> handler);

    /** The index-th piece of a request's path (a capture group of its path pattern) as the id
        it names; a piece that is no number the store can hold throws std::logic_error, which
        serve() answers with 400. */
    static juce::int64 idIn (const FakeRequest& request, size_t index = 0);
    /** The same piece as the text it is (a storage name, a rating). */
    static std::string pieceIn (const FakeRequest& request, size_t index = 0);

    /** The service's not-found reply for a project, branch or revision it does not have. */
    static FakeReply notFound();
    /** The reply to a request the service cannot read. */
    static FakeReply badRequest (const std::string& why);

    /** Holds the store across several statements (seeding, the tests' look into it). */
    std::unique_lock<std::recursive_mutex> hold() { return std::unique_lock<std::recursive_mutex> (lock); }

private:
    sqlite3* connection = nullptr;
    std::recursive_mutex lock;

    JUCE_DECLARE_NON_COPYABLE (LocalStore)
};
