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

} // namespace KVTrashTestFile
