// The nick from the server names the user's folder: a nick that is no plain name in the
// product folder is no login, and one that only looks like a path is an ordinary folder name.

#include "client/model/records/KVUser.h"
#include "platform/KVPathNames.h"
#include "support/client/ClientSession.h"

#include <gtest/gtest.h>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace UserFolderNamesTestFile
{

TEST (UserFolderNames, AHostileNickIsNoLoginAndMakesNothing)
{
    kvtest::ClientSession session;
    auto& users = *UserInfoManager::getInstance();

    const juce::StringArray nicks { "~", "~root", "~/x", "..", "a/b", "/etc/x", "", "a\nb",
                                    juce::String::repeatedString ("n", 300) };

    for (const auto& nick : nicks)
    {
        session.service.on ("GET", "/api/users/self", FakeReply::json (FakeUsers::userJson (9, nick.toStdString())));
        EXPECT_FALSE (users.TryLogIn ("jdoe", "pw")) << nick.quoted();
        EXPECT_TRUE (users.getLastLoginError().contains ("folder name")) << nick.quoted();
        EXPECT_EQ (users.GetUserDirrectory(), "") << nick.quoted();
    }

    // Typed names when the server cannot be reached.
    session.service.on ("GET", "/api/users/self", FakeReply::withStatus (500));
    for (const auto& nick : nicks)
        EXPECT_FALSE (users.TryLogIn (nick.toStdString(), "pw")) << nick.quoted();

    EXPECT_FALSE (session.productFolder().exists());
    EXPECT_EQ (session.home().getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles), 0);
}

TEST (UserFolderNames, ANickWithLookAlikeSlashesNamesOneFolderInTheProductFolder)
{
    kvtest::ClientSession session;
    ASSERT_TRUE (session.logIn ("jdoe", 1));   // the main user, whose folder is the product folder

    for (const auto& nick : { "a" + juce::String::charToString ((juce::juce_wchar) 0x2215) + "b",
                              juce::String::charToString ((juce::juce_wchar) 0xff0f) + "etc" })
    {
        ASSERT_TRUE (session.logIn (nick.toStdString(), 2)) << nick;
        const juce::File folder (UserInfoManager::getInstance()->GetUserDirrectory());
        EXPECT_EQ (folder.getParentDirectory(), session.productFolder()) << nick;
        EXPECT_EQ (folder.getFileName(), nick);
        EXPECT_TRUE (isInside (session.productFolder(), folder));
    }
}

TEST (UserFolderNames, AFileWhereTheProductFolderMustGoIsKept)
{
    kvtest::ClientSession session;
    ASSERT_TRUE (session.productFolder().replaceWithText ("the user's own file"));

    session.users.addAccount ("jdoe", "pw", FakeUsers::userJson (1, "jdoe"));
    UserInfoManager::getInstance()->TryLogIn ("jdoe", "pw");
    UserInfoManager::getInstance()->GetUserDirrectory();

    EXPECT_TRUE (session.productFolder().existsAsFile());
    EXPECT_EQ (session.productFolder().loadFileAsString(), "the user's own file");
}

} // namespace UserFolderNamesTestFile
