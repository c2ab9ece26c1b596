/*
 * Checks how the desktop's user-dirs.dirs settings become folders, in two stages. The first test
 * gives the parser a text and a home folder directly, so it needs neither files nor environment.
 * The second goes through HOME, XDG_CONFIG_HOME and a real file, and covers the fallback to the
 * usual folder names.
 */
#include "platform/KVUserFolders.h"

#include "support/KVTestUtils.h"

#include <gtest/gtest.h>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace KVUserFoldersTestFile
{

TEST (UserFolders, EntriesAreReadAsTheDesktopWritesThem)
{
    const juce::File home ("/home/ana");
    const juce::String text = "# written by xdg-user-dirs-update\n"
                              "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n"
                              "XDG_DOCUMENTS_DIR=\"/data/Dokumente\"\n"
                              "  XDG_MUSIC_DIR = \"$HOME/Musik\"\n"
                              "XDG_MUSIC_DIR=\"$HOME/Musik/Neu\"\n"
                              "XDG_VIDEOS_DIR=\"$HOME/\"\n"
                              "XDG_PICTURES_DIR=\"relative/Bilder\"\n"
                              "XDG_TEMPLATES_DIR=\"$HOMEX/Vorlagen\"\n"
                              "#XDG_PUBLICSHARE_DIR=\"$HOME/Public\"\n";

    struct Case { const char* kind; juce::File expected; };
    // An empty juce::File means no usable entry, whether the line is absent, commented out or
    // malformed. "$HOMEX/Vorlagen" is refused because $HOME must be a whole name there, not just a
    // prefix.
    const std::vector<Case> cases {
        { "DESKTOP", home.getChildFile ("Schreibtisch") },
        { "DOCUMENTS", juce::File ("/data/Dokumente") },
        { "MUSIC", home.getChildFile ("Musik/Neu") },      // the last entry of a kind counts
        { "VIDEOS", home },                                // switched off: the home folder itself
        { "PICTURES", juce::File() },                      // neither under $HOME nor absolute
        { "TEMPLATES", juce::File() },
        { "PUBLICSHARE", juce::File() },                   // commented out
        { "DOWNLOAD", juce::File() },
    };
    for (const auto& c : cases)
        EXPECT_EQ (KVUserFolders::entryIn (text, c.kind, home), c.expected) << c.kind;
}

TEST (UserFolders, TheSettingsOfXdgConfigHomeCountElseTheUsualFolders)
{
    kvtest::TempFolder folder;
    const kvtest::ScopedEnv homeEnv ("HOME", (folder / "home").getFullPathName().toRawUTF8());
    const auto home = folder / "home";

    {
        // This override lives only in the inner block, so it has ended before the next one sets
        // the same variable. No settings file exists under this home, which leaves get() with the
        // usual names.
        const kvtest::ScopedEnv config ("XDG_CONFIG_HOME", nullptr);
        EXPECT_EQ (KVUserFolders::settingsFile(), home.getChildFile (".config/user-dirs.dirs"));
        EXPECT_EQ (KVUserFolders::get ("MUSIC"), home.getChildFile ("Music"));
        EXPECT_EQ (KVUserFolders::get ("DOCUMENTS"), home.getChildFile ("Documents"));
        EXPECT_EQ (KVUserFolders::get ("DESKTOP"), home.getChildFile ("Desktop"));
    }

    const kvtest::ScopedEnv config ("XDG_CONFIG_HOME", (folder / "cfg").getFullPathName().toRawUTF8());
    ASSERT_TRUE ((folder / "cfg").createDirectory());
    ASSERT_TRUE ((folder / "cfg/user-dirs.dirs").replaceWithText ("XDG_MUSIC_DIR=\"$HOME/Musik\"\nXDG_DESKTOP_DIR=\"$HOME/\"\n"));
    // The same call gave "Music" above, so the environment and file must be read afresh, not
    // remembered from the first lookup.
    EXPECT_EQ (KVUserFolders::get ("MUSIC"), home.getChildFile ("Musik"));
    // An entry of "$HOME/" parses to the home folder itself, which marks the kind as switched off;
    // get() then answers with the usual Desktop folder instead of all of home.
    EXPECT_EQ (KVUserFolders::get ("DESKTOP"), home.getChildFile ("Desktop"));
    EXPECT_EQ (KVUserFolders::get ("DOCUMENTS"), home.getChildFile ("Documents"));
}

}
