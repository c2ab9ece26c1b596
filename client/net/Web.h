#pragma once

#include "common/json/KVSafeJson.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

/** The service's site address (the scheme and the host, no trailing "/"), used for web pages.
    The environment variable KORVANTHELL_SITE overrides the built-in address, which is https. */
std::string URL_GENERAL();

/** The REST base: the site address followed by "/api". */
std::string URL_BASE();

namespace WEB
{
    /** What a failed REST call throws: libcurl's code and texts for a transfer failure, or the
        HTTP status with two empty texts for any status other than 200 and 201. */
    struct Exception
    {
        int64_t code = 0;
        std::string message;
        std::string errorBuffer;

        /** Every caller hands each exception it catches to this hook. */
        static void handleException (Exception& e);

        /** Whether the service could not be reached at all: the name did not resolve, the
            connection was refused, or no answer came in time. Any HTTP status means it was
            reached. */
        bool isUnreachable() const;
    };

    // Bounds of a REST reply in memory, by what it carries. A reply that passes its bound stops
    // as soon as it does and throws CURLE_FILESIZE_EXCEEDED with a sentence that names the
    // bound; every byte the server sends for the body counts (the calls ask for no compression,
    // so nothing is inflated).

    /** One record or a short answer: a user, an item, an upload's address, a success flag. */
    constexpr size_t recordReplyBytes = (size_t) 4 << 20;
    /** A whole list: the library, the projects with their branches and revisions, a revision's
        files, contacts, invitations, notifications, a room's messages. */
    constexpr size_t listReplyBytes = (size_t) 64 << 20;

    /** Starts libcurl for the whole process. Called once at start-up, before any thread
        makes a request. */
    void globalInit();

    /** Limits a libcurl handle (requests and redirects) to http and https. */
    void limitToWebProtocols (void* curlHandle);

    /** When an answer counts as stalled: it came slower than minBytesPerSecond for seconds in
        a row (or for the call's bound, if shorter), the wait for its beginning included, so
        a service that thinks for the whole bound is still waited for. A stalled call fails as
        a time-out. */
    struct CallStallLimit
    {
        long minBytesPerSecond = 256;
        long seconds = 30;
    };

    /** Sets the stall limit of every REST call from now on (tests shorten its window). */
    void setCallStallLimit (CallStallLimit limit);
    CallStallLimit getCallStallLimit();

    /** What a request body may add to its call's bound: a second for every so many bytes. */
    constexpr size_t bodyBytesPerSecond = (size_t) 64 << 10;

    /** The bound of a whole call, answer included, in seconds: the call's bound; three times
        that for a call that reads a whole list (a library of tens of thousands of items on a
        slow line); plus a second for every bodyBytesPerSecond bytes it sends. */
    int64_t wholeCallSeconds (int64_t boundSeconds, size_t maxReplyBytes, size_t bodyBytes);

    /** One REST call. Its last argument is the call's bound in seconds: the service must
        begin its answer within it (connecting included), the whole call ends within
        wholeCallSeconds, and an answer that stalls (CallStallLimit) fails it sooner. All of
        these fail the call as a time-out, so a server that accepts and never answers, or
        answers a trickle, fails it as unreachable. */
    juce::String GET (const std::string& url, const std::string& userName,
                      const std::string& password, int64_t connectTimeoutSeconds,
                      size_t maxReplyBytes = recordReplyBytes);
    juce::String POST (const std::string& url, const std::string& body, const std::string& userName,
                       const std::string& password, int64_t connectTimeoutSeconds,
                       size_t maxReplyBytes = recordReplyBytes);
    juce::String PUT (const std::string& url, const std::string& body, const std::string& userName,
                      const std::string& password, int64_t connectTimeoutSeconds,
                      size_t maxReplyBytes = recordReplyBytes);
    juce::String HTTP_DELETE (const std::string& url, const std::string& body, const std::string& userName,
                              const std::string& password, int64_t connectTimeoutSeconds,
                              size_t maxReplyBytes = recordReplyBytes);

    /** While it lives, every REST call of this thread is abandoned (it throws like a failed
        transfer) as soon as the flag is set: the stop flag of the task the thread works for, so
        a cancel never waits for the server. Scopes nest; the innermost flag holds. */
    class AbortScope
    {
    public:
        explicit AbortScope (const std::atomic<bool>& stopFlag);
        /** The calls are abandoned once this thread is told to exit (a worker whose owner
            stops it and joins it). */
        AbortScope();
        ~AbortScope();

        /** Whether this thread's innermost scope says stop. */
        static bool isAborted();

    private:
        struct Stop
        {
            const std::atomic<bool>* flag = nullptr;
            bool followsThread = false;
        };
        static thread_local Stop current;
        Stop previous;
        JUCE_DECLARE_NON_COPYABLE (AbortScope)
    };

    /** The code of the Exception thrown for a reply that came (status 200 or 201) but cannot
        be read as what the call asked for. The service was reached, so it is no
        unreachable service. */
    constexpr int64_t refusedReplyCode = 8;   // libcurl's "weird server reply"

    /** A reply that must be a JSON list (an array). A reply the JSON door refuses (a web page,
        text too deep or too long, bytes that are not UTF-8, a stop asked for meanwhile), an
        empty body, or JSON of another shape throws an Exception with refusedReplyCode, the
        same way a failed call does: such a reply says nothing about the list, and whoever
        keeps one keeps what it had. An empty list ("[]") is data and is returned.
        Without a stop of its own, the reading stops when this thread's AbortScope says so. */
    juce::var listReply (const juce::String& reply, KVSafeJson::Limits limits = {});

    /** The same for a reply that must be a JSON object (one record, or a list wrapped in one). */
    juce::var objectReply (const juce::String& reply, KVSafeJson::Limits limits = {});

    /** Decodes reply bytes as UTF-8; a byte that is not part of a valid sequence becomes U+FFFD,
        so a reply in another encoding never breaks the caller. */
    juce::String decodeReply (const std::string& bytes);

    /** Whether an address speaks the web's own schemes: it begins with "http://" or
        "https://", in any case. Storage addresses come from server replies, and only these
        are followed. */
    bool isWebAddress (const juce::String& address);
}

/** Credentials and address helpers of the REST calls; the values live in the user-data manager. */
struct Api
{
    static void set_username (const std::string& userName);
    static void set_password (const std::string& password);
    static std::string username();
    static std::string password();
    static void set_url (const std::string& url);

    /** The address with key=escaped value appended after "?" or "&". */
    static std::string query_param (const std::string& url, const std::string& key, const std::string& value);

    /** Percent-encodes every byte but ASCII letters, digits and "-._~": a form or query value
        that can add no field. Text of the framework is encoded as its UTF-8 bytes. */
    static std::string escape (const std::string& text);
    static std::string escape (const juce::String& text);
    static std::string escape (const char* text);
};

/** Cuts the text at every separator; a trailing separator adds no empty piece. */
std::vector<std::string>& split (const std::string& text, char separator, std::vector<std::string>& pieces);
std::vector<std::string> split (const std::string& text, char separator);
