/*
 * Follows a pull link from its text to the start of a pull. KVPullLink::parse turns the text into
 * ids and two names, or into nothing when a value is unusable, and targetIn places those names
 * under a root folder. The Links tests hand links to a running application, with the token decoder
 * and startPull replaced so that pulls are recorded instead of run. A link that comes before the
 * login is held, and a later one replaces it; after the login it is pulled at once, with a
 * question first if the target folder holds files.
 */
#include "AppSession.h"

#include "client/app/KVPullLink.h"
#include "client/model/records/GenericProject.h"
#include "client/net/KVAlertPresenter.h"
#include "client/projects/ProjectManager.h"

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace KVPullLinkTestFile
{

namespace
{
    // Knows a single token, for project 42; any other gives -1, on which parse drops the link.
    juce::int64 decode (const juce::String& token)
    {
        return token == "goodToken" ? 42 : -1;
    }

    struct LinkCase
    {
        const char* link;
        bool accepted;
        const char* folder;
        const char* file;
    };
}

TEST (KVPullLink, ValuesBecomeSingleComponentsOrTheLinkIsDropped)
{
    // Two sets of keys are read. With t, the values are t, b, r, s, f, n; with a, they are a, b,
    // c, d, e, f, so f is the folder in the first form and the file in the second. Percent codes
    // are decoded and surrounding quotes removed before the checks: %22mix.ardour%22 gives
    // mix.ardour, while %22%22 leaves an empty name and %2Fetc becomes /etc, and both links are
    // dropped. The second row also shows a link being found between other command line arguments.
    const LinkCase cases[] = {
        { "korvan://pull?t=goodToken&b=7&r=11&s=2&f=Night%20Drive&n=%22mix.ardour%22", true, "Night Drive", "mix.ardour" },
        { "--args korvan://pull?a=goodToken&b=7&c=11&d=2&e=Songs&f=take1 -h true", true, "Songs", "take1" },
        { "korvan://pull?t=badToken&b=7&r=11&s=2&f=Songs&n=take1", false, "", "" },
        { "korvan://pull?t=goodToken&b=7&r=0&s=2&f=Songs&n=take1", false, "", "" },
        { "korvan://pull?t=goodToken&b=7&r=11&s=2&f=Songs", false, "", "" },
        { "korvan://pull?t=goodToken&b=7&r=11&s=2&f=Songs&n=%22%22", false, "", "" },
        { "korvan://pull?t=goodToken&b=7&r=11&s=2&f=..&n=take1", false, "", "" },
        { "korvan://pull?t=goodToken&b=7&r=11&s=2&f=%2Fetc&n=take1", false, "", "" },
        { "korvan://pull?t=goodToken&b=7&r=11&s=2&f=Songs&n=..%2F..%2F.bashrc", false, "", "" },
        { "korvan://pull?t=goodToken&b=7&r=11&s=2&f=~root&n=x", false, "", "" },
        { "korvan://pull?t=goodToken&b=7&r=11&s=2&f=a%00b&n=x", false, "", "" },
        { "korvan://pull?t=goodToken&b=7&r=11&s=2&f=%24(touch%20pwned)&n=%60id%60", true, "$(touch pwned)", "`id`" },
        { "http://pull?t=goodToken&b=7&r=11&s=2&f=Songs&n=take1", false, "", "" },
    };

    const juce::File root ("/home/u/Korvanthell/Projects");
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.link);
        const auto link = KVPullLink::parse (c.link, decode);
        // An ASSERT, so that the fields below are not read from an empty result; a mismatch ends
        // the test, and later rows are not tried.
        ASSERT_EQ (link.has_value(), c.accepted);
        if (! c.accepted)
            continue;

        // The accepted rows all carry the same four ids, so these are written here and not in
        // LinkCase.
        EXPECT_EQ (link->projectId, 42);
        EXPECT_EQ (link->branchId, 7);
        EXPECT_EQ (link->revisionId, 11);
        EXPECT_EQ (link->softwareId, 2);
        EXPECT_EQ (link->folder, c.folder);
        EXPECT_EQ (link->file, c.file);

        // Shell characters are plain name characters: the target is a folder two levels
        // inside the pull root, nothing is run.
        const auto target = link->targetIn (root);
        EXPECT_EQ (target.getParentDirectory().getParentDirectory(), root);
        EXPECT_TRUE (target.isAChildOf (root));
    }
}

namespace
{
    struct Links : public ::testing::Test
    {
        void SetUp() override
        {
            if (! kvtest::AppSession::haveKeyring())
                GTEST_SKIP() << "no session bus: run under dbus-run-session with gnome-keyring";
            // The decoder is a static member shared by the whole process. It is kept for TearDown
            // to put back, since the last test of this file needs the real one.
            realDecoder = KorvanthellClientApplication::shareTokenDecoder;
            KorvanthellClientApplication::shareTokenDecoder = decode;
        }

        void TearDown() override
        {
            if (realDecoder != nullptr)
                KorvanthellClientApplication::shareTokenDecoder = realDecoder;
        }

