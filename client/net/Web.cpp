/*
 * Runs the client's REST calls over libcurl and turns their replies into text or JSON. The verb
 * functions go through perform(), which sets up one handle, blocks the calling thread and either
 * returns the decoded body of a 200 or 201 or throws a WEB::Exception. Callers hand that text to
 * listReply() or objectReply(), which throw the same type, so one catch block covers both steps.
 * The stall limit is shared by all threads, while the stop condition of AbortScope belongs to each
 * thread. globalInit() has to run before several threads make requests.
 */
#include "client/net/Web.h"

#include "client/model/IUserDataManager.h"
#include "common/net/KVReplyBuffer.h"
#include "platform/KVUtf8.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <sstream>

namespace
{
    // Every REST call carries the user's password: the built-in address speaks TLS. A local
    // service over plain http is chosen with KORVANTHELL_SITE.
    const char* const defaultSite = "https://www.korvanthell.com";

    enum class Verb { get, post, put, del };

    /** How long one call may wait for the service. Until its answer begins, the call's bound
        counts from the start (the connection included) or from the last request bytes that
        went out; the whole call, answer included, has its own bound (CURLOPT_TIMEOUT_MS). */
    struct Deadline
    {
        juce::uint32 lastMovedMs = juce::Time::getMillisecondCounter();
        curl_off_t sent = 0;
        juce::int64 boundMs = 0;
        bool answered = false;
        bool passed = false;
    };

    // Atomic because a setter may run while other threads start calls. A call reads them once, as
    // it sets up its handle, so a change leaves running calls alone.
    std::atomic<long> stallBytesPerSecond { WEB::CallStallLimit().minBytesPerSecond };
    std::atomic<long> stallSeconds { WEB::CallStallLimit().seconds };

    // libcurl calls this for each header line; the first one ends the wait for the answer's
    // beginning. Any return value other than the full byte count would make libcurl fail the
    // transfer.
    size_t noteAnswer (char*, size_t size, size_t count, void* deadline)
    {
        static_cast<Deadline*> (deadline)->answered = true;
        return size * count;
    }

    // libcurl calls this repeatedly during a transfer, also while no bytes move, and a non-zero
    // return ends the call with CURLE_ABORTED_BY_CALLBACK. It runs on the thread inside
    // curl_easy_perform(), so isAborted() reads the scope of the right thread.
    int abortWhenStoppedOrLate (void* clock, curl_off_t, curl_off_t, curl_off_t, curl_off_t upNow)
    {
        if (WEB::AbortScope::isAborted())
            return 1;

        auto& deadline = *static_cast<Deadline*> (clock);
        const auto now = juce::Time::getMillisecondCounter();
        // Upload progress restarts the wait, so a large body on a slow line is not taken for a
        // silent server.
        if (upNow != deadline.sent)
        {
            deadline.sent = upNow;
            deadline.lastMovedMs = now;
        }

        // The subtraction is unsigned, so it survives the counter's wrap at 2^32: from 4294967000
        // to 704 gives 1000 ms. The widening to 64 bits must come after it.
        if (! deadline.answered && (juce::int64) (now - deadline.lastMovedMs) > deadline.boundMs)
        {
            // A stop and a passed bound give the same libcurl code; this flag lets perform() tell
            // them apart.
            deadline.passed = true;
            return 1;
        }

        return 0;
    }

