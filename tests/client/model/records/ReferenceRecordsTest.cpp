/*
 * Checks the small reference records, such as skills, styles, countries and software, against
 * complete, sparse and badly shaped JSON. Most tests parse a literal, build one record and compare
 * its fields, with shared wrong-shape replies to prove that the defaults hold. The software tests
 * also use the global software map, which a fixture empties around each test, to look records up
 * by id and by file pattern. The tip record is built from plain values and has no JSON step.
 */
#include "client/model/records/KVCountry.h"
#include "client/model/records/KVPortfolio.h"
#include "client/model/records/KVSkill.h"
#include "client/model/records/KVSoftware.h"
#include "client/model/records/KVStyle.h"
#include "client/model/records/KVTip.h"

#include <gtest/gtest.h>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace ReferenceRecordsTestFile
{

namespace
{
    // Text that is not valid JSON comes back as a void value and not as an exception, so the
    // records see it as a reply without keys.
    juce::var parse (const char* json) { return juce::JSON::parse (json); }

    // Replies of the wrong shape: every record reads them with its defaults.
    const std::vector<const char*> wrongShapes { "[1,2]", "42", "\"text\"", "null", "not json at all" };

    // The software map is global and outlives a single test. It is emptied before each test so
    // that earlier entries can't match, and afterwards so that none are left for others.
    struct SoftwareMap : public ::testing::Test
    {
        void SetUp() override    { global_softwares.clear(); }
        void TearDown() override { global_softwares.clear(); }
    };
}

TEST (SkillRecord, ReadsEveryKeyWithItsDefault)
{
    // Rows are filled by position. The last field is only the number of direct children; the tree
    // itself has its own test below.
    struct Case { const char* json; juce::int64 id; int level; const char* title; const char* description; const char* thumb; int count; size_t children; };
    // A "skill_id" that reads as a nonzero number wins over "id", so 5 beats 12. With 0 or "x" it
    // counts as absent and "id" is used. A missing text is a space, a null one is empty, and the
    // number 17 as a title becomes "17". Children are read only from an array; an object, a string
    // or null gives none.
    const std::vector<Case> cases {
        { R"({"skill_id":5,"id":12,"skill_level":3,"title":"Mixing","description":"d","thumbnail":"http://t","count":"7"})", 5, 3, "Mixing", "d", "http://t", 7, 0 },
        { R"({"id":12})", 12, 0, " ", " ", " ", 0, 0 },
        { R"({"skill_id":0,"id":"12"})", 12, 0, " ", " ", " ", 0, 0 },
        { R"({"skill_id":"x","id":9})", 9, 0, " ", " ", " ", 0, 0 },
        { R"({"id":null,"title":null,"description":null,"children":null})", 0, 0, "", "", " ", 0, 0 },
        { R"({"id":3,"children":{"a":1}})", 3, 0, " ", " ", " ", 0, 0 },
        { R"({"id":3,"children":"none","title":17})", 3, 0, "17", " ", " ", 0, 0 },
        { R"({"id":1,"children":[{"id":2},{"id":3}]})", 1, 0, " ", " ", " ", 0, 2 },
    };

    for (const auto& c : cases)
    {
        const KVSkill skill (parse (c.json));
        EXPECT_EQ (skill.GetId(), c.id) << c.json;
        EXPECT_EQ (skill.level, c.level) << c.json;
        EXPECT_EQ (skill.GetTitle(), c.title) << c.json;
        EXPECT_EQ (skill.description, c.description) << c.json;
        EXPECT_EQ (skill.thumbnail, c.thumb) << c.json;
        EXPECT_EQ (skill.count, c.count) << c.json;
        EXPECT_EQ (skill.GetChildren().size(), c.children) << c.json;
    }

    // None of these replies has keys to read, so the id is 0 and the title is the same space that
    // a missing key gives.
    for (auto* json : wrongShapes)
    {
        const KVSkill skill (parse (json));
        EXPECT_EQ (skill.GetId(), 0) << json;
        EXPECT_EQ (skill.GetTitle(), " ") << json;
        EXPECT_TRUE (skill.GetChildren().empty()) << json;
    }

    // A record made without a reply has an empty title, not the space that reading a reply without
    // a title leaves.
    const KVSkill empty;
    EXPECT_EQ (empty.GetId(), 0);
    EXPECT_EQ (empty.GetTitle(), "");
}

TEST (SkillRecord, ReadsTheWholeTreeAndCopiesItDeeply)
{
    // Three levels are used because two would not show that children read their own children in
    // turn.
    const KVSkill tree (parse (R"({"id":1,"title":"Production","children":[
        {"id":2,"title":"Mixing","children":[{"id":4,"title":"Vocals"}]},
        {"id":3,"title":"Mastering"}]})"));

    ASSERT_EQ (tree.GetChildren().size(), 2u);
    ASSERT_EQ (tree.GetChildren()[0].GetChildren().size(), 1u);
    EXPECT_EQ (tree.GetChildren()[0].GetChildren()[0].GetTitle(), "Vocals");
    EXPECT_TRUE (tree.GetChildren()[1].GetChildren().empty());

    // The change is made two levels down: a copy that shared its grandchildren with the source
    // would alter the source as well.
    KVSkill copy (tree);
    copy.GetChildren()[0].GetChildren()[0].title = "changed";
    EXPECT_EQ (tree.GetChildren()[0].GetChildren()[0].GetTitle(), "Vocals");
}

TEST (StyleCountryPortfolio, ReadEveryKeyWithItsDefault)
{
    {
        const KVStyle full (parse (R"({"id":"8","name":"Dub \u00e9t\u00e9"})"));
        EXPECT_EQ (full.GetId(), 8);
        EXPECT_EQ (full.GetName(), "Dub \xc3\xa9t\xc3\xa9");

        const KVStyle bare (parse ("{}"));
        EXPECT_EQ (bare.GetId(), 0);
        EXPECT_EQ (bare.GetName(), " ");
    }
    {
        // "name" and "nicename" are kept apart, and "numcode" is read as a number although the
        // reply sends a string.
        const KVCountry full (parse (R"({"id":276,"iso":"DE","iso3":"DEU","name":"GERMANY","nicename":"Germany","numcode":"276","phonecode":49})"));
        EXPECT_EQ (full.id, 276);
        EXPECT_EQ (full.iso, "DE");
        EXPECT_EQ (full.iso3, "DEU");
        EXPECT_EQ (full.name, "GERMANY");
        EXPECT_EQ (full.nicename, "Germany");
        EXPECT_EQ (full.numcode, 276);
        EXPECT_EQ (full.phonecode, 49);

        // One reply shows both cases side by side: the null "iso" is empty, while the missing
        // "iso3" is a space.
        const KVCountry bare (parse (R"({"iso":null})"));
        EXPECT_EQ (bare.id, 0);
        EXPECT_EQ (bare.iso, "");
        EXPECT_EQ (bare.iso3, " ");
        EXPECT_EQ (bare.numcode, 0);
    }
    {
        const KVPortfolio full (parse (R"({"title":"Album","type":2,"description":"d","cover_image":"c","file":"f","video_url":"v"})"));
        EXPECT_EQ (full.title, "Album");
        EXPECT_EQ (full.type, 2);
        EXPECT_EQ (full.coverImage, "c");
        EXPECT_EQ (full.file, "f");
        EXPECT_EQ (full.videoUrl, "v");

        const KVPortfolio bare (parse ("{}"));
        EXPECT_EQ (bare.title, " ");
        EXPECT_EQ (bare.type, 0);
        EXPECT_EQ (bare.videoUrl, " ");
    }

    // One field for each record is enough to show the defaults: a space for a text and 0 for a
    // number.
    for (auto* json : wrongShapes)
    {
        EXPECT_EQ (KVStyle (parse (json)).GetName(), " ") << json;
        EXPECT_EQ (KVCountry (parse (json)).phonecode, 0) << json;
        EXPECT_EQ (KVPortfolio (parse (json)).description, " ") << json;
    }
}

TEST_F (SoftwareMap, SoftwareReadsItsKeysAndSplitsItsPatterns)
{
    // The patterns are compared twice, once as the raw text and once as the list made from it,
    // since the record offers both.
    struct Case { const char* json; long long id; const char* name; const char* url; const char* patterns; juce::StringArray list; const char* ignored; };
    // Commas and semicolons both separate patterns, blanks around them are trimmed and empty
    // pieces are dropped, so "*.logicx;;*.logic" gives two entries. The default space gives an
    // empty list, not a list with one blank pattern. An array in place of the text reads as empty.
    // The ignored patterns are kept as plain text, unsplit.
    const std::vector<Case> cases {
        { R"({"id":3,"name":"Ableton Live","url":"http://i/3.png","project_patterns":"*.als, *.alc","ignored_patterns":"Backup;*.asd"})",
          3, "Ableton Live", "http://i/3.png", "*.als, *.alc", { "*.als", "*.alc" }, "Backup;*.asd" },
        { R"({"id":"4","project_patterns":"*.logicx;;*.logic"})", 4, " ", " ", "*.logicx;;*.logic", { "*.logicx", "*.logic" }, " " },
        { R"({})", 0, " ", " ", " ", {}, " " },
        { R"({"name":null,"project_patterns":null})", 0, "", " ", "", {}, " " },
        { R"({"project_patterns":["*.a"]})", 0, " ", " ", "", {}, " " },
    };

    for (const auto& c : cases)
    {
        const KVSoftware software (parse (c.json));
        EXPECT_EQ (software.GetId(), c.id) << c.json;
        EXPECT_EQ (software.GetName(), c.name) << c.json;
        EXPECT_EQ (software.getThumbnailURL(), c.url) << c.json;
        EXPECT_EQ (software.GetPatterns(), c.patterns) << c.json;
        EXPECT_EQ (software.getPatternList(), c.list) << c.json;
        EXPECT_EQ (software.GetIgnored(), c.ignored) << c.json;
        // No row names an executable, so the path stays empty; it is filled by the constructor
        // used for a local program below.
        EXPECT_EQ (software.getExecutablePath(), "") << c.json;
    }

    const KVSoftware local (7, "Reaper", "*.rpp", "", juce::File ("/opt/reaper/reaper"), "http://i/7.png");
    EXPECT_EQ (local.getPatternList(), juce::StringArray ("*.rpp"));
    EXPECT_EQ (local.getExecutablePath(), "/opt/reaper/reaper");

    // The new id is set on the copy only, and the source must still report 7.
    KVSoftware copy (local);
    copy.setID (8);
    EXPECT_EQ (copy.GetId(), 8);
    EXPECT_EQ (copy.getThumbnailURL(), "http://i/7.png");
    EXPECT_EQ (local.GetId(), 7);
}

TEST_F (SoftwareMap, WildCardLookupLowerCasesOnlyTheCallersPattern)
{
    // The two patterns come from one text, so finding "*.alc" shows that the lookup goes through
    // the split list and not just its first entry.
    global_softwares.set (3, KVSoftware (parse (R"({"id":3,"name":"Live","project_patterns":"*.als, *.alc"})")));
    // This pattern is stored with a capital. The caller's "*.Rpp" is lowered to "*.rpp" and then
    // compared with the stored text as it stands, so neither spelling finds id 5.
    global_softwares.set (5, KVSoftware (parse (R"({"id":5,"name":"Odd","project_patterns":"*.Rpp"})")));
    global_softwares.set (1LL << 31, KVSoftware (parse (R"({"id":2147483648,"name":"Big","project_patterns":"*.big"})")));

    EXPECT_EQ (KVSoftware::getIdByWildCard ("*.alc"), 3);
    EXPECT_EQ (KVSoftware::getIdByWildCard ("*.ALC"), 3);
    EXPECT_EQ (KVSoftware::getIdByWildCard ("*.Rpp"), 0);
    EXPECT_EQ (KVSoftware::getIdByWildCard ("*.rpp"), 0);
    // The map takes 64-bit ids but the lookup returns an int. 2147483648 is one above the largest
    // int and comes back as -2147483648, so a found id can be negative and callers can't test for
    // "greater than 0".
    EXPECT_EQ (KVSoftware::getIdByWildCard ("*.big"), (int) (juce::int64) (1LL << 31));
    EXPECT_EQ (KVSoftware::getIdByWildCard ("*.wav"), 0);

    global_softwares.clear();
    EXPECT_EQ (KVSoftware::getIdByWildCard ("*.als"), 0);
}

TEST_F (SoftwareMap, UnknownIdsShareOneEmptyRecordAndReferencesOutliveReplacement)
{
    // Looking up an unknown id gives a reference to an empty record, not a null or an exception.
    // The addresses are compared to show that 77 and 78 get the same object, so a change made
    // through it would show up for every unknown id.
    auto& none = KVSoftware::getSoftwareById (77);
    EXPECT_EQ (none.GetId(), 0);
    EXPECT_EQ (none.GetName(), "");
    EXPECT_EQ (&none, &KVSoftware::getSoftwareById (78));

    global_softwares.set (3, KVSoftware (parse (R"({"id":3,"name":"Live"})")));
    auto& live = KVSoftware::getSoftwareById (3);
    EXPECT_EQ (live.GetName(), "Live");

    // A later load of the same id replaces the entry; the reference taken before stays valid.
    global_softwares.set (3, KVSoftware (parse (R"({"id":3,"name":"Live 12"})")));
    // The old reference still reads the old name, so replacing an entry doesn't write into the
    // existing record. Code that wants the new values has to look the id up again.
    EXPECT_EQ (live.GetName(), "Live");
    EXPECT_EQ (KVSoftware::getSoftwareById (3).GetName(), "Live 12");
}

TEST (TipRecord, KeepsItsValuesAsGiven)
{
    // The tab number is cast from a plain 7, and the record must hand it back unchanged.
    const KVTip tip (KVTip::TabType (7), 3, "uploadButton", "Upload", "Drop files here", true);
    EXPECT_EQ ((int) tip.getTabType(), 7);
    EXPECT_EQ (tip.getOrder(), 3);
    EXPECT_EQ (tip.getStrId(), "uploadButton");
    EXPECT_EQ (tip.getTitle(), "Upload");
    EXPECT_EQ (tip.getDescription(), "Drop files here");
    EXPECT_TRUE (tip.getFlag());
}

} // namespace ReferenceRecordsTestFile
