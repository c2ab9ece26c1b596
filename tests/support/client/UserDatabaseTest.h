#pragma once

// A test fixture around the database of a logged-in user: the session, the connector's cached
// connection, a wrapper on it, raw reads and writes through the same connection, and library
// nodes built from JSON that live as long as the test.

#include "client/library/KVMediaLibFile.h"
#include "client/model/db/DBWrapper.h"
#include "support/client/ClientSession.h"
#include "support/client/RawDb.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>
#include <vector>

namespace kvtest
{
    struct UserDatabaseTest : public ::testing::Test
    {
        using Rows = RawDb::Rows;

        /** Opens the logged-in user's database and a wrapper on it; false when there is none. */
        bool openDatabase()
        {
            connection = session.userDatabase();
            if (connection == nullptr)
                return false;
            db = std::make_unique<DBWrapper> (connection);
            return true;
        }

        Rows rows (const std::string& sql) { return RawDb (connection).rows (sql); }

        void exec (const std::string& sql) { ASSERT_EQ (RawDb (connection).exec (sql), SQLITE_OK) << sql; }

        KVMediaLibFile* node (const std::string& json, KVMediaLibFile* parent = nullptr)
        {
            auto object = juce::JSON::parse (juce::String::fromUTF8 (json.c_str()));
            nodes.push_back (std::make_unique<KVMediaLibFile> (object, parent, nullptr));
            return nodes.back().get();
        }

        ~UserDatabaseTest() override
        {
            // Like the library service, the fixture frees the subtrees its nodes built.
            std::vector<KVMediaLibFile*> waiting;
            for (auto& owned : nodes)
                waiting.insert (waiting.end(), owned->getItemContent().begin(), owned->getItemContent().end());

            while (! waiting.empty())
            {
                std::unique_ptr<KVMediaLibFile> child (waiting.back());
                waiting.pop_back();
                waiting.insert (waiting.end(), child->getItemContent().begin(), child->getItemContent().end());
            }
        }

        ClientSession session;
        sqlite3* connection = nullptr;
        std::unique_ptr<DBWrapper> db;
        std::vector<std::unique_ptr<KVMediaLibFile>> nodes;
    };
}