        // Call it after start(), which supplies the application, and before a link can be pulled.
        // Only the revision's id and the target are kept, not the reference to the project.
        void recordPulls (kvtest::TestApplication& app)
        {
            app.startPull = [this] (GenericProject& revision, const juce::File& target)
            {
                pulls.push_back ({ revision.getID(), target });
            };
        }

        kvtest::AppSession s;
        std::vector<std::pair<int, juce::File>> pulls;
        KVPullLink::TokenDecoder realDecoder;
    };

    const char* linkTo (int revision)
    {
        // The returned pointer leads into this one string, so it holds only until the next call,
        // which overwrites the text.
        static std::string text;
        text = "korvan://pull?t=goodToken&b=7&r=" + std::to_string (revision) + "&s=2&f=Songs&n=take";
        return text.c_str();
    }
}

TEST_F (Links, ALinkWaitsForTheLoginAndTheLatestOneWins)
{
    auto& app = s.start();
    recordPulls (app);
    ASSERT_TRUE (app.loginWindow->isVisible());

    app.anotherInstanceStarted ("just some arguments");
    app.anotherInstanceStarted (linkTo (11));
    app.anotherInstanceStarted (linkTo (12));
    EXPECT_TRUE (pulls.empty());

    ASSERT_TRUE (app.login (kvtest::AppSession::nick, kvtest::AppSession::password));
    // Link 12 replaced link 11 while the login was awaited, so one pull starts, not two.
    ASSERT_EQ (pulls.size(), 1u);
    EXPECT_EQ (pulls[0].first, 12);
    EXPECT_EQ (pulls[0].second, IProjectManager::GetManager()->getDefaultPullDirectory().getChildFile ("Songs").getChildFile ("take"));

    // After the login (the window has hidden itself) a link is pulled at once; a bad one is
    // dropped.
    app.loginWindow->setVisible (false);
    app.anotherInstanceStarted (linkTo (13));
    app.anotherInstanceStarted ("korvan://pull?t=badToken&b=7&r=14&s=2&f=Songs&n=take");
    ASSERT_EQ (pulls.size(), 2u);
    EXPECT_EQ (pulls[1].first, 13);
}

TEST_F (Links, ALinkIntoAFolderThatHoldsFilesAsksFirst)
{
    struct Answers : public KVAlertPresenter
    {
        void showMessage (juce::MessageBoxIconType, const juce::String&, const juce::String&) override {}
        int ask (juce::MessageBoxIconType, const juce::String& title, const juce::String&, const juce::StringArray&) override
        {
            asked.add (title);
            return answer;
        }
        juce::StringArray asked;
        // The index of the pressed button: 1 is "Cancel" and 0 is "Pull".
        int answer = 1;
    } answers;

    auto& app = s.start();
    recordPulls (app);
    ASSERT_TRUE (app.login (kvtest::AppSession::nick, kvtest::AppSession::password));
    app.loginWindow->setVisible (false);

    const auto target = IProjectManager::GetManager()->getDefaultPullDirectory().getChildFile ("Songs").getChildFile ("take");
    // The file is what brings up the question; create() makes the missing parent folders too.
    ASSERT_TRUE (target.getChildFile ("mine.wav").create());
    // The presenter is a local object, so it must be uninstalled before the test returns. Keep
    // ASSERTs out of the lines up to that call, as a failing one would leave early.
    KVAlertPresenter::install (&answers);

    app.anotherInstanceStarted (linkTo (21));   // "Cancel"
    answers.answer = 0;
    app.anotherInstanceStarted (linkTo (22));   // "Pull"
    KVAlertPresenter::install (nullptr);

    EXPECT_EQ (answers.asked, juce::StringArray ({ "Folder exists", "Folder exists" }));
    // Both links asked, but only the second was answered with "Pull".
    ASSERT_EQ (pulls.size(), 1u);
    EXPECT_EQ (pulls[0].first, 22);
}

TEST (KVPullLink, TheApplicationReadsShareTokensAndDropsDamagedOnes)
{
    const auto token = IProjectManager::cryptProjectId (4242);
    ASSERT_EQ (token.length(), 32);

    const auto linkWith = [] (const juce::String& t)
    {
        return "korvan://pull?t=" + t + "&b=7&r=11&s=2&f=Songs&n=take";
    };

    const auto link = KVPullLink::parse (linkWith (token), KorvanthellClientApplication::shareTokenDecoder);
    ASSERT_TRUE (link.has_value());
    EXPECT_EQ (link->projectId, 4242);

    // One character changed, one cut off, or a token of no project: the link is dropped.
    auto changed = token;
    // Replaces the character at index 5 and keeps the length at 32. Choosing B when an A stands
    // there ensures that the token really differs.
    changed = changed.substring (0, 5) + (token[5] == 'A' ? "B" : "A") + changed.substring (6);
    for (const auto& bad : { changed, token.dropLastCharacters (1), juce::String ("bm90IGEgdG9rZW4gYXQgYWxsIQ==") })
        EXPECT_FALSE (KVPullLink::parse (linkWith (bad), KorvanthellClientApplication::shareTokenDecoder).has_value()) << bad;
}

} // namespace KVPullLinkTestFile
