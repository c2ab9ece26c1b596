/*
 * Checks the thin layer that runs SQL on an open SQLite connection: how cells become text and
 * numbers, how parameters are bound, what a failure reports, and how a prepared insert is
 * repeated. Each test works on a fresh database file with one table T, whose unique name column
 * supplies the constraint failures. Single statements go through run(), whose outcome carries
 * rows, code, error text and inserted row id. Repeated prepares once, takes many run() calls and
 * is closed by finish().
 */
#include "common/db/DBStatement.h"
#include "support/KVTestUtils.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace DBStatementTestFile
{

namespace
{
    // A database file of the test's own, opened the way the connector opens the user's one.
    struct Statements : public ::testing::Test
    {
        void SetUp() override
        {
            const auto file = folder / "statements.sqlite";
            ASSERT_EQ (sqlite3_open_v2 (file.getFullPathName().toRawUTF8(), &connection,
                                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr), SQLITE_OK);
            // As an INTEGER PRIMARY KEY, id is SQLite's own row id, so inserting null lets SQLite
            // choose it. UNIQUE on name is what makes a second "a" fail.
            ASSERT_TRUE (DBStatement::run (connection, "CREATE TABLE T (id INTEGER PRIMARY KEY, name TEXT UNIQUE)", {}).ok());
        }

        // GoogleTest calls this even when SetUp failed. The handle is then possibly still null,
        // which sqlite3_close_v2 accepts as a no-op.
        void TearDown() override { sqlite3_close_v2 (connection); }

        std::vector<std::string> names()
        {
            std::vector<std::string> found;
            // The loop binds to the rows member of a temporary outcome, which keeps that outcome
            // alive until the loop ends.
            for (const auto& row : DBStatement::run (connection, "SELECT name FROM T ORDER BY id", {}).rows)
                found.push_back (DBStatement::textOf (row, "name").toStdString());
            return found;
        }

        kvtest::TempFolder folder;
        sqlite3* connection = nullptr;
    };
}

TEST_F (Statements, RowsMapNullToUndefinedAndKeepTheLaterOfTwoSameNamedColumns)
{
    // Five columns give four cells, since the two named "twice" share one.
    const auto outcome = DBStatement::run (connection,
        "SELECT NULL AS gone, 'first' AS twice, 'second' AS twice, 'x''y' AS quoted, '12abc' AS number", {});

    ASSERT_TRUE (outcome.ok());
    ASSERT_EQ (outcome.rows.size(), 1u);
    const auto& row = outcome.rows[0];
    EXPECT_EQ (row.size(), 4u);

    // A null cell and an absent column stay distinguishable: null is undefined and reads as the
    // text "undefined", an absent column is void and reads as empty text. As integers both give 0.
    EXPECT_TRUE (DBStatement::cell (row, "gone").isUndefined());
    EXPECT_EQ (DBStatement::textOf (row, "gone"), "undefined");
    EXPECT_EQ (DBStatement::integerOf (row, "gone"), 0);
    EXPECT_EQ (DBStatement::textOf (row, "twice"), "second");
    EXPECT_EQ (DBStatement::textOf (row, "quoted"), "x'y");
    // Leading digits are taken and the rest is ignored, so '12abc' gives 12.
    EXPECT_EQ (DBStatement::integerOf (row, "number"), 12);

    // A column the row does not have.
    EXPECT_TRUE (DBStatement::cell (row, "missing").isVoid());
    EXPECT_EQ (DBStatement::textOf (row, "missing"), "");
    EXPECT_EQ (DBStatement::integerOf (row, "missing"), 0);
}

// A cell holds whatever bytes another program stored there (a Latin-1 file name, a zero byte):
// each keeps its row, read as valid text with U+FFFD for each byte that fits no character.
TEST_F (Statements, CellsThatAreNotUtf8KeepTheirRowsWithReplacementCharacters)
{
    const auto replacement = juce::String::charToString ((juce::juce_wchar) 0xfffd);
    struct Case { const char* what; const char* stored; juce::String expected; };
    // The hex shows the rule byte by byte. E9 announces a three-byte character, but the 74 after
    // it cannot continue one, so only E9 is replaced and the "t" stays. C0 A2 is a quote spelled
    // in two bytes, which UTF-8 forbids, so both bytes are replaced; so are E2 99, whose third
    // byte is missing. A zero byte is dropped without a replacement, and the text after it is
    // kept.
    const std::vector<Case> cases {
        { "a Latin-1 take", "c06c62756d206465206c27e974e9202d2074616b65206f6e652e776176",
          replacement + "lbum de l'" + replacement + "t" + replacement + " - take one.wav" },
        { "an overlong quote", "61c0a262", "a" + replacement + replacement + "b" },
        { "a zero inside", "6b69636b00736e617265", "kicksnare" },
        { "a character cut short at the end", "6b69636be299", "kick" + replacement + replacement },
        { "valid text", "4772c3bcc39f65", juce::CharPointer_UTF8 ("Gr\xc3\xbc\xc3\x9f" "e") },
    };

    for (const auto& c : cases)
    {
        // Casting a blob literal to TEXT stores the bytes unchecked, which a bound juce::String
        // could not do for invalid UTF-8.
        const auto insert = "INSERT INTO T (name) VALUES (CAST (x'" + std::string (c.stored) + "' AS TEXT))";
        ASSERT_TRUE (DBStatement::run (connection, insert.c_str(), {}).ok()) << c.what;
    }

    const auto outcome = DBStatement::run (connection, "SELECT name FROM T ORDER BY id", {});
    ASSERT_TRUE (outcome.ok());
    ASSERT_EQ (outcome.rows.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i)
    {
        const auto text = DBStatement::textOf (outcome.rows[i], "name");
        EXPECT_EQ (text, cases[i].expected) << cases[i].what;
        EXPECT_TRUE (juce::CharPointer_UTF8::isValidString (text.toRawUTF8(), (int) text.getNumBytesAsUTF8())) << cases[i].what;
    }
}

TEST_F (Statements, ParametersAreBoundWithTheirKind)
{
    struct Case { DBStatement::Value value; const char* text; const char* type; };
    // The integers cover both ends: the smallest int, a value beyond 32 bits (1 << 40 is
    // 1099511627776) and the smallest 64-bit integer. The minimums are written as a subtraction
    // because their positive counterpart does not fit the type. An empty string must arrive as
    // empty text and not as null.
    const std::vector<Case> cases {
        { 7, "7", "integer" },
        { -2147483647 - 1, "-2147483648", "integer" },
        { (juce::int64) 1 << 40, "1099511627776", "integer" },
        { (juce::int64) -9223372036854775807LL - 1, "-9223372036854775808", "integer" },
        { juce::String ("Rock 'n' Roll"), "Rock 'n' Roll", "text" },
        { juce::String ("'; DROP TABLE T; --"), "'; DROP TABLE T; --", "text" },
        { juce::String::fromUTF8 ("Gr\xc3\xbc\xc3\x9f" "e"), "Gr\xc3\xbc\xc3\x9f" "e", "text" },
        { juce::String(), "", "text" },
        { nullptr, "undefined", "null" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        // Both uses of ?1 read the same bound value, and typeof() tells which kind SQLite
        // received, which the text alone would not show for 7.
        const auto outcome = DBStatement::run (connection, "SELECT ?1 AS value, typeof(?1) AS type", { c.value });
        ASSERT_TRUE (outcome.ok());
        ASSERT_EQ (outcome.rows.size(), 1u);
        EXPECT_EQ (DBStatement::textOf (outcome.rows[0], "value"), juce::String::fromUTF8 (c.text));
        EXPECT_EQ (DBStatement::textOf (outcome.rows[0], "type"), c.type);
    }

    EXPECT_EQ (names(), std::vector<std::string> {});
}

TEST_F (Statements, AFailedStatementGivesItsCodeAndErrorTextAndNoRows)
{
    struct Case { const char* sql; int code; const char* error; };
    // The smallest 64-bit integer has no positive counterpart, so abs() of it overflows in the
    // last case.
    const std::vector<Case> cases {
        { "SELECT * FROM MISSING", SQLITE_ERROR, "no such table: MISSING" },
        { "SELEKT 1", SQLITE_ERROR, "syntax error" },
        // The first row comes back before the second one fails: a broken-off read gives none.
        { "SELECT 1 AS n UNION ALL SELECT abs(-9223372036854775807 - 1)", SQLITE_ERROR, "integer overflow" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.sql);
        const auto outcome = DBStatement::run (connection, c.sql, {});
        EXPECT_FALSE (outcome.ok());
        // SQLite may report an extended code; its low byte is the primary one.
        EXPECT_EQ (outcome.code & 0xff, c.code);
        EXPECT_TRUE (outcome.error.contains (c.error)) << outcome.error;
        EXPECT_TRUE (outcome.rows.empty());
    }

    // Without a connection there is nothing to ask for an error text, so only the code tells of
    // the failure.
    const auto none = DBStatement::run (nullptr, "SELECT 1", {});
    EXPECT_EQ (none.code, SQLITE_MISUSE);
    EXPECT_TRUE (none.rows.empty());
    EXPECT_TRUE (none.error.isEmpty());
}

TEST_F (Statements, AnInsertReportsItsRowIdOrTheConstraintItBroke)
{
    const auto first = DBStatement::run (connection, "INSERT INTO T VALUES (?1, ?2)", { nullptr, juce::String ("a") });
    const auto second = DBStatement::run (connection, "INSERT INTO T VALUES (?1, ?2)", { 41, juce::String ("b") });
    // SQLite picks one more than the largest id present, so 42 follows the explicit 41.
    const auto third = DBStatement::run (connection, "INSERT INTO T VALUES (?1, ?2)", { nullptr, juce::String ("c") });

    EXPECT_EQ (first.insertedRowId, 1);
    EXPECT_EQ (second.insertedRowId, 41);
    EXPECT_EQ (third.insertedRowId, 42);

    const auto twice = DBStatement::run (connection, "INSERT INTO T VALUES (?1, ?2)", { nullptr, juce::String ("a") });
    EXPECT_FALSE (twice.ok());
    // A broken UNIQUE constraint has the extended code 2067, whose low byte 19 is
    // SQLITE_CONSTRAINT.
    EXPECT_EQ (twice.code & 0xff, SQLITE_CONSTRAINT);
    EXPECT_EQ (twice.error, "UNIQUE constraint failed: T.name");
    EXPECT_EQ (names(), (std::vector<std::string> { "a", "b", "c" }));
}

TEST_F (Statements, ARepeatedStatementGoesOnAfterARowTheTableRefuses)
{
    {
        DBStatement::Repeated insert (connection, "INSERT INTO T (name) VALUES (?1)");
        ASSERT_TRUE (insert.isReady());

        for (auto* name : { "a", "b", "a", "c" })
            insert.run ({ juce::String (name) });

        // The refused second "a" does not show in this result, so a caller who needs to know which
        // rows went in has to read the table. Afterwards the statement is used up and no longer
        // ready.
        EXPECT_EQ (insert.finish(), SQLITE_OK);
        EXPECT_FALSE (insert.isReady());
    }

    EXPECT_EQ (names(), (std::vector<std::string> { "a", "b", "c" }));

    // A statement that cannot be prepared, or no connection, runs nothing and finishes well.
    for (auto* connectionOrNone : { connection, (sqlite3*) nullptr })
    {
        DBStatement::Repeated broken (connectionOrNone, "INSERT INTO MISSING VALUES (?1)");
        EXPECT_FALSE (broken.isReady());
        // Must be harmless on a statement that is not ready, so callers may loop over their rows
        // without asking isReady() first.
        broken.run ({ 1 });
        EXPECT_EQ (broken.finish(), SQLITE_OK);
    }

    EXPECT_EQ (names(), (std::vector<std::string> { "a", "b", "c" }));
}

} // namespace DBStatementTestFile
