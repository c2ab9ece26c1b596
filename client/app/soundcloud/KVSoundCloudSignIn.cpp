/*
 * Turns a SoundCloud login into a user name and password for the service. The connect page is
 * loaded from connectPageAddress(), isRedirect() recognises the address that page ends on, and
 * accessToken() takes the token out of it. resolve() then makes two requests, building the second
 * from the answer to the first. No state is kept between calls; the settings are passed in each
 * time.
 */
#include "client/app/soundcloud/KVSoundCloudSignIn.h"

#include "client/model/KVJson.h"
#include "client/net/Web.h"

#include <cstdlib>

namespace
{
    constexpr int64_t connectTimeoutSeconds = 30;

    std::string setting (const char* name, const char* fallback, bool isAddress = false)
    {
        std::string value = fallback;
        // An unset variable and an empty one both leave the fallback in place.
        if (const char* configured = std::getenv (name))
            if (*configured != 0)
                value = configured;

        // Callers append paths that begin with a slash, so trailing ones are removed: "host//"
        // becomes "host".
        while (isAddress && ! value.empty() && value.back() == '/')
            value.pop_back();
        return value;
    }

    juce::String textOf (const juce::var& object, const char* key)
    {
        // A missing key gives an empty text. The test is needed because an undefined var would
        // otherwise convert to the word "undefined".
        const auto& value = object[key];
        if (value.isVoid() || value.isUndefined())
            return {};
        return value.toString();
    }
}

KVSoundCloudSignIn::Settings KVSoundCloudSignIn::Settings::fromEnvironment()
{
    Settings s;
    s.site            = setting ("KORVANTHELL_SOUNDCLOUD_SITE", "https://soundcloud.com", true);
    s.api             = setting ("KORVANTHELL_SOUNDCLOUD_API", "https://api.soundcloud.com", true);
    s.clientId        = setting ("KORVANTHELL_SOUNDCLOUD_CLIENT_ID", "5e8a1f07b93c46d2e1a0f7c9b8d34e62");
    s.serviceUser     = setting ("KORVANTHELL_SOUNDCLOUD_SERVICE_USER", "quillbardenfoxes");
    s.servicePassword = setting ("KORVANTHELL_SOUNDCLOUD_SERVICE_PASSWORD", "plumcrestwaverly.qzv");
    return s;
}

juce::String KVSoundCloudSignIn::connectPageAddress (const Settings& s)
{
    // The response type "token" asks for the token itself in the redirect address, where
    // accessToken() looks for it.
    return juce::String (s.site) + "/connect?client_id=" + s.clientId + "&display=popup&redirect_uri="
         + redirectAddress + "&response_type=token&scope=non-expiring&consumer_key=" + s.clientId;
}

bool KVSoundCloudSignIn::isRedirect (const juce::String& url)
{
    return url.startsWith (redirectAddress);
}

std::optional<juce::String> KVSoundCloudSignIn::accessToken (const juce::String& url)
{
    const int query = url.indexOfChar ('?');
    if (query < 0)
        return std::nullopt;

    for (const auto& pair : juce::StringArray::fromTokens (url.substring (query + 1), "&", {}))
    {
        const int equals = pair.indexOfChar ('=');
        const auto name = equals < 0 ? pair : pair.substring (0, equals);
        // The name is matched with its "#": "?#access_token=a%20b&scope=x" gives "a b". A pair
        // without "=" gives an empty token, which differs from the nullopt for no such pair.
        if (name == "#access_token")
            return equals < 0 ? juce::String() : juce::URL::removeEscapeChars (pair.substring (equals + 1));
    }
    return std::nullopt;
}

KVSoundCloudSignIn::Outcome KVSoundCloudSignIn::resolve (const juce::String& token, const Settings& s)
{
    Outcome outcome;
    try
    {
        const auto me = KVJson::parse (WEB::GET (s.api + "/me?oauth_token=" + Api::escape (token), "", "", connectTimeoutSeconds));
        const auto id = textOf (me, "id");
        const auto name = textOf (me, "username");

        // Both parts are single path segments of the mapping address, whatever they hold.
        const auto mapping = KVJson::parse (WEB::GET (URL_BASE() + "/loginsoundcloud/" + Api::escape (name) + "/" + Api::escape (id),
                                                      s.serviceUser, s.servicePassword, connectTimeoutSeconds));
        outcome.error = textOf (mapping, "error");
        // Any error text counts as a refusal and is passed on, leaving the account fields empty.
        if (outcome.error.isNotEmpty())
        {
            outcome.kind = Outcome::Kind::refused;
            return outcome;
        }

        outcome.kind = Outcome::Kind::signIn;
        outcome.userName = textOf (mapping, "user_name");
        outcome.password = id;
    }
    catch (WEB::Exception& e)
    {
        WEB::Exception::handleException (e);
        // Resetting drops anything already filled in and returns the kind to failed, whichever
        // request threw.
        outcome = {};
    }
    return outcome;
}
