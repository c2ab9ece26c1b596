/*
 * Checks the switches and program lists that DBWrapper keeps in a logged-in user's database,
 * mostly by writing through the wrapper and reading through it again. Where a value must occupy a
 * single row, or where rows are needed that the wrapper would not write itself, the tests use SQL
 * directly. The fixture logs in first and then opens the database.
 */
#include "client/model/db/DBWrapper.h"
#include "common/db/DBConnector.h"
#include "client/model/records/KVSoftware.h"
#include "client/model/records/KVTip.h"
#include "support/client/UserDatabaseTest.h"

#include <gtest/gtest.h>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace DBWrapperSoftwaresTestFile
{

namespace
{
    struct Switches : public kvtest::UserDatabaseTest
    {
        void SetUp() override
        {
            ASSERT_TRUE (session.logIn ("jdoe"));
            ASSERT_TRUE (openDatabase());
        }

        // Derives the fields from id and name, so a mixed-up column shows: program (3, "Reaper")
        // has the pattern "*.reaper" and the path "/opt/Reaper/bin".
        static KVSoftware program (long long id, const juce::String& name)
        {
            return KVSoftware (id, name, "*." + name.toLowerCase(), "*.bak", juce::File ("/opt/" + name + "/bin"),
                               "http://i/" + juce::String (id) + ".png");
        }
    };
}

TEST_F (Switches, ANewDatabaseHasTheDefaults)
{
    EXPECT_FALSE (db->isScanProjectsEnabled());
    EXPECT_TRUE (db->isUploadMedia());
    EXPECT_FALSE (db->isFullBackUp());
    EXPECT_FALSE (db->isFullBackUpNew());
    EXPECT_TRUE (db->GetShowTipsSetting());
    EXPECT_TRUE (db->getAllSoftwares().isEmpty());
}

TEST_F (Switches, SyncReplacesTheListAndKeepsTheFirstOfADoubleId)
{
    db->syncSoftwares ({ program (9, "Old") });
    // The second sync drops program 9, and of the two entries with id 3 the first, "Reaper",
    // stays.
    db->syncSoftwares ({ program (3, "Reaper"), program (5, "Ardour"), program (3, "Twice") });

    const auto stored = db->getAllSoftwares();
    ASSERT_EQ (stored.size(), 2);
    EXPECT_EQ (stored[0].GetId(), 3);
    EXPECT_EQ (stored[0].GetName(), "Reaper");
    EXPECT_EQ (stored[0].GetPatterns(), "*.reaper");
    EXPECT_EQ (stored[0].GetIgnored(), "*.bak");
    EXPECT_EQ (stored[0].getExecutablePath(), "/opt/Reaper/bin");
    EXPECT_EQ (stored[0].getThumbnailURL(), "http://i/3.png");
    EXPECT_EQ (stored[1].GetName(), "Ardour");
}

TEST_F (Switches, NamesWithQuotesAndSqlAreStoredAsText)
{
    db->syncSoftwares ({ program (4, "It's'); DROP TABLE SOFTWARESALL; --") });
    const auto stored = db->getAllSoftwares();
    ASSERT_EQ (stored.size(), 1);
    EXPECT_EQ (stored[0].GetName(), "It's'); DROP TABLE SOFTWARESALL; --");
}

TEST_F (Switches, SettingsAndFullBackupRoundTrip)
{
    EXPECT_TRUE (db->setScanProjects (true));
    EXPECT_TRUE (db->setUploadMedia (false));
    EXPECT_TRUE (db->isScanProjectsEnabled());
    EXPECT_FALSE (db->isUploadMedia());

    EXPECT_TRUE (db->setFullBackUp (true, false));
    // Setting the same values again must still leave one row, which the count below checks.
    EXPECT_TRUE (db->setFullBackUp (true, false));
    EXPECT_EQ (rows ("SELECT enabled, enabledNew FROM FULLBACKUP").size(), 1u);
    EXPECT_TRUE (db->isFullBackUp());
    EXPECT_FALSE (db->isFullBackUpNew());
}

TEST_F (Switches, TipsSwitchIsOneRowAndTipsReadWithoutIt)
{
    // A real tip has a type; the switch for showing tips is kept in the same table as the row
    // whose type is NULL. getTips must leave that row out, so one tip is expected although the
    // table holds two rows.
    exec ("INSERT INTO TIPS VALUES (2, 1, 'browse', 'Browse', 'Find projects')");
    db->SetShowTipsSetting (false);
    db->SetShowTipsSetting (false);
    EXPECT_EQ (rows ("SELECT 1 FROM TIPS WHERE tipType IS NULL").size(), 1u);
    EXPECT_FALSE (db->GetShowTipsSetting());

    const auto tips = db->getTips();
    ASSERT_EQ (tips.size(), 1u);
    EXPECT_EQ ((int) tips[0]->getTabType(), 2);
    EXPECT_EQ (tips[0]->getOrder(), 1);

    db->SetShowTipsSetting (true);
    EXPECT_TRUE (db->GetShowTipsSetting());
}

TEST_F (Switches, FilterAndEnabledIdsSkipZeroAndBelow)
{
    EXPECT_TRUE (db->AddSoftToOSFilter (4));
    // Ids of 0 and below are answered with true but do not appear in the list read back.
    EXPECT_TRUE (db->AddSoftToOSFilter (0));
    EXPECT_TRUE (db->AddSoftToOSFilter (-2));
    // Program 0 is marked used yet skipped for its id, and 7 is skipped because it is not used,
    // which leaves 6.
    exec ("INSERT INTO SOFTWARES VALUES (0, 1, 0), (6, 1, 0), (7, 0, 0)");

    const auto filter = db->getOSFilterSoft();
    ASSERT_NE (filter, nullptr);
    EXPECT_EQ (*filter, juce::Array<int> (4));
    EXPECT_EQ (db->getEnabledSoft(), juce::Array<int> (6));

    EXPECT_TRUE (db->RemoveSoftFromOSFilter (4));
    EXPECT_FALSE (db->getOSFilterSoft()->contains (4));
}

} // namespace DBWrapperSoftwaresTestFile
