// Names from the desktop link and from the user that become paths in the effects host: the
// nick names the user's folder, a preset name the preset's file.

#include "HostTestSupport.h"

#include "platform/KVPathNames.h"
#include "plugin/presets/IpcClient.h"

#include <gtest/gtest.h>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace HostileNamesTestFile
{

using namespace kvtest;

namespace
{
    juce::MemoryBlock userRecordNaming (const juce::String& nick, bool mainUser = false)
    {
        juce::MemoryBlock record (IpcClient::userRecordSize, true);
        auto* bytes = static_cast<char*> (record.getData());
        nick.copyToUTF8 (bytes + 4, 256);
        bytes[516] = mainUser ? 1 : 0;
        return record;
    }

    const juce::String slash2215 = juce::String::charToString ((juce::juce_wchar) 0x2215);
    const juce::String slashFF0F = juce::String::charToString ((juce::juce_wchar) 0xff0f);
}

TEST (HostileNames, ANickThatIsNoPlainFolderNameGivesNoUser)
{
    HostSandbox sandbox;
    const auto base = sandbox.folder / "Korvanthell";

    for (const juce::String nick : { "~", "~root", "~/x", "..", "a/b", "/etc/x", "a\nb" })
        EXPECT_FALSE (IpcClient::readUserRecord (userRecordNaming (nick)).has_value()) << nick.quoted();

    // A name of 256 bytes fills its field and is longer than a file name can be.
    auto full = userRecordNaming ({});
    std::memset (static_cast<char*> (full.getData()) + 4, 'n', 256);
    EXPECT_FALSE (IpcClient::readUserRecord (full).has_value());

    for (const auto& nick : { "a" + slash2215 + "b", slashFF0F + "etc" + slashFF0F + "x", juce::String::repeatedString ("n", 255) })
    {
        const auto info = IpcClient::readUserRecord (userRecordNaming (nick));
        ASSERT_TRUE (info.has_value()) << nick;
        const juce::File folder (info->userFolder);
        EXPECT_EQ (folder.getParentDirectory(), base) << nick;
        EXPECT_EQ (folder.getFileName(), nick);
        EXPECT_TRUE (isInside (base, juce::File (info->instrumentsFolder)));
    }

    // The main user's folder is the product folder, whatever the nick says.
    const auto main = IpcClient::readUserRecord (userRecordNaming ("~", true));
    ASSERT_TRUE (main.has_value());
    EXPECT_EQ (main->userFolder, base.getFullPathName());
}

TEST (HostileNames, APresetNameIsOneFileNameInTheChannelPresetFolder)
{
    HostSandbox sandbox;
    auto chain = makeChain (5);
    FilterGraph graph (chain, true);
    graph.configureChannelsAndPrepareToPlay (2, 2, 44100.0, 512, nullptr);
    settle (graph);
    putPlugin (chain, 1, testPlugin ("Reverb"));
    settle (graph);

    const auto folder = sandbox.folder / "Channel Presets";
    auto info = sandbox.manager->getUserInfo();
    info.channelPresetsFolder = folder.getFullPathName();
    sandbox.manager->setUserInfo (info);

    for (const juce::String bad : { "~", "~root", "~/x", "..", "a/b", "/etc/x", "", "a\nb" })
        graph.savePreset (bad);
    graph.savePreset (juce::String::repeatedString ("n", 300));
    graph.savePreset (juce::String::repeatedString ("n", 250));   // too long with its extension

    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
    EXPECT_EQ (sandbox.folder.get().findChildFiles (juce::File::findFiles, true, "*.kgraph").size(), 0);

    // Look-alikes of the slash are ordinary characters of the file name.
    for (const auto& name : { "a" + slash2215 + "b", slashFF0F + "etc" + slashFF0F + "x" })
    {
        graph.savePreset (name);
        const auto file = childOf (folder, name + ".kgraph");
        EXPECT_TRUE (file.existsAsFile()) << name;
        EXPECT_EQ (file.getParentDirectory(), folder);
    }

    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 2);

    // A hostile name neither renames nor deletes.
    graph.renamePreset ("a" + slash2215 + "b", "~");
    graph.removePreset ("~");
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 2);
}

} // namespace HostileNamesTestFile