    // Blocks until the transfer ends. A null body means that none is sent. The body has to stay
    // unchanged meanwhile, since libcurl reads it in place.
    juce::String perform (Verb verb, const std::string& url, const std::string* body,
                          const std::string& userName, const std::string& password,
                          int64_t connectTimeoutSeconds, size_t maxReplyBytes)
    {
        CURL* handle = curl_easy_init();
        // Without a handle nothing is thrown: the caller gets an empty string, as for an empty
        // body, which listReply() and objectReply() refuse.
        if (handle == nullptr)
            return {};

        KVReplyBuffer reply (maxReplyBytes);
        char errorBuffer[CURL_ERROR_SIZE] = {};

        // At least one second, because libcurl takes a connect timeout of 0 as its own long
        // default and a low-speed time of 0 as no limit.
        const auto boundSeconds = juce::jmax ((int64_t) 1, connectTimeoutSeconds);
        Deadline deadline;
        deadline.boundMs = (juce::int64) boundSeconds * 1000;
        const auto wholeSeconds = WEB::wholeCallSeconds (boundSeconds, maxReplyBytes, body != nullptr ? body->size() : 0);

        curl_easy_setopt (handle, CURLOPT_CONNECTTIMEOUT, (long) boundSeconds);
        curl_easy_setopt (handle, CURLOPT_URL, url.c_str());
        WEB::limitToWebProtocols (handle);

        // GET is libcurl's default and needs no option. For PUT and DELETE only the method's name
        // is replaced; the body set below is still sent the way a POST sends it.
        if (verb == Verb::post)
            curl_easy_setopt (handle, CURLOPT_POST, 1L);
        else if (verb == Verb::put)
            curl_easy_setopt (handle, CURLOPT_CUSTOMREQUEST, "PUT");
        else if (verb == Verb::del)
            curl_easy_setopt (handle, CURLOPT_CUSTOMREQUEST, "DELETE");

        if (body != nullptr)
        {
            // The explicit size lets the body hold zero bytes; without it libcurl would measure
            // the text up to the first one.
            curl_easy_setopt (handle, CURLOPT_POSTFIELDSIZE, (long) body->size());
            curl_easy_setopt (handle, CURLOPT_POSTFIELDS, body->data());
        }

        // A reply that declares no length, such as a chunked one, can only be measured as it
        // arrives; reply.tooLong tells afterwards whether it passed the bound.
        curl_easy_setopt (handle, CURLOPT_WRITEFUNCTION, KVReplyBuffer::append);
        curl_easy_setopt (handle, CURLOPT_WRITEDATA, &reply);
        // A declared length past the bound fails before the body comes.
        curl_easy_setopt (handle, CURLOPT_MAXFILESIZE_LARGE, (curl_off_t) maxReplyBytes);

        // An empty user name sends no credentials at all, even if a password was given.
        if (! userName.empty())
        {
            curl_easy_setopt (handle, CURLOPT_HTTPAUTH, (long) CURLAUTH_BASIC);
            curl_easy_setopt (handle, CURLOPT_USERNAME, userName.c_str());
            curl_easy_setopt (handle, CURLOPT_PASSWORD, password.c_str());
        }

        curl_easy_setopt (handle, CURLOPT_ERRORBUFFER, errorBuffer);

        // A server that accepts and never answers fails the call within the call's own bound;
        // one that answers too slowly (a trickle) fails it at the stall limit or, at the
        // latest, at the whole call's bound; the task the call works for can abandon it at
        // any moment.
        curl_easy_setopt (handle, CURLOPT_HEADERFUNCTION, noteAnswer);
        curl_easy_setopt (handle, CURLOPT_HEADERDATA, &deadline);
        curl_easy_setopt (handle, CURLOPT_TIMEOUT_MS, (long) (wholeSeconds * 1000));
        curl_easy_setopt (handle, CURLOPT_LOW_SPEED_LIMIT, stallBytesPerSecond.load());
        // The shorter window wins: with the default 30 seconds, a call bound of 10 gives 10 and a
        // call bound of 60 keeps 30.
        curl_easy_setopt (handle, CURLOPT_LOW_SPEED_TIME, juce::jmin (stallSeconds.load(), (long) boundSeconds));
        curl_easy_setopt (handle, CURLOPT_XFERINFOFUNCTION, abortWhenStoppedOrLate);
        curl_easy_setopt (handle, CURLOPT_XFERINFODATA, &deadline);
        // libcurl calls the progress function only with this set to 0; otherwise neither a stop
        // nor the wait for an answer would be checked.
        curl_easy_setopt (handle, CURLOPT_NOPROGRESS, 0L);
        // Keeps libcurl's time-outs from using signals, which are unsuitable in a process with
        // several threads.
        curl_easy_setopt (handle, CURLOPT_NOSIGNAL, 1L);

        // A stop that is already set opens no connection. It throws the same code as a stop during
        // the transfer, so callers need one case for both.
        if (WEB::AbortScope::isAborted())
        {
            curl_easy_cleanup (handle);
            throw WEB::Exception { (int64_t) CURLE_ABORTED_BY_CALLBACK, curl_easy_strerror (CURLE_ABORTED_BY_CALLBACK), {} };
        }

        const CURLcode result = curl_easy_perform (handle);
        const std::string resultText = curl_easy_strerror (result);
        long status = 0;
        curl_easy_getinfo (handle, CURLINFO_RESPONSE_CODE, &status);
        // Released before the checks below, since each of them may throw; the status has to be
        // read before this.
        curl_easy_cleanup (handle);

        // Comes before the general check because a write callback that refuses bytes ends the
        // transfer as a mere write error. Both ways of passing the bound thus give one code and
        // one sentence.
        if (reply.tooLong || result == CURLE_FILESIZE_EXCEEDED)
            throw WEB::Exception { (int64_t) CURLE_FILESIZE_EXCEEDED,
                                   "The reply is larger than " + std::to_string (maxReplyBytes) + " bytes", {} };

        // A call that waited its whole bound failed as a time-out: the service is unreachable.
        if (result == CURLE_ABORTED_BY_CALLBACK && deadline.passed)
            throw WEB::Exception { (int64_t) CURLE_OPERATION_TIMEDOUT, curl_easy_strerror (CURLE_OPERATION_TIMEDOUT),
                                   "No answer within " + std::to_string (boundSeconds) + " seconds" };

        // A stop through AbortScope also ends here, with its own code, and so does not count as
        // unreachable.
        if (result != CURLE_OK)
        {
            errorBuffer[CURL_ERROR_SIZE - 1] = 0;
            throw WEB::Exception { (int64_t) result, resultText, std::string (errorBuffer) };
        }

        // Clearing the lowest bit maps 200 and 201 to 200, while 202 and 204 keep their values and
        // throw. Redirects are not followed, so a 302 throws as well. The empty texts mark the
        // code as an HTTP status for isUnreachable().
        if ((status & ~1L) != 200)
            throw WEB::Exception { (int64_t) status, {}, {} };

        return WEB::decodeReply (reply.bytes);
    }
}

