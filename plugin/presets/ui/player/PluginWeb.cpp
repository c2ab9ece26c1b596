#include "plugin/presets/ui/player/PluginWeb.h"

#include "common/net/KVReplyBuffer.h"
#include "plugin/presets/ui/player/CurlLibrary.h"
#include "platform/KVUtf8.h"

#include <cstdlib>
#include <memory>

namespace
{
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

std::string PluginWeb::GETBytes (const std::string& url, const std::string& userName, const std::string& password,
                                 long connectTimeoutSeconds, const std::atomic<bool>* cancel, size_t maxReplyBytes)
{
    if (! isWebAddress (juce::String (url)))
        throw Exception { 0, "not a web address" };

    const auto* web = CurlLibrary::get();
    if (web == nullptr)
        throw Exception { 0, "libcurl is not installed" };

    std::unique_ptr<CURL, void (*) (CURL*)> curl (web->init(), web->cleanup);
    if (curl == nullptr)
        throw Exception { 0, "no transfer handle" };

    KVReplyBuffer reply (maxReplyBytes);
    auto* handle = curl.get();
    const auto set = [&] (CURLoption option, auto value) { web->setOption (handle, option, value); };
    set (CURLOPT_URL, url.c_str());
    set (CURLOPT_PROTOCOLS_STR, "http,https");
    set (CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    set (CURLOPT_FOLLOWLOCATION, 0L);
    // A declared length past the bound fails before the body comes; the body is counted too
    // (no compression is asked for, so every byte the body makes is a byte received).
    set (CURLOPT_MAXFILESIZE_LARGE, (curl_off_t) maxReplyBytes);
    set (CURLOPT_HTTPAUTH, (long) CURLAUTH_BASIC);
    set (CURLOPT_USERNAME, userName.c_str());
    set (CURLOPT_PASSWORD, password.c_str());
    set (CURLOPT_CONNECTTIMEOUT, connectTimeoutSeconds);
    // A service that accepts and then says nothing would hold the fetch for good (the person's
    // wait ends earlier, but the next play of the item would find it still stuck): a reply this
    // small comes well within the connect bound once more, and a stall that long ends it.
    set (CURLOPT_TIMEOUT, 2 * connectTimeoutSeconds);
    set (CURLOPT_LOW_SPEED_LIMIT, 1L);
    set (CURLOPT_LOW_SPEED_TIME, connectTimeoutSeconds);
    set (CURLOPT_NOSIGNAL, 1L);
    set (CURLOPT_WRITEFUNCTION, KVReplyBuffer::append);
    set (CURLOPT_WRITEDATA, &reply);
    set (CURLOPT_NOPROGRESS, 0L);
    set (CURLOPT_XFERINFOFUNCTION, checkCancel);
    set (CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*> (cancel));

    const auto result = web->perform (handle);
    if (reply.tooLong || result == CURLE_FILESIZE_EXCEEDED)
        throw Exception { (long) CURLE_FILESIZE_EXCEEDED, "reply larger than " + std::to_string (maxReplyBytes) + " bytes" };
    if (result != CURLE_OK)
        throw Exception { (long) result, web->describe (result) };

    long status = 0;
    web->getInfo (handle, CURLINFO_RESPONSE_CODE, &status);
    if (status != 200 && status != 201)
        throw Exception { status, "status" };

    return std::move (reply.bytes);
}

juce::String PluginWeb::GET (const std::string& url, const std::string& userName, const std::string& password,
                             long connectTimeoutSeconds, const std::atomic<bool>* cancel, size_t maxReplyBytes)
{
    return KVUtf8::text (GETBytes (url, userName, password, connectTimeoutSeconds, cancel, maxReplyBytes));
}
