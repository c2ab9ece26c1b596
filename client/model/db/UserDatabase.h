#pragma once

// The logged-in user's database: "korvanthell.sqlite" in the user's misc folder, opened through
// the shared connection cache (common/db/DBConnector).

struct sqlite3;

/** The open connection to the user's database; null before anybody has logged in (no user
    folder, so no database to open), once the client shuts down, or when the file cannot be
    used. The connection belongs to the cache. */
sqlite3* userDatabaseConnection();