std::string URL_GENERAL()
{
    std::string site = defaultSite;

    // A variable that is set but empty counts as unset. It is read anew on each call.
    if (const char* configured = std::getenv ("KORVANTHELL_SITE"))
        if (*configured != 0)
            site = configured;

    // Paths are appended with their own "/", so a site ending in "//" loses both.
    while (! site.empty() && site.back() == '/')
        site.pop_back();

    return site;
}

std::string URL_BASE()
{
    return URL_GENERAL() + "/api";
}

namespace WEB
{
    void Exception::handleException (Exception&) {}

    bool Exception::isUnreachable() const
    {
        // A status has no texts; libcurl's codes always come with one.
        if (message.empty())
            return false;

        // From here the code is libcurl's or refusedReplyCode. A stop, an oversized reply and a
        // refused reply take the default branch, as none of them shows that the service was out of
        // reach.
        switch (code)
        {
            case CURLE_COULDNT_RESOLVE_PROXY:
            case CURLE_COULDNT_RESOLVE_HOST:
            case CURLE_COULDNT_CONNECT:
            case CURLE_OPERATION_TIMEDOUT:
                return true;
            default:
                return false;
        }
    }

    // With a bound of 20, a list call without a body gets 20 + 40 = 60 seconds, and a record call
    // that sends 1 MiB gets 20 + 16 = 36. Any reply bound above recordReplyBytes counts as a list,
    // and a body under 64 KiB adds nothing, since the division drops the remainder.
    int64_t wholeCallSeconds (int64_t boundSeconds, size_t maxReplyBytes, size_t bodyBytes)
    {
        const auto bound = std::max ((int64_t) 1, boundSeconds);
        const auto forTheList = maxReplyBytes > recordReplyBytes ? bound * 2 : (int64_t) 0;
        const auto forTheBody = (int64_t) (bodyBytes / bodyBytesPerSecond);
        return bound + forTheList + forTheBody;
    }

    void setCallStallLimit (CallStallLimit limit)
    {
        // Zero would switch libcurl's low-speed check off, so both values are kept at 1 or more.
        stallBytesPerSecond.store (std::max (1L, limit.minBytesPerSecond));
        stallSeconds.store (std::max (1L, limit.seconds));
    }

