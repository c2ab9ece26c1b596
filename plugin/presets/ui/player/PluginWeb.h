#pragma once

// The plug-in's REST access for previews: the service's address (the environment variable
// KORVANTHELL_SITE, else the built-in https address) and a blocking GET with the desktop link
// user's credentials. Only http and https are spoken, and, as in the desktop client's REST
// calls, a redirect is not followed: the service answers its own addresses.

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstddef>
#include <string>

namespace PluginWeb
{
    /** The service's site address, no trailing "/". */
    std::string siteAddress();

    /** The REST base: the site address followed by "/api". */
    std::string URL_BASE();

    /** Whether an address begins with "http://" or "https://" (any case). */
    bool isWebAddress (const juce::String& address);

    /** The bound of a media reply in memory: one small object (the item's name and its
        storage address). */
    constexpr size_t mediaReplyBytes = 64 * 1024;

    struct Exception
    {
        long code = 0;
        std::string message;
    };

    /** GET with Basic authentication; the reply of a 200 or 201 answer. Throws Exception for
        a failed transfer (libcurl's code), another status (the status, a redirect too), an
        address that is not a web address, or a reply of more than maxReplyBytes bytes
        (CURLE_FILESIZE_EXCEEDED), which stops as soon as it passes the bound. A set cancel flag
        ends the transfer early; a service that accepts and never answers is given up after twice
        the connect bound. The reply's bytes as they came: a reader of them decodes them
        through its own door (the JSON door for a media reply). */
    std::string GETBytes (const std::string& url, const std::string& userName, const std::string& password,
                          long connectTimeoutSeconds, const std::atomic<bool>* cancel = nullptr,
                          size_t maxReplyBytes = mediaReplyBytes);

    /** The same reply as text to show: bytes that are not UTF-8 become U+FFFD. */
    juce::String GET (const std::string& url, const std::string& userName, const std::string& password,
                      long connectTimeoutSeconds, const std::atomic<bool>* cancel = nullptr,
                      size_t maxReplyBytes = mediaReplyBytes);
}
