#include "AppSession.h"

#include "client/app/KVPullLink.h"
#include "client/model/records/GenericProject.h"
#include "client/projects/ProjectManager.h"

namespace
{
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
        ASSERT_EQ (link.has_value(), c.accepted);
        if (! c.accepted)
            continue;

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
            KorvanthellClientApplication::shareTokenDecoder = decode;
        }

        void TearDown() override
        {
            KorvanthellClientApplication::shareTokenDecoder = [] (const juce::String&) -> juce::int64 { return -1; };
        }

        void recordPulls (kvtest::TestApplication& app)
        {
            app.startPull = [this] (GenericProject& revision, const juce::File& target)
            {
                pulls.push_back ({ revision.getID(), target });
            };
        }

        kvtest::AppSession s;
        std::vector<std::pair<int, juce::File>> pulls;
    };

    const char* linkTo (int revision)
    {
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
