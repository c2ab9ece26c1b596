/*
 * Signs users in through the one UserInfoManager, against the session's fake service, and checks
 * the state a login leaves behind. The service's answer to `/api/users/self` decides the path: an
 * accepted user record gives an online login, refused credentials end the attempt, and a failing
 * or unreachable server leads to an offline login judged by the folders on disk. The `.main_user`
 * marker in the product folder names the user whose folder is the product folder itself; others
 * get a subfolder named by their nick. The manager decides the main-user flag when the user folder
 * is asked for, so many tests call GetUserDirrectory before isMainUser. Further tests cover nicks
 * that cannot name a folder, and the record sent to a connected plug-in.
 */
#include "client/comm/KVIpcServer.h"
#include "client/model/records/KVUser.h"
#include "common/link/IpcCommon.h"
#include "support/RawLinkSocket.h"
#include "support/client/ClientSession.h"

#include <gtest/gtest.h>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace LoginTestFile
{

namespace
{
    // GoogleTest builds a new fixture for each test, so every test body starts with a
    // ClientSession of its own and leaves nothing in it for the next.
    struct Login : public ::testing::Test
    {
        UserInfoManager& users() { return *UserInfoManager::getInstance(); }

        juce::File marker() const { return session.productFolder().getChildFile (".main_user"); }

        // Reads the marker as raw bytes, not text, so that a comparison also covers its length and
        // terminator. A missing marker gives an empty block, which equals no bytesOf result.
        juce::MemoryBlock markerBytes() const
        {
            juce::MemoryBlock bytes;
            marker().loadFileAsData (bytes);
            return bytes;
        }

        static juce::MemoryBlock bytesOf (const char* text)
        {
            // "jdoe" gives five bytes, so a marker written without its terminator would not
            // compare equal.
            return juce::MemoryBlock (text, std::strlen (text) + 1);   // with its zero byte
        }

        // Dereferences GetSelf without a check: the tests rely on a record being there even after
        // a refused login, when its nick is empty. The nick is returned as a copy, so it does not
        // change with a later login.
        std::string self() { return users().GetSelf()->GetUserNik(); }

        kvtest::ClientSession session;
    };
}

TEST_F (Login, OnlineLoginBuildsTheUserAndTheFirstUserBecomesTheMainUser)
{
    session.users.addAccount ("jdoe", "pw", FakeUsers::userJson (42, "jdoe", "Jane", "Doe"));

    ASSERT_TRUE (users().TryLogIn ("jdoe", "pw"));
    EXPECT_TRUE (users().WasSuccessfulLogIn());
    EXPECT_TRUE (users().IsOnlineMode());
    EXPECT_EQ (users().GetSelf()->GetId(), 42);
    EXPECT_EQ (users().GetSelf()->GetFirstName(), "Jane");
    EXPECT_EQ (users().getUN(), "jdoe");
    EXPECT_EQ (users().getPW(), "pw");

    // The request went out with the credentials it stored.
    const auto requests = session.service.requestsTo ("GET", "/api/users/self");
    // Stops the test here on any other count, because the next line indexes the first request.
    ASSERT_EQ (requests.size(), 1u);
    EXPECT_EQ (requests[0].header ("Authorization"), "Basic " + juce::Base64::toBase64 ("jdoe:pw").toStdString());

    const auto product = session.productFolder();
    EXPECT_EQ (users().GetKorvanthellDirectory(), product.getFullPathName() + "/");
    // Paths are compared as text, so the closing slash counts: the main user's folder ends in one,
    // a later user's folder does not.
    EXPECT_EQ (users().GetUserDirrectory(), product.getFullPathName() + "/");
    EXPECT_TRUE (users().isMainUser());
    EXPECT_EQ (markerBytes(), bytesOf ("jdoe"));
    // The folder ends in a slash and the expected path still has a single one before `.misc`.
    EXPECT_EQ (users().GetMiscDirectory(), product.getFullPathName() + "/.misc");
    EXPECT_EQ (users().getImagesDirectory(), product.getFullPathName() + "/.misc/IMGSCACHE");
    EXPECT_EQ (users().getPlayerCacheDirectory(), product.getFullPathName() + "/.misc/PLAYERCACHE");

    // The plug-in link and the folder watcher are there after an online login.
    EXPECT_NE (KVIpcServer::getInstance()->getBoundPort(), -1);
}

TEST_F (Login, LaterUsersGetAFolderNamedByTheirNickInsideTheProductFolder)
{
    ASSERT_TRUE (session.logIn ("jdoe"));
    ASSERT_EQ (users().GetUserDirrectory(), session.productFolder().getFullPathName() + "/");

    // "JDOE" differs from the main user's nick only in case and must still get its own folder, so
    // the marker is compared case-sensitively. The last nick brings a two-byte UTF-8 letter, a
    // space and an apostrophe, which must all reach the folder name unchanged.
    for (auto* nick : { "asmith", "JDOE", "J\xc3\xb6rg O'Neil" })
    {
        ASSERT_TRUE (session.logIn (nick, 2)) << nick;
        // Asked before isMainUser, since this call settles the flag for the nick just signed in.
        EXPECT_EQ (users().GetUserDirrectory(), session.productFolder().getChildFile (juce::String::fromUTF8 (nick)).getFullPathName());
        EXPECT_FALSE (users().isMainUser()) << nick;
        EXPECT_EQ (users().GetMiscDirectory(), session.productFolder().getChildFile (juce::String::fromUTF8 (nick)).getFullPathName() + "/.misc");
    }

    // Three later logins must not have rewritten the marker; it keeps naming the first user.
    EXPECT_EQ (markerBytes(), bytesOf ("jdoe"));
}

TEST_F (Login, FoldersFollowTheHomeFolderAtEachCall)
{
    ASSERT_TRUE (session.logIn ("jdoe"));
    kvtest::TempFolder otherHome;
    // Declared after otherHome, so it is destroyed first and HOME stops pointing at that folder
    // before the folder object goes.
    kvtest::ScopedEnv moved ("HOME", otherHome.get().getFullPathName().toRawUTF8());
    EXPECT_EQ (users().GetKorvanthellDirectory(), otherHome.get().getChildFile ("Korvanthell").getFullPathName() + "/");
}

TEST_F (Login, RefusedCredentialsFailWithoutAnOfflineLogin)
{
    session.users.addAccount ("asmith", "right", FakeUsers::userJson (5, "asmith"));
    // With this folder in place an offline login as asmith would succeed, so the failure below can
    // only come from the refusal itself.
    ASSERT_TRUE (session.productFolder().getChildFile ("asmith").createDirectory());

    EXPECT_FALSE (users().TryLogIn ("asmith", "wrong"));
    EXPECT_FALSE (users().WasSuccessfulLogIn());
    EXPECT_FALSE (users().IsOnlineMode());
    // A refusal leaves no nick in the record, unlike an unreachable server, after which the typed
    // name stays there.
    EXPECT_EQ (self(), "");
    EXPECT_TRUE (users().IsUpdatedUserNamePass());
}

TEST_F (Login, AnUnreachableOrFailingServerLogsInOfflineOnlyWhenTheUserFolderExists)
{
    // A first login made jdoe the main user.
    ASSERT_TRUE (session.logIn ("jdoe"));

    struct Case { const char* what; std::function<void()> breakServer; };
    const std::vector<Case> failures {
        { "500", [&] { session.service.on ("GET", "/api/users/self", FakeReply::withStatus (500)); } },
        { "unreachable", [&] { setenv ("KORVANTHELL_SITE", "http://127.0.0.1:1", 1); } },
    };

    for (const auto& failure : failures)
    {
        // Made anew in each pass, before breakServer, so that a setenv done by the failure lasts
        // no longer than that pass.
        kvtest::ScopedEnv site ("KORVANTHELL_SITE", session.service.site().c_str());
        failure.breakServer();

        // Fails for want of a folder, and the checks below make sure the attempt does not create
        // one: otherwise a second try with the same mistyped name would succeed.
        EXPECT_FALSE (users().TryLogIn ("nofolder", "any")) << failure.what;
        EXPECT_FALSE (users().WasSuccessfulLogIn()) << failure.what;
        EXPECT_EQ (self(), "nofolder") << failure.what;
        EXPECT_FALSE (session.productFolder().getChildFile ("nofolder").exists()) << failure.what;

        // This folder is what separates asmith from nofolder. In the second pass it already
        // exists, which createDirectory also reports as success.
        ASSERT_TRUE (session.productFolder().getChildFile ("asmith").createDirectory());
        EXPECT_TRUE (users().TryLogIn ("asmith", "whatever")) << failure.what;
        EXPECT_TRUE (users().WasSuccessfulLogIn()) << failure.what;
        EXPECT_FALSE (users().IsOnlineMode()) << failure.what;
        EXPECT_EQ (self(), "asmith") << failure.what;
        // No reply was read, so there is no id from the service and the record holds 0.
        EXPECT_EQ (users().GetSelf()->GetId(), 0) << failure.what;

        // The main user needs no folder named jdoe: the first login made the product folder, and
        // the marker there names this user.
        EXPECT_TRUE (users().TryLogIn ("jdoe", "whatever")) << failure.what;
        EXPECT_TRUE (users().isMainUser()) << failure.what;
        EXPECT_FALSE (users().IsUpdatedUserNamePass()) << failure.what;
    }
}

TEST_F (Login, OfflineWithoutAMarkerMakesThisUserTheMainUser)
{
    session.service.on ("GET", "/api/users/self", FakeReply::withStatus (503));

    // No folder named newcomer exists, yet the login passes: without a marker the user takes over
    // the product folder itself, which is created along with the marker.
    EXPECT_TRUE (users().TryLogIn ("newcomer", "x"));
    EXPECT_FALSE (users().IsOnlineMode());
    EXPECT_TRUE (users().isMainUser());
    EXPECT_TRUE (session.productFolder().isDirectory());
    EXPECT_EQ (markerBytes(), bytesOf ("newcomer"));
}

// The client listens for plug-ins from its start, before anyone signs in: a plug-in that started
// it connects at once and waits, its windows frozen, for the user record. Whether the sign-in
// reaches the service or not, the connected plug-in is told who signed in.
TEST_F (Login, APluginConnectedBeforeTheSignInIsToldTheUserOnlineOrOffline)
{
    struct Case { const char* what; std::function<void (kvtest::ClientSession&)> prepare; bool online; };
    const std::vector<Case> cases {
        { "online",  [] (auto& s) { s.users.addAccount ("newcomer", "x", FakeUsers::userJson (9, "newcomer")); }, true },
        { "offline", [] (auto& s) { s.service.on ("GET", "/api/users/self", FakeReply::withStatus (503)); }, false },
    };

    for (const auto& c : cases)
    {
        // Each case in a client of its own, as just started.
        kvtest::ClientSession fresh;
        c.prepare (fresh);

        kvtest::RawLinkSocket plugin;
        ASSERT_TRUE (plugin.connect ("127.0.0.1", KVIpcServer::getInstance()->getBoundPort())) << c.what;
        // Runs the message loop until the server counts the connection. Without this wait the
        // sign-in could come before the server knows of the plug-in, and there would be no one to
        // tell.
        ASSERT_TRUE (kvtest::pumpUntil ([] { return KVIpcServer::getInstance()->getNumConnections() == 1; })) << c.what;

        // Nobody is signed in yet: nothing to tell.
        EXPECT_FALSE (plugin.readFrame (65536, 300).has_value()) << c.what;

        ASSERT_TRUE (users().TryLogIn ("newcomer", "x")) << c.what;
        EXPECT_EQ (users().IsOnlineMode(), c.online) << c.what;

        const auto record = plugin.readFrame (65536, 5000);
        ASSERT_TRUE (record.has_value()) << c.what;
        // The size is settled before the next line reads at an offset into the record.
        ASSERT_EQ (record->size(), IpcCommon::loginRecordSize) << c.what;
        // The nick is read from byte 4 on, within a field of at most 256 bytes.
        EXPECT_EQ (IpcCommon::readText (record->data() + 4, 256), "newcomer") << c.what;
    }
}

TEST_F (Login, OnlyAReplyThatIsAUserCountsAsALogin)
{
    // The first two replies state status 200 themselves, so success at the HTTP level is not
    // enough: the body has to be an object whose `user` is text. An id alone, as in the fourth,
    // does not make a user.
    const std::vector<std::pair<const char*, FakeReply>> replies {
        { "captive portal", FakeReply::text ("<html><body>Sign in to the hotel wifi</body></html>", 200, "text/html") },
        { "empty", FakeReply::text ("", 200) },
        { "array", FakeReply::json ("[1,2,3]") },
        { "object without a user", FakeReply::json (R"({"id":5})") },
        { "user that is no text", FakeReply::json (R"({"id":5,"user":{"a":1}})") },
    };

    for (const auto& reply : replies)
    {
        session.service.on ("GET", "/api/users/self", reply.second);
        EXPECT_FALSE (users().TryLogIn ("jdoe", "pw")) << reply.first;
        EXPECT_FALSE (users().WasSuccessfulLogIn()) << reply.first;
        EXPECT_FALSE (users().IsOnlineMode()) << reply.first;
    }

    // Checked after all five replies: none of them may have led to a folder on disk.
    EXPECT_FALSE (session.productFolder().exists());
}

TEST_F (Login, ANickThatCannotNameAFolderFailsTheLoginAndWritesNothing)
{
    for (auto* nick : { "..", ".", "../../etc", "a/b", "" })
    {
        // The typed name stays the harmless "jdoe" while the reply carries the bad nick, so it is
        // the server's nick that gets judged here.
        session.service.on ("GET", "/api/users/self", FakeReply::json (FakeUsers::userJson (9, nick)));
        EXPECT_FALSE (users().TryLogIn ("jdoe", "pw")) << nick;
        EXPECT_FALSE (users().WasSuccessfulLogIn()) << nick;
        EXPECT_TRUE (users().getLastLoginError().contains ("folder name")) << nick;
        EXPECT_EQ (self(), "") << nick;
        EXPECT_EQ (users().GetUserDirrectory(), "") << nick;
    }

    // The same holds for a typed name when the server cannot be reached.
    session.service.on ("GET", "/api/users/self", FakeReply::withStatus (500));
    EXPECT_FALSE (users().TryLogIn ("../outside", "pw"));
    EXPECT_TRUE (users().getLastLoginError().isNotEmpty());

    EXPECT_FALSE (session.productFolder().exists());
    // Looks at the whole home folder, because a nick such as `..` could lead to a place outside
    // the product folder.
    EXPECT_EQ (session.home().getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles), 0);

    // A login that succeeds also clears the error text left by the failed ones.
    ASSERT_TRUE (session.logIn ("jdoe"));
    EXPECT_EQ (users().getLastLoginError(), "");
}

