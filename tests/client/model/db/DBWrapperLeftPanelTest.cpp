#include "client/library/KVMediaLibFile.h"
#include "client/model/db/DBWrapper.h"
#include "support/client/UserDatabaseTest.h"

#include <gtest/gtest.h>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace DBWrapperLeftPanelTestFile
{

namespace
{
    // The side bar's favourite folders in a logged-in user's database file.
    struct SideBar : public kvtest::UserDatabaseTest
    {
        void SetUp() override
        {
            ASSERT_TRUE (session.logIn ("jdoe", 1));
            ASSERT_TRUE (openDatabase());
        }

        KVMediaLibFile* folder (int id, const juce::String& name)
        {
            auto object = juce::JSON::parse ("{\"type\":\"folder\",\"owner\":1,\"id\":" + juce::String (id) + "}");
            object.getDynamicObject()->setProperty ("name", name);
            nodes.push_back (std::make_unique<KVMediaLibFile> (object, nullptr, nullptr));
            return nodes.back().get();
        }

        /** The entries' names and positions, in side-bar order. */
        std::vector<std::pair<std::string, int>> entries()
        {
            std::vector<std::pair<std::string, int>> out;
            for (auto& row : db->getLeftPanelIDs())
                out.emplace_back (row["name"].toString().toStdString(), row["num"].toString().getIntValue());
            return out;
        }

        using Entries = std::vector<std::pair<std::string, int>>;

    };
}

TEST_F (SideBar, AppendingAndInsertingKeepTheOrder)
{
    auto* drums = folder (1, "Drums");
    auto* keys = folder (2, "Keys");
    auto* rock = folder (3, "Rock 'n' Roll");
    auto* pads = folder (4, "Pads");

    EXPECT_TRUE (db->addtoLeftPanel (drums, -1));
    EXPECT_TRUE (db->addtoLeftPanel (keys, -1));
    EXPECT_TRUE (db->addtoLeftPanel (rock, -1));
    EXPECT_EQ (entries(), (Entries { { "Drums", 1 }, { "Keys", 2 }, { "Rock 'n' Roll", 3 } }));

    EXPECT_TRUE (db->addtoLeftPanel (pads, 2));
    EXPECT_EQ (entries(), (Entries { { "Drums", 1 }, { "Pads", 2 }, { "Keys", 3 }, { "Rock 'n' Roll", 4 } }));

    auto rows = db->getLeftPanelIDs();
    EXPECT_EQ (rows[3]["path"].toString(), rock->getPath());
    EXPECT_EQ (rows[3]["media_id"].toString(), "3");
    EXPECT_EQ (rows[3]["owner_id"].toString(), "1");

    // An entry that is there already is refused, and a refused insert moves nothing: the
    // shift and the insert stand or fall together.
    EXPECT_FALSE (db->addtoLeftPanel (rock, -1));
    EXPECT_EQ (entries(), (Entries { { "Drums", 1 }, { "Pads", 2 }, { "Keys", 3 }, { "Rock 'n' Roll", 4 } }));
    EXPECT_FALSE (db->addtoLeftPanel (rock, 3));
    EXPECT_EQ (entries(), (Entries { { "Drums", 1 }, { "Pads", 2 }, { "Keys", 3 }, { "Rock 'n' Roll", 4 } }));
}

TEST_F (SideBar, RemovingLeavesAGapAndSwappingExchangesPlaces)
{
    auto* drums = folder (1, "Drums");
    auto* rock = folder (3, "Rock 'n' Roll");
    auto* keys = folder (2, "Keys");
    auto* absent = folder (9, "Absent");

    db->addtoLeftPanel (drums, -1);
    db->addtoLeftPanel (rock, -1);
    db->addtoLeftPanel (keys, -1);

    EXPECT_TRUE (db->swapFilesonLeftMenu (rock, keys));
    EXPECT_EQ (entries(), (Entries { { "Drums", 1 }, { "Keys", 2 }, { "Rock 'n' Roll", 3 } }));

    // A swap with an item that has no entry changes nothing.
    EXPECT_FALSE (db->swapFilesonLeftMenu (rock, absent));
    EXPECT_FALSE (db->swapFilesonLeftMenu (absent, drums));
    EXPECT_EQ (entries(), (Entries { { "Drums", 1 }, { "Keys", 2 }, { "Rock 'n' Roll", 3 } }));

    EXPECT_TRUE (db->removeFromLeftPanel (keys));
    EXPECT_EQ (entries(), (Entries { { "Drums", 1 }, { "Rock 'n' Roll", 3 } }));
    db->removeFromLeftPanel (rock);
    EXPECT_EQ (entries(), (Entries { { "Drums", 1 } }));

    // The next append follows the highest place.
    db->addtoLeftPanel (keys, -1);
    EXPECT_EQ (entries(), (Entries { { "Drums", 1 }, { "Keys", 2 } }));
}

} // namespace DBWrapperLeftPanelTestFile
