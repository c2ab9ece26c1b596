// The names of the lists the project service keeps in the misc folder: a name that is no plain
// file name there is neither written nor read; look-alikes of the slash are plain names.

#include "ProjectSession.h"

#include "platform/KVPathNames.h"

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace CacheNamesTestFile
{

TEST (CacheNames, AHostileListNameWritesNothingAnywhere)
{
    kvtest::ProjectSession s;
    auto& service = *kvtest::ProjectSession::service();
    const juce::File misc (UserInfoManager::getInstance()->GetMiscDirectory());
    const auto home = s.client.home();
    const auto cwd = juce::File::getCurrentWorkingDirectory();

    juce::StringArray paths ("/a/b");
    const auto before = home.findChildFiles (juce::File::findFilesAndDirectories, true, "*");

    const juce::StringArray hostile { "~", "~nobody", "~x.json", "~/x.json", "..", "a/b", "/etc/x", "", "a\nb",
                                      juce::String::repeatedString ("n", 300) };

    for (const auto& name : hostile)
    {
        service.serializeStringArray (paths, name);
        EXPECT_TRUE (service.getLastUsedPaths (name).isEmpty()) << name.quoted();
    }

    EXPECT_EQ (home.findChildFiles (juce::File::findFilesAndDirectories, true, "*"), before);
    EXPECT_FALSE (cwd.getChildFile ("x.json").exists());
    EXPECT_FALSE (juce::File (cwd.getFullPathName() + "/~x.json").exists());

    for (const auto& name : { "a" + juce::String::charToString ((juce::juce_wchar) 0x2215) + "b.json",
                              juce::String::charToString ((juce::juce_wchar) 0xff0f) + "x.json" })
    {
        service.serializeStringArray (paths, name);
        EXPECT_TRUE (childOf (misc, name).existsAsFile()) << name;
        EXPECT_EQ (service.getLastUsedPaths (name), paths) << name;
    }
}

} // namespace CacheNamesTestFile