    CallStallLimit getCallStallLimit()
    {
        return { stallBytesPerSecond.load(), stallSeconds.load() };
    }

    // Each thread starts with no flag and without following its own exit, so calls outside any
    // scope are not abandoned.
    thread_local AbortScope::Stop AbortScope::current;

    // Only the flag's address is kept, so the flag must outlive the scope. The outer condition is
    // saved before the body replaces it.
    AbortScope::AbortScope (const std::atomic<bool>& stopFlag)
        : previous (current)
    {
        current = { &stopFlag, false };
    }

    // Replaces the outer condition and does not add to it. Likewise, a flag scope opened inside
    // this one hides the thread's exit request until it ends.
    AbortScope::AbortScope()
        : previous (current)
    {
        current = { nullptr, true };
    }

    // Restoring works only if scopes end on their own thread in reverse order, which local
    // variables ensure.
    AbortScope::~AbortScope()
    {
        current = previous;
    }

    // On a thread that JUCE did not start, the second condition is false, so only a flag can stop
    // its calls.
    bool AbortScope::isAborted()
    {
        return (current.flag != nullptr && current.flag->load())
            || (current.followsThread && juce::Thread::currentThreadShouldExit());
    }

    void limitToWebProtocols (void* curlHandle)
    {
        // Requests and redirects may only speak HTTP; an address of any other scheme fails.
        auto* handle = static_cast<CURL*> (curlHandle);
       #if LIBCURL_VERSION_NUM >= 0x075500
        curl_easy_setopt (handle, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt (handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
       #else
        // curl_easy_setopt() is variadic and converts nothing, so the mask must be passed as a
        // long.
        curl_easy_setopt (handle, CURLOPT_PROTOCOLS, (long) (CURLPROTO_HTTP | CURLPROTO_HTTPS));
        curl_easy_setopt (handle, CURLOPT_REDIR_PROTOCOLS, (long) (CURLPROTO_HTTP | CURLPROTO_HTTPS));
       #endif
    }

    void globalInit()
    {
        // Further calls do nothing. Without this, the first curl_easy_init() would do the set-up
        // itself, which is risky when several threads reach it together.
        static std::once_flag once;
        std::call_once (once, [] { curl_global_init (CURL_GLOBAL_DEFAULT); });
    }

    // Passes a null body, not an empty one: setting even an empty body would turn the request into
    // a POST.
    juce::String GET (const std::string& url, const std::string& userName,
                      const std::string& password, int64_t connectTimeoutSeconds,
                      size_t maxReplyBytes)
    {
        return perform (Verb::get, url, nullptr, userName, password, connectTimeoutSeconds, maxReplyBytes);
    }

    juce::String POST (const std::string& url, const std::string& body, const std::string& userName,
                       const std::string& password, int64_t connectTimeoutSeconds,
                       size_t maxReplyBytes)
    {
        return perform (Verb::post, url, &body, userName, password, connectTimeoutSeconds, maxReplyBytes);
    }

    juce::String PUT (const std::string& url, const std::string& body, const std::string& userName,
                      const std::string& password, int64_t connectTimeoutSeconds,
                      size_t maxReplyBytes)
    {
        return perform (Verb::put, url, &body, userName, password, connectTimeoutSeconds, maxReplyBytes);
    }

    juce::String HTTP_DELETE (const std::string& url, const std::string& body, const std::string& userName,
                              const std::string& password, int64_t connectTimeoutSeconds,
                              size_t maxReplyBytes)
    {
        return perform (Verb::del, url, &body, userName, password, connectTimeoutSeconds, maxReplyBytes);
    }

    namespace
    {
        juce::var readReply (const juce::String& reply, KVSafeJson::Limits limits, bool wantsList)
        {
            // A stop function supplied by the caller takes precedence. The limits are a copy, so
            // the caller's own stay as they were.
            if (! limits.shouldStop)
                limits.shouldStop = [] { return AbortScope::isAborted(); };

            const char* const wanted = wantsList ? "a JSON list" : "a JSON object";
            juce::var value;
            const auto read = KVSafeJson::parseBytes (reply.toRawUTF8(), reply.getNumBytesAsUTF8(), value, limits);

            juce::String reason;
            // The order matters: a void value would fail the shape test too and be reported as the
            // wrong shape. For "[]" where an object is wanted, the reason is "a list".
            if (read.failed())
                reason = read.getErrorMessage();
            else if (value.isVoid())
                reason = "an empty reply";
            else if (wantsList ? ! value.isArray() : value.getDynamicObject() == nullptr)   // a list is an object to the framework
                reason = wantsList ? "an object" : "a list";

            // A stop during the reading is thrown from here too, as a refused reply. The message
            // is not empty, so isUnreachable() does not take the code for a status.
            if (reason.isNotEmpty())
                throw Exception { refusedReplyCode, "The service's reply is not " + std::string (wanted),
                                  reason.toStdString() };

            return value;
        }
    }

    juce::var listReply (const juce::String& reply, KVSafeJson::Limits limits)
    {
        return readReply (reply, std::move (limits), true);
    }

    juce::var objectReply (const juce::String& reply, KVSafeJson::Limits limits)
    {
        return readReply (reply, std::move (limits), false);
    }

    juce::String decodeReply (const std::string& bytes)
    {
        return decodeUtf8WithReplacement (bytes.data(), bytes.size());
    }

    bool isWebAddress (const juce::String& address)
    {
        const auto lower = address.toLowerCase();
        return lower.startsWith ("http://") || lower.startsWith ("https://");
    }
}

// These accessors only pass values to and from the manager. The REST calls take their credentials
// as arguments and do not look here.
void Api::set_username (const std::string& userName) { IUserDataManager::getManager()->setUN (userName); }
void Api::set_password (const std::string& password) { IUserDataManager::getManager()->setPW (password); }
std::string Api::username() { return IUserDataManager::getManager()->getUN(); }
std::string Api::password() { return IUserDataManager::getManager()->getPW(); }
void Api::set_url (const std::string& url) { IUserDataManager::getManager()->setApiURL (url); }

std::string Api::query_param (const std::string& url, const std::string& key, const std::string& value)
{
    std::string suffix;

    if (url.size() >= 7 && url.compare (0, 7, "http://") == 0 && url.find ('/', 7) == std::string::npos)
        suffix += "/";

    // The first parameter gets "?" and later ones "&": "x/list" with q and "a b" becomes
    // "x/list?q=a%20b", and adding n and "2" then appends "&n=2". Only the value is escaped, so
    // the key must already be plain.
    suffix += url.find ('?') == std::string::npos ? "?" : "&";
    suffix += key;
    suffix += "=";
    suffix += escape (value);
    return url + suffix;
}

std::string Api::escape (const std::string& text)
{
    static const char* const hex = "0123456789ABCDEF";
    std::string out;
    // Three characters per byte is the worst case, so the text never has to grow.
    out.reserve (text.size() * 3);

    // The bytes must be unsigned: as a negative char, 0xC3 would index outside the hex table.
    for (const unsigned char c : text)
    {
        const bool unreserved = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
                                || c == '-' || c == '.' || c == '_' || c == '~';
        if (unreserved)
        {
            out += (char) c;
        }
        else
        {
            // The high half of the byte comes first: a blank, 0x20, gives "%20", and the two UTF-8
            // bytes of "é" give "%C3%A9".
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }

    return out;
}

std::string Api::escape (const juce::String& text)
{
    return escape (text.toStdString());
}

// A null pointer gives an empty string. Without this overload a literal would be ambiguous between
// the two string types.
std::string Api::escape (const char* text)
{
    return escape (std::string (text != nullptr ? text : ""));
}

// Appends to what the vector already holds and returns the same vector. "a,,b," cut at "," adds
// "a", "" and "b"; an empty text adds nothing.
std::vector<std::string>& split (const std::string& text, char separator, std::vector<std::string>& pieces)
{
    std::istringstream stream (text);
    std::string piece;

    while (std::getline (stream, piece, separator))
        pieces.push_back (piece);

    return pieces;
}

std::vector<std::string> split (const std::string& text, char separator)
{
    std::vector<std::string> pieces;
    // The returned reference is copied into the result before the local vector goes away.
    return split (text, separator, pieces);
}
