#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <string>

/**
    Signing in through a SoundCloud account: the connect page's address, the token in the
    page's redirect, and the two requests that turn the token into a service account (who the
    SoundCloud user is, then which service account it maps to).

    The client id, the service credential of the mapping call and SoundCloud's two addresses
    are settings: the environment's KORVANTHELL_SOUNDCLOUD_CLIENT_ID,
    KORVANTHELL_SOUNDCLOUD_SERVICE_USER, KORVANTHELL_SOUNDCLOUD_SERVICE_PASSWORD,
    KORVANTHELL_SOUNDCLOUD_SITE and KORVANTHELL_SOUNDCLOUD_API, each with the product's
    default. None of them is ever logged or shown.
*/
namespace KVSoundCloudSignIn
{
    struct Settings
    {
        std::string site;              // SoundCloud's web site, no trailing "/"
        std::string api;               // SoundCloud's API, no trailing "/"
        std::string clientId;
        std::string serviceUser;
        std::string servicePassword;

        static Settings fromEnvironment();
    };

    /** Where SoundCloud sends the page once the user agreed. */
    constexpr const char* redirectAddress = "korvan://korvanthell";

    juce::String connectPageAddress (const Settings&);

    /** Whether the page is about to load the client's own address. */
    bool isRedirect (const juce::String& url);

    /** The value of the first "#access_token" pair of the address's query, if any. */
    std::optional<juce::String> accessToken (const juce::String& url);

    struct Outcome
    {
        enum class Kind
        {
            failed,     // a request failed: close quietly
            refused,    // the service refused the mapping: "Login error" with its text
            signIn      // fill the form with the account and submit it
        };

        Kind kind = Kind::failed;
        juce::String error;
        juce::String userName;
        juce::String password;    // the SoundCloud user id
    };

    /** Asks SoundCloud who owns the token and the service which account that is. Blocks the
        calling thread for up to two requests. */
    Outcome resolve (const juce::String& token, const Settings&);
}
