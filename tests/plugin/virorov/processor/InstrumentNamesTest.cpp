// Names the user gives a new instrument become its folder and file names: whatever the name,
// the instrument lands in a folder of its own inside the instruments folder.

#include <gtest/gtest.h>

#include "platform/KVPathNames.h"
#include "support/plugin/ProcessorFixture.h"

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace InstrumentNamesTestFile
{

using namespace proc;

TEST (InstrumentNames, EveryNameSavesInAFolderOfItsOwnInsideTheInstrumentsFolder)
{
    Sandbox sandbox;
    Processor processor (false);
    prepare (processor);

    const auto slash2215 = juce::String::charToString ((juce::juce_wchar) 0x2215);
    const auto slashFF0F = juce::String::charToString ((juce::juce_wchar) 0xff0f);

    struct Case { juce::String name, folder; };
    const std::vector<Case> cases {
        { "~", "New Sound" },
        { "~nobody", "nobody" },   // a "~user" form whose home does not exist
        { "~/x", "x" },
        { "..", "New Sound (2)" },
        { "a/b", "ab" },
        { "", "New Sound (3)" },
        { "a\nb", "New Sound (4)" },
        { juce::String::repeatedString ("n", 300), juce::String::repeatedString ("n", 128) },
        { juce::String::repeatedString (juce::String::fromUTF8 ("\xe2\x99\xab"), 100), juce::String::repeatedString (juce::String::fromUTF8 ("\xe2\x99\xab"), 66) },
        { "a" + slash2215 + "b", "a" + slash2215 + "b" },
        { slashFF0F + "etc" + slashFF0F + "x", slashFF0F + "etc" + slashFF0F + "x" },
    };

    for (const auto& c : cases)
    {
        ASSERT_TRUE (processor.saveCurrentSound (c.name)) << c.name.quoted();
        const auto file = processor.getSoundFile();
        EXPECT_TRUE (isInside (sandbox.instruments, file)) << c.name.quoted() << " -> " << file.getFullPathName();
        EXPECT_EQ (file.getParentDirectory().getParentDirectory(), sandbox.instruments) << c.name.quoted();
        EXPECT_EQ (file.getParentDirectory().getFileName(), c.folder) << c.name.quoted();
        EXPECT_TRUE (file.existsAsFile()) << c.name.quoted();
    }

    // Nothing was written into the home folder or next to the program.
    for (const auto& entry : sandbox.folder.get().findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
        EXPECT_TRUE (entry.getFileName() == "Korvanthell" || entry.getFileName() == "config") << entry.getFullPathName();
    EXPECT_FALSE (juce::File::getCurrentWorkingDirectory().getChildFile ("~ (2)").exists());
}

} // namespace InstrumentNamesTestFile
