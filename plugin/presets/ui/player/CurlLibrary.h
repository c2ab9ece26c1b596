#pragma once

// libcurl, opened when the plug-in first asks the service for something rather than with the
// plug-in: linked in, it brings its whole family of protocol and security libraries into
// every host that loads the plug-in and into every render process, most of which never go on
// line. Its functions are looked up once, here. curl's header gives the types and signatures.

#include <juce_core/juce_core.h>

#include <curl/curl.h>

class CurlLibrary
{
public:
    /** The library with the functions the plug-in's requests use, opened and looked up on the
        first call from any thread; null when it, or one of its functions, is missing. */
    static const CurlLibrary* get();

    decltype (&::curl_easy_init) init = nullptr;
    decltype (&::curl_easy_setopt) setOption = nullptr;
    decltype (&::curl_easy_perform) perform = nullptr;
    decltype (&::curl_easy_getinfo) getInfo = nullptr;
    decltype (&::curl_easy_strerror) describe = nullptr;
    decltype (&::curl_easy_cleanup) cleanup = nullptr;

private:
    CurlLibrary() = default;
    bool open();

    juce::DynamicLibrary library;

    JUCE_DECLARE_NON_COPYABLE (CurlLibrary)
};
