// Signing in through SoundCloud: the connect page's address, the token found by name in the
// redirect, the two requests on loopback (who the SoundCloud user is, which service account
// that is) and what the login form does with each outcome.

#include "client/app/KVLoginWindowContentComponent.h"
#include "client/app/soundcloud/KVSoundCloudSignIn.h"
#include "support/KVTestUtils.h"
#include "support/client/FakeService.h"
#include "support/client/RecordedAlerts.h"

#include <gtest/gtest.h>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace SoundCloudSignInTestFile
{

namespace
{
    struct SoundCloudSignIn : public ::testing::Test
    {
        SoundCloudSignIn()
            : site ("KORVANTHELL_SITE", service.site().c_str()),
              api ("KORVANTHELL_SOUNDCLOUD_API", (service.site() + "/sc/").c_str())
        {
            form.setSubmitButtonListener (&submits);
        }

        void serveMe (const std::string& json)
        {
            service.on ("GET", "/sc/me", FakeReply::json (json));
        }

        void serveMapping (const std::string& json)
        {
            service.on ("GET", "/api/loginsoundcloud/(.*)", FakeReply::json (json));
        }

        struct Submits : public juce::Button::Listener
        {
            void buttonClicked (juce::Button*) override { ++count; }
            int count = 0;
        };

        FakeService service;
        kvtest::ScopedEnv site, api;
        kvtest::RecordedAlerts alerts;
        KVLoginWindowContentComponent form;
        Submits submits;
    };
}

TEST_F (SoundCloudSignIn, ConnectPageAndTokenFollowTheSettings)
{
    {
        kvtest::ScopedEnv id ("KORVANTHELL_SOUNDCLOUD_CLIENT_ID", nullptr);
        kvtest::ScopedEnv web ("KORVANTHELL_SOUNDCLOUD_SITE", nullptr);
        EXPECT_EQ (KVSoundCloudSignIn::connectPageAddress (KVSoundCloudSignIn::Settings::fromEnvironment()),
                   "https://soundcloud.com/connect?client_id=5e8a1f07b93c46d2e1a0f7c9b8d34e62&display=popup"
                   "&redirect_uri=korvan://korvanthell&response_type=token&scope=non-expiring"
                   "&consumer_key=5e8a1f07b93c46d2e1a0f7c9b8d34e62");
    }
    {
        kvtest::ScopedEnv id ("KORVANTHELL_SOUNDCLOUD_CLIENT_ID", "abc");
        kvtest::ScopedEnv web ("KORVANTHELL_SOUNDCLOUD_SITE", "http://sc.test/");
        EXPECT_EQ (KVSoundCloudSignIn::connectPageAddress (KVSoundCloudSignIn::Settings::fromEnvironment()),
                   "http://sc.test/connect?client_id=abc&display=popup&redirect_uri=korvan://korvanthell"
                   "&response_type=token&scope=non-expiring&consumer_key=abc");
    }

    struct Case { const char* url; const char* token; };
    const Case cases[] {
        { "korvan://korvanthell?#access_token=t1&scope=non-expiring", "t1" },
        { "korvan://korvanthell?scope=x&#access_token=t2", "t2" },
        { "korvan://korvanthell?#access_token=a%2Bb", "a+b" },
        { "korvan://korvanthell?access_token=t3", nullptr },
        { "korvan://korvanthell", nullptr },
    };
    for (const auto& c : cases)
    {
        const auto token = KVSoundCloudSignIn::accessToken (c.url);
        EXPECT_EQ (token.has_value(), c.token != nullptr) << c.url;
        if (token.has_value() && c.token != nullptr)
            EXPECT_EQ (*token, c.token) << c.url;
    }
}

TEST_F (SoundCloudSignIn, AMappedAccountFillsTheFormAndSubmitsIt)
{
    serveMe (R"({"id": 42, "username": "dj#1?x"})");
    serveMapping (R"({"user_name": "anna"})");

    EXPECT_TRUE (form.handleSoundCloudAddress ("https://soundcloud.com/connect?whatever"));
    EXPECT_TRUE (service.requestsTo ("GET", "/sc/me").empty());

    EXPECT_TRUE (form.handleSoundCloudAddress ("korvan://korvanthell?scope=x&#access_token=tok en"));
    const auto me = service.requestsTo ("GET", "/sc/me");
    ASSERT_EQ (me.size(), 1u);
    EXPECT_EQ (me[0].queryValue ("oauth_token"), "tok en");
    EXPECT_FALSE (me[0].hasHeader ("Authorization"));

    // The SoundCloud name is one path segment, whatever it holds; the call carries the
    // service credential of the settings.
    const auto mapping = service.requestsTo ("GET", "/api/loginsoundcloud/dj#1?x/42");
    ASSERT_EQ (mapping.size(), 1u);
    EXPECT_EQ (mapping[0].header ("Authorization"),
               "Basic " + juce::Base64::toBase64 ("quillbardenfoxes:plumcrestwaverly.qzv").toStdString());

    EXPECT_EQ (form.getUserNameEditor().getText(), "anna");
    EXPECT_EQ (form.getPasswordEditor().getText(), "42");
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return submits.count == 1; }));
    EXPECT_TRUE (alerts.all().isEmpty());
}

TEST_F (SoundCloudSignIn, RefusalsFailuresAndMissingTokensEndAsThePartSays)
{
    form.getUserNameEditor().setText ("typed");

    // The service refuses the mapping: "Login error" with its text, the form unchanged.
    serveMe (R"({"id": 42, "username": "dj"})");
    serveMapping (R"({"error": "No such account"})");
    form.handleSoundCloudAddress ("korvan://korvanthell?#access_token=t");
    EXPECT_EQ (alerts.all(), juce::StringArray ("Login error|No such account"));
    EXPECT_EQ (form.getUserNameEditor().getText(), "typed");

    // SoundCloud fails: quietly nothing.
    service.on ("GET", "/sc/me", FakeReply::json ("{}", 500));
    form.handleSoundCloudAddress ("korvan://korvanthell?#access_token=t");
    EXPECT_EQ (alerts.all().size(), 1);

    // No token: nothing is asked.
    const auto asked = service.requestsTo ("GET", "/sc/me").size();
    form.handleSoundCloudAddress ("korvan://korvanthell?error=access_denied");
    EXPECT_EQ (service.requestsTo ("GET", "/sc/me").size(), asked);

    // No "id": the sign-in runs with an empty password.
    serveMe (R"({"username": "dj"})");
    serveMapping (R"({"user_name": "anna"})");
    form.handleSoundCloudAddress ("korvan://korvanthell?#access_token=t");
    EXPECT_EQ (form.getPasswordEditor().getText(), "");
    EXPECT_EQ (form.getUserNameEditor().getText(), "anna");
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return submits.count == 1; }));

    kvtest::pumpFor (20);
    EXPECT_EQ (submits.count, 1);
    EXPECT_FALSE (form.getSoundCloudButton().isVisible());
}

} // namespace SoundCloudSignInTestFile