TEST_F (Login, CredentialsAreStoredOnlyWhenTheyChange)
{
    session.users.addAccount ("jdoe", "pw", FakeUsers::userJson (1, "jdoe"));
    session.users.addAccount ("jdoe2", "pw2", FakeUsers::userJson (2, "jdoe2"));

    ASSERT_TRUE (users().TryLogIn ("jdoe", "pw"));
    // Repeating a login with the same credentials is expected to succeed as well; the third login
    // then replaces name and password together.
    ASSERT_TRUE (users().TryLogIn ("jdoe", "pw"));
    ASSERT_TRUE (users().TryLogIn ("jdoe2", "pw2"));
    EXPECT_EQ (users().getUN(), "jdoe2");
    EXPECT_EQ (users().getPW(), "pw2");

    // The manager keeps records a login replaces: a pointer taken before stays usable.
    auto* before = users().GetSelf();
    ASSERT_TRUE (users().TryLogIn ("jdoe", "pw"));
    EXPECT_EQ (before->GetUserNik(), "jdoe2");
    EXPECT_EQ (self(), "jdoe");
}

TEST_F (Login, BeforeAnyLoginTheFoldersHangAtTheRoot)
{
    EXPECT_EQ (users().GetUserDirrectory(), "");
    // The user folder is empty text at this point, so appending `/.misc` to it leaves a path at
    // the file system's root.
    EXPECT_EQ (users().GetMiscDirectory(), "/.misc");
    EXPECT_EQ (users().getPlayerCacheDirectory(), "/.misc/PLAYERCACHE");
    EXPECT_FALSE (users().isMainUser());
    EXPECT_FALSE (session.productFolder().exists());
}

TEST_F (Login, AMarkerNamingSomeoneElseIsReadUpToItsZeroByte)
{
    ASSERT_TRUE (session.productFolder().createDirectory());
    // Seven bytes: the name ends at the zero in position 4, so the marker names "jdoe" and the
    // trailing "xy" must be ignored.
    const char bytes[] = { 'j', 'd', 'o', 'e', 0, 'x', 'y' };
    ASSERT_TRUE (marker().replaceWithData (bytes, sizeof (bytes)));

    ASSERT_TRUE (session.logIn ("jdoe"));
    EXPECT_EQ (users().GetUserDirrectory(), session.productFolder().getFullPathName() + "/");
    EXPECT_TRUE (users().isMainUser());

    // The flag is decided when the folder is asked for.
    ASSERT_TRUE (session.logIn ("xy", 2));
    // Still the answer worked out for jdoe. It turns false only after the next line asks for xy's
    // folder.
    EXPECT_TRUE (users().isMainUser());
    EXPECT_EQ (users().GetUserDirrectory(), session.productFolder().getChildFile ("xy").getFullPathName());
    EXPECT_FALSE (users().isMainUser());
}

} // namespace LoginTestFile
