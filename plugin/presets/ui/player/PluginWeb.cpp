#include "plugin/presets/ui/player/PluginWeb.h"

#include <curl/curl.h>

#include <cstdlib>
#include <memory>

namespace
{
    size_t appendReply (void* data, size_t size, size_t count, void* target)
    {
        static_cast<std::string*> (target)->append (static_cast<const char*> (data), size * count);
        return size * count;
    }

    int checkCancel (void* flag, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
    {
        const auto* cancel = static_cast<const std::atomic<bool>*> (flag);
        return cancel != nullptr && cancel->load() ? 1 : 0;
    }
}

std::string PluginWeb::siteAddress()
{
    juce::String site ("https://www.korvanthell.com");
    if (const char* fromEnvironment = std::getenv ("KORVANTHELL_SITE"); fromEnvironment != nullptr && isWebAddress (fromEnvironment))
        site = fromEnvironment;

    while (site.endsWithChar ('/'))
        site = site.dropLastCharacters (1);
    return site.toStdString();
}

std::string PluginWeb::URL_BASE()
{
    return siteAddress() + "/api";
}

bool PluginWeb::isWebAddress (const juce::String& address)
{
    return address.startsWithIgnoreCase ("http://") || address.startsWithIgnoreCase ("https://");
}

juce::String PluginWeb::GET (const std::string& url, const std::string& userName, const std::string& password,
                             long connectTimeoutSeconds, const std::atomic<bool>* cancel)
{
    if (! isWebAddress (juce::String (url)))
        throw Exception { 0, "not a web address" };

    std::unique_ptr<CURL, void (*) (CURL*)> curl (curl_easy_init(), curl_easy_cleanup);
    if (curl == nullptr)
        throw Exception { 0, "no transfer handle" };

    std::string reply;
    auto* handle = curl.get();
    curl_easy_setopt (handle, CURLOPT_URL, url.c_str());
    curl_easy_setopt (handle, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt (handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt (handle, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt (handle, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt (handle, CURLOPT_HTTPAUTH, (long) CURLAUTH_BASIC);
    curl_easy_setopt (handle, CURLOPT_USERNAME, userName.c_str());
    curl_easy_setopt (handle, CURLOPT_PASSWORD, password.c_str());
    curl_easy_setopt (handle, CURLOPT_CONNECTTIMEOUT, connectTimeoutSeconds);
    curl_easy_setopt (handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt (handle, CURLOPT_WRITEFUNCTION, appendReply);
    curl_easy_setopt (handle, CURLOPT_WRITEDATA, &reply);
    curl_easy_setopt (handle, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt (handle, CURLOPT_XFERINFOFUNCTION, checkCancel);
    curl_easy_setopt (handle, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*> (cancel));

    const auto result = curl_easy_perform (handle);
    if (result != CURLE_OK)
        throw Exception { (long) result, curl_easy_strerror (result) };

    long status = 0;
    curl_easy_getinfo (handle, CURLINFO_RESPONSE_CODE, &status);
    if (status != 200 && status != 201)
        throw Exception { status, "status" };

    return juce::String::fromUTF8 (reply.data(), (int) reply.size());
}
