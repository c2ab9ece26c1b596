#include "platform/KVTrash.h"
#include "support/KVTestUtils.h"

#include <gtest/gtest.h>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace KVTrashTestFile
{

TEST (KVTrash, AFileGoesToTheTrashWithARecordOfWhereItWas)
{
    kvtest::TempFolder home;
    kvtest::ScopedEnv data ("XDG_DATA_HOME", (home.get().getFullPathName() + "/data").toRawUTF8());

    const auto first = home / "It's here.sound";
    const auto second = home.get().getChildFile ("other/It's here.sound");
    ASSERT_TRUE (first.replaceWithText ("one"));
    ASSERT_TRUE (second.create() && second.replaceWithText ("two"));

    ASSERT_TRUE (KVTrash::moveToTrash (first));
    ASSERT_TRUE (KVTrash::moveToTrash (second));
    EXPECT_FALSE (first.exists());
    EXPECT_FALSE (second.exists());

    const auto trash = home.get().getChildFile ("data/Trash");
    EXPECT_EQ (trash.getChildFile ("files/It's here.sound").loadFileAsString(), "one");
    EXPECT_EQ (trash.getChildFile ("files/It's here 2.sound").loadFileAsString(), "two");

    const auto record = trash.getChildFile ("info/It's here.sound.trashinfo").loadFileAsString();
    EXPECT_TRUE (record.startsWith ("[Trash Info]\nPath=" + home.get().getFullPathName()));
    EXPECT_TRUE (record.contains ("/It%27s%20here.sound\nDeletionDate="));

    EXPECT_TRUE (KVTrash::moveToTrash (home / "never there"));
}

// A file's own name may begin with "~" (the framework reads "~" and "~user" as home folders):
// such files go to the trash under their names like any other, and nothing lands in the
// home folder or the working folder.
TEST (KVTrash, NamesBeginningWithATildeStayNamesInTheTrash)
{
    kvtest::TempFolder home;
    const kvtest::ScopedEnv privateHome ("HOME", (home.get().getFullPathName() + "/home").toRawUTF8());
    const kvtest::ScopedEnv data ("XDG_DATA_HOME", (home.get().getFullPathName() + "/data").toRawUTF8());
    ASSERT_TRUE ((home / "home").createDirectory());
    const auto trash = home.get().getFullPathName() + "/data/Trash/";

    for (const juce::String name : { "~", "~kvtest-no-such-user", "~kvtest-no-such-user.sound" })
    {
        SCOPED_TRACE (name);
        const juce::File file (home.get().getFullPathName() + "/" + name);
        ASSERT_TRUE (file.replaceWithText ("kept " + name));
        ASSERT_TRUE (KVTrash::moveToTrash (file));
        EXPECT_FALSE (file.exists());
        EXPECT_EQ (juce::File (trash + "files/" + name).loadFileAsString(), "kept " + name);
        EXPECT_TRUE (juce::File (trash + "info/" + name + ".trashinfo").existsAsFile());
    }

    EXPECT_EQ ((home / "home").getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
    for (const auto* left : { "~ 2", "~ 2.trashinfo", "~kvtest-no-such-user", "~kvtest-no-such-user.trashinfo",
                              "~kvtest-no-such-user.sound", "~kvtest-no-such-user.sound.trashinfo" })
    {
        const juce::File inWorkingFolder (juce::File::getCurrentWorkingDirectory().getFullPathName() + "/" + left);
        EXPECT_FALSE (inWorkingFolder.exists()) << left;
        inWorkingFolder.deleteFile();
    }
}

} // namespace KVTrashTestFile
