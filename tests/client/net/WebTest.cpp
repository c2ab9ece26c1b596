/*
 * Drives the WEB request functions against a FakeService that each network test sets up for
 * itself, and checks the reply, the request that was sent, or the WEB::Exception that a failure
 * throws. Those tests register their replies first, then make the calls, then read the recorded
 * requests back. The remaining tests need no service and check text helpers through tables:
 * decoding, shape checks, escaping, address checks and splitting. The stall limit and the user's
 * credentials outlast a single call, so the tests that change them set them back at their end.
 */
#include "client/net/Web.h"
#include "support/KVTestUtils.h"
#include "support/client/FakeService.h"
#include "support/client/StalledRequests.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace WebTestFile
{

namespace
{
    // Lets one loop put all four verbs through the same checks. The request body and the time
    // bound are fixed inside each function, so a test supplies only the address and the
    // credentials.
    struct Call
    {
        // Also the method name the service is expected to record, so the row for HTTP_DELETE says
        // "DELETE".
        const char* verb;
        std::function<juce::String (const std::string& url, const std::string& user, const std::string& pass)> run;
    };

    // The bound of 30 seconds is far above what a local reply needs, so a test that uses these
    // calls does not end by timeout. GET takes no body; the other three send "a=1".
    std::vector<Call> allVerbs()
    {
        return {
            { "GET", [] (auto& u, auto& n, auto& p) { return WEB::GET (u, n, p, 30); } },
            { "POST", [] (auto& u, auto& n, auto& p) { return WEB::POST (u, "a=1", n, p, 30); } },
            { "PUT", [] (auto& u, auto& n, auto& p) { return WEB::PUT (u, "a=1", n, p, 30); } },
            { "DELETE", [] (auto& u, auto& n, auto& p) { return WEB::HTTP_DELETE (u, "a=1", n, p, 30); } },
        };
    }

    // Returns a copy of the exception, so that a test can check its fields after the catch block
    // has ended. Each expected failure also passes through handleException on the way.
    WEB::Exception callExpectingThrow (const std::function<void()>& call)
    {
        try
        {
            call();
        }
        catch (WEB::Exception& e)
        {
            WEB::Exception::handleException (e);
            return e;
        }
        // ADD_FAILURE marks the test as failed but lets it run on. The fatal ASSERT macros cannot
        // be used here, because they need a function that returns void.
        ADD_FAILURE() << "no WEB::Exception was thrown";
        return {};
    }
}

TEST (RestCalls, SiteAddressIsASettingWithoutTrailingSlash)
{
    {
        // Ends with its block, before the second part of the test sets the same variable. The
        // slash at the end of the value must go, or the base address would read "8123//api".
        kvtest::ScopedEnv env ("KORVANTHELL_SITE", "http://127.0.0.1:8123/");
        EXPECT_EQ (URL_GENERAL(), "http://127.0.0.1:8123");
        EXPECT_EQ (URL_BASE(), "http://127.0.0.1:8123/api");
    }
    // A null value stands for no setting at all, so the built-in address is what the lines below
    // see, even on a machine that has the variable set.
    kvtest::ScopedEnv cleared ("KORVANTHELL_SITE", nullptr);
    // The built-in address carries the password over TLS only.
    EXPECT_EQ (URL_GENERAL().rfind ("https://", 0), 0u);
    EXPECT_NE (URL_GENERAL().back(), '/');
    EXPECT_EQ (URL_BASE(), URL_GENERAL() + "/api");
}

TEST (RestCalls, EveryVerbReturnsTheReplyOn200And201AndSendsItsMethodAndBody)
{
    FakeService service;
    service.on ("*", "/api/ok", FakeReply::json (R"({"success":true})", 200));
    service.on ("*", "/api/created", FakeReply::json (R"({"id":5})", 201));

    for (const auto& call : allVerbs())
    {
        SCOPED_TRACE (call.verb);
        // Without this the second verb would find four recorded requests instead of its own two.
        service.clearRequests();
        EXPECT_EQ (call.run (service.site() + "/api/ok", "anna", "secret"), R"({"success":true})");
        EXPECT_EQ (call.run (service.site() + "/api/created", "anna", "secret"), R"({"id":5})");

        const auto sent = service.requests();
        // Fatal on purpose: the lines below index both entries.
        ASSERT_EQ (sent.size(), 2u);
        EXPECT_EQ (sent[0].method, call.verb);
        if (std::string (call.verb) != "GET")
            EXPECT_EQ (sent[0].body, "a=1");
        // HTTP Basic with the user's name and password: "anna:secret".
        EXPECT_EQ (sent[0].header ("Authorization"), "Basic YW5uYTpzZWNyZXQ=");
    }
}

// Only 200 and 201 count as success, so even 204, a success in HTTP's own terms, throws. The empty
// texts set a status apart from a failed transfer, which brings libcurl's words along.
TEST (RestCalls, AnyOtherStatusThrowsTheStatusWithTwoEmptyTexts)
{
    FakeService service;
    service.on ("GET", "/api/204", FakeReply::withStatus (204));
    // The target answers 200, so a call that followed the redirect would return "{}" and throw
    // nothing.
    service.on ("GET", "/api/302", FakeReply::redirect (service.site() + "/api/target"));
    service.on ("GET", "/api/target", FakeReply::json ("{}"));
    service.on ("GET", "/api/401", FakeReply::json (R"({"error":"no"})", 401));
    service.on ("GET", "/api/500", FakeReply::text ("boom", 500));

    for (int status : { 204, 302, 401, 500 })
    {
        SCOPED_TRACE (status);
        const auto e = callExpectingThrow ([&] { WEB::GET (service.site() + "/api/" + std::to_string (status), "u", "p", 30); });
        EXPECT_EQ (e.code, status);
        EXPECT_TRUE (e.message.empty());
        EXPECT_TRUE (e.errorBuffer.empty());
    }

    // The redirect was not followed.
    EXPECT_TRUE (service.requestsTo ("GET", "/api/target").empty());
}

// A reply is kept in memory only up to the bound of what it carries: one byte more stops the
// transfer and fails with a sentence that names the bound, whether the reply declared its
// length or not. A list's call takes more than a record's.
TEST (RestCalls, AReplyPastItsBoundIsRefusedWithAClearError)
{
    // Exactly at the bound, which must still pass; the next text is one byte over it. Spaces will
    // do because these calls return the text without reading it as JSON.
    const std::string fits (WEB::recordReplyBytes, ' ');
    const std::string tooLong (WEB::recordReplyBytes + 1, ' ');

    FakeService service;
    service.on ("*", "/api/fits", FakeReply::json (fits));
    service.on ("*", "/api/long", FakeReply::json (tooLong));
    // With no declared length the excess shows only while the bytes are being counted, so this
    // takes another path to the same error.
    service.on ("*", "/api/long-unannounced", FakeReply::json (tooLong).noLength());

    for (const auto& call : allVerbs())
    {
        SCOPED_TRACE (call.verb);
        EXPECT_EQ ((size_t) call.run (service.site() + "/api/fits", "u", "p").length(), fits.size());

        for (const auto* path : { "/api/long", "/api/long-unannounced" })
        {
            SCOPED_TRACE (path);
            const auto e = callExpectingThrow ([&] { call.run (service.site() + path, "u", "p"); });
            // The code field holds an HTTP status or a libcurl code, depending on what failed.
            // Here the status was 200, yet the transfer itself was stopped.
            EXPECT_EQ (e.code, (int64_t) CURLE_FILESIZE_EXCEEDED);
            // The number is written out, 4 * 1024 * 1024, so a change of recordReplyBytes has to
            // be made here too.
            EXPECT_EQ (e.message, "The reply is larger than 4194304 bytes");
            EXPECT_FALSE (e.isUnreachable());
        }
    }

    // The same 4194305 bytes that were refused above pass under the bound for lists.
    EXPECT_EQ ((size_t) WEB::GET (service.site() + "/api/long-unannounced", "u", "p", 30, WEB::listReplyBytes).length(),
               tooLong.size());
    // The bound and the number in the sentence both follow the argument, not a fixed constant.
    const auto e = callExpectingThrow ([&] { WEB::GET (service.site() + "/api/long", "u", "p", 30, 1000); });
    EXPECT_EQ (e.message, "The reply is larger than 1000 bytes");
}

// An empty reply is no failure at this level, as long as the status is 200. It is refused only
// when a list or an object is read from it.
TEST (RestCalls, EmptyBodyWith200ReturnsEmptyText)
{
    FakeService service;
    service.on ("GET", "/api/empty", FakeReply::text ("", 200));
    EXPECT_EQ (WEB::GET (service.site() + "/api/empty", "u", "p", 30), juce::String());
}

// The password is given on purpose: the user name alone decides whether the header is sent.
TEST (RestCalls, EmptyUserNameSendsNoAuthorizationHeader)
{
    FakeService service;
    service.on ("*", "/api/anon", FakeReply::json ("{}"));

    for (const auto& call : allVerbs())
        call.run (service.site() + "/api/anon", "", "a password");

    const auto sent = service.requests();
    ASSERT_EQ (sent.size(), 4u);
    for (const auto& request : sent)
        EXPECT_FALSE (request.hasHeader ("Authorization")) << request.method;
}

TEST (RestCalls, PutAndDeleteWithEmptyBodySendZeroLength)
{
    FakeService service;
    service.on ("*", "/api/thing", FakeReply::json ("{}"));

    WEB::PUT (service.site() + "/api/thing", "", "u", "p", 30);
    WEB::HTTP_DELETE (service.site() + "/api/thing", "", "u", "p", 30);

    const auto sent = service.requests();
    ASSERT_EQ (sent.size(), 2u);
    EXPECT_EQ (sent[0].method, "PUT");
    EXPECT_EQ (sent[1].method, "DELETE");
    for (const auto& request : sent)
    {
        // An explicit zero tells the service that the body is empty, so it has no reason to wait
        // for one.
        EXPECT_EQ (request.header ("Content-Length"), "0") << request.method;
        EXPECT_TRUE (request.body.empty());
    }
}

TEST (RestCalls, RefusedConnectionThrowsCurlCodeSevenWithItsTexts)
{
    // Learned from a service that is gone by the end of the block, so that the call meets a port
    // where nothing listens any more.
    int closedPort = 0;
    {
        FakeService gone;
        closedPort = gone.port();
    }

    const auto e = callExpectingThrow ([&] { WEB::GET ("http://127.0.0.1:" + std::to_string (closedPort) + "/api/x", "u", "p", 30); });
    EXPECT_EQ (e.code, CURLE_COULDNT_CONNECT);
    EXPECT_EQ (e.message, curl_easy_strerror (CURLE_COULDNT_CONNECT));
    EXPECT_FALSE (e.errorBuffer.empty());
}

// The verbs are listed anew because allVerbs() waits up to 30 seconds, and here the bound itself
// is under test.
TEST (RestCalls, AServiceThatAcceptsAndNeverAnswersFailsTheCallAsUnreachableWithinItsBound)
{
    // Each verb's request is held far beyond the call's bound of one second; the stall
    // limit's minute is far beyond the hold.
    const Call calls[] = {
        { "GET", [] (auto& u, auto& n, auto& p) { return WEB::GET (u, n, p, 1); } },
        { "POST", [] (auto& u, auto& n, auto& p) { return WEB::POST (u, "a=1", n, p, 1); } },
        { "PUT", [] (auto& u, auto& n, auto& p) { return WEB::PUT (u, "a=1", n, p, 1); } },
        { "DELETE", [] (auto& u, auto& n, auto& p) { return WEB::HTTP_DELETE (u, "a=1", n, p, 1); } },
    };

    FakeService service;
    for (const auto& call : calls)
    {
        SCOPED_TRACE (call.verb);
        // Made anew for each verb, so one verb's hold is over before the next verb's begins.
        kvtest::StalledRequests held (service, call.verb, "/api/held");

        const auto e = callExpectingThrow ([&] { call.run (service.site() + "/api/held", "u", "p"); });
        // Still held after the call has returned means that the call gave up by itself, and did
        // not end because the service let go.
        EXPECT_FALSE (held.areReleased()) << "the call waited for the service";
        EXPECT_EQ (e.code, CURLE_OPERATION_TIMEDOUT);
        EXPECT_TRUE (e.isUnreachable());
    }
}

TEST (RestCalls, ATrickledAnswerEndsWithinTheWholeCallsBound)
{
    // Ten bytes every 100 ms: 100 bytes a second, above a stall limit of one byte a second,
    // so only the whole call's bound can end it long before its 40 s of body are out.
    WEB::setCallStallLimit ({ 1, 60 });
    FakeService service;
    service.on ("GET", "/api/slow", FakeReply::json (std::string (4000, ' ') + "[]").trickle (10, 100));

    // The reply bound is part of the row because the time allowed for a whole call is worked out
    // from it.
    struct Row { const char* what; size_t maxReplyBytes; };
    const Row rows[] = { { "a record", WEB::recordReplyBytes }, { "a whole list", WEB::listReplyBytes } };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        // Must get the same seconds and reply bound as the GET below, or the measured time is
        // compared with another call's limit.
        const auto whole = WEB::wholeCallSeconds (1, row.maxReplyBytes, 0);
        const auto started = juce::Time::getMillisecondCounterHiRes();
        const auto e = callExpectingThrow ([&] { WEB::GET (service.site() + "/api/slow", "u", "p", 1, row.maxReplyBytes); });
        const auto tookSeconds = (juce::Time::getMillisecondCounterHiRes() - started) / 1000.0;

        EXPECT_EQ (e.code, CURLE_OPERATION_TIMEDOUT);
        EXPECT_LT (tookSeconds, (double) whole + 1.5);
        // The lower limit matters as much as the upper one: a call cut off too early would also
        // report a timeout.
        EXPECT_GE (tookSeconds, (double) whole - 0.5);
    }

    // Back to the default, which later tests in the same process rely on.
    WEB::setCallStallLimit ({});
}

TEST (RestCalls, AnAnswerSlowerThanTheStallLimitFailsWithinTheStallWindow)
{
    // The call's own bound is a minute; a stall window of one second stands in for the
    // default one, at the default speed.
    WEB::setCallStallLimit ({ WEB::CallStallLimit().minBytesPerSecond, 1 });
    FakeService service;

    // A piece goes out every 400 ms, so the speed is piece / 0.4: 1 gives 2.5, 40 gives 100 and
    // 1600 gives 4000 bytes a second. The middle row keeps sending and must still fail, so the
    // default speed has to lie between the last two.
    struct Row { const char* what; long piece; bool fails; };
    const Row rows[] = {
        { "2.5 bytes a second", 1, true },
        { "100 bytes a second", 40, true },
        { "4 KB a second", 1600, false },
    };

    // Each turn registers the same path again, and the new reply has to take the place of the
    // previous row's.
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        // Pieces every 400 ms; the body takes five pieces of the fastest row.
        service.on ("GET", "/api/slow", FakeReply::json ("[" + std::string (7998, ' ') + "]").trickle (row.piece, 400));

        const auto started = juce::Time::getMillisecondCounterHiRes();
        bool threw = false;
        // callExpectingThrow does not fit here, since the fastest row has to succeed.
        try
        {
            EXPECT_EQ (WEB::GET (service.site() + "/api/slow", "u", "p", 60).length(), 8000);
        }
        catch (WEB::Exception& e)
        {
            threw = true;
            EXPECT_EQ (e.code, CURLE_OPERATION_TIMEDOUT);
        }
        const auto tookSeconds = (juce::Time::getMillisecondCounterHiRes() - started) / 1000.0;

        EXPECT_EQ (threw, row.fails);
        // The fastest row needs about two seconds for its five pieces. The failing rows stay far
        // below the call's own 60 seconds, which shows that the stall window ended them.
        EXPECT_LT (tookSeconds, 5.0);
    }

    WEB::setCallStallLimit ({});
}

TEST (ReplyShapes, AReplyThatIsNotTheListOrObjectAskedForThrowsAsARefusedReply)
{
    // The two flags say which reader accepts the reply; with both false, each of them must throw.
    // The 129 nested arrays are well-formed JSON and are refused for their depth.
    struct Row { const char* what; std::string reply; bool list, object; };
    const Row rows[] = {
        { "a captive portal's page", "<!DOCTYPE html><html><body>Sign in to the Wi-Fi</body></html>", false, false },
        { "129 levels", std::string (129, '[') + std::string (129, ']'), false, false },
        { "an empty body", "", false, false },
        { "white space", " \r\n", false, false },
        { "an object", R"({"error":"maintenance"})", false, true },
        { "a list", R"([{"id":1}])", true, false },
        { "an empty list", "[]", true, false },
        { "an empty object", "{}", false, true },
        { "a bare number", "42", false, false },
        { "cut off", R"([{"id":1},)", false, false },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        const auto text = WEB::decodeReply (row.reply);

        for (const bool asList : { true, false })
        {
            const bool readable = asList ? row.list : row.object;
            try
            {
                const auto value = asList ? WEB::listReply (text) : WEB::objectReply (text);
                // Reached only when nothing was thrown, so a reply that should have been refused
                // fails here.
                EXPECT_TRUE (readable);
                EXPECT_TRUE (asList ? value.isArray() : value.getDynamicObject() != nullptr);
            }
            catch (WEB::Exception& e)
            {
                EXPECT_FALSE (readable);
                EXPECT_EQ (e.code, WEB::refusedReplyCode);
                EXPECT_FALSE (e.message.empty());
                EXPECT_FALSE (e.isUnreachable()) << "the service answered";
            }
        }
    }
}

TEST (ReplyShapes, AStopAskedForWhileAListIsReadRefusesIt)
{
    KVSafeJson::Limits limits;
    // Asks to stop from the very first check, so even a short and valid list is refused.
    limits.shouldStop = [] { return true; };
    EXPECT_THROW (WEB::listReply ("[1,2,3]", limits), WEB::Exception);

    // Without a stop of its own the reading follows the thread's abort scope.
    std::atomic<bool> stop { true };
    // Declared after the flag it watches, so it is gone before the flag is.
    const WEB::AbortScope scope (stop);
    EXPECT_THROW (WEB::listReply ("[1,2,3]"), WEB::Exception);
    // The same scope now lets the reading through: the flag is looked at during each reading, not
    // just when the scope is made.
    stop = false;
    EXPECT_EQ (WEB::listReply ("[1,2,3]").size(), 3);
}

TEST (RestCalls, AddressesThatLibcurlRejectsThrow)
{
    for (const std::string url : { "ftp://127.0.0.1/file", "file:///etc/passwd", "http://", "not an address" })
    {
        SCOPED_TRACE (url);
        const auto e = callExpectingThrow ([&] { WEB::GET (url, "", "", 5); });
        // The exact code is left open, because an unsupported scheme and a malformed address are
        // different errors in libcurl.
        EXPECT_NE (e.code, 0);
        EXPECT_FALSE (e.message.empty());
    }
}

TEST (RestCalls, ReplyThatIsNotUtf8IsReturnedWithoutCrashing)
{
    FakeService service;
    // In UTF-8 the byte e9 opens a sequence of three bytes, but a space follows it, and ff and fe
    // occur in no valid text. The declared charset does not help: the test expects U+FFFD, not an
    // accented letter.
    const std::string latin1 = "caf\xe9 \xff\xfe end";
    service.on ("GET", "/api/latin", FakeReply::text (latin1, 200, "text/plain; charset=iso-8859-1"));

    const auto reply = WEB::GET (service.site() + "/api/latin", "u", "p", 30);
    EXPECT_TRUE (reply.startsWith ("caf"));
    EXPECT_TRUE (reply.endsWith (" end"));
    EXPECT_TRUE (reply.containsChar ((juce::juce_wchar) 0xfffd));
}

TEST (RestCalls, DecodeReplyKeepsValidUtf8AndReplacesBrokenSequences)
{
    // Broken input gives one U+FFFD for each bad byte: two for the cut-off e2 82 and the overlong
    // c0 af, three for the surrogate ed a0 80. The literals with "e" after \x9f are split because
    // the hex escape would otherwise take in the letter.
    struct Case { std::string bytes; juce::String expected; };
    const std::vector<Case> cases {
        { "", "" },
        { "plain", "plain" },
        { "gr\xc3\xbc\xc3\x9f" "e", juce::String (juce::CharPointer_UTF8 ("gr\xc3\xbc\xc3\x9f" "e")) },
        { "a\xc3", juce::String ("a") + juce::String::charToString (0xfffd) },
        { "\xe2\x82", juce::String::charToString (0xfffd) + juce::String::charToString (0xfffd) },
        { "\xc0\xaf", juce::String::charToString (0xfffd) + juce::String::charToString (0xfffd) },
        { "x\xed\xa0\x80y", "x" + juce::String::charToString (0xfffd) + juce::String::charToString (0xfffd) + juce::String::charToString (0xfffd) + "y" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (WEB::decodeReply (c.bytes), c.expected) << c.bytes;
}

TEST (ApiHelpers, QueryParamTable)
{
    // The separator is "&" once the address has a "?". The value is escaped, so "1,2" becomes
    // "1%2C2", while the key goes in as it is. The bare http host gains a slash before the "?",
    // the https one does not.
    struct Case { std::string url, key, value, expected; };
    const std::vector<Case> cases {
        { "http://example.org", "q", "x", "http://example.org/?q=x" },
        { "http://example.org/api/users", "full_info", "yes", "http://example.org/api/users?full_info=yes" },
        { "http://example.org/api/users?full_info=yes", "ids", "1,2", "http://example.org/api/users?full_info=yes&ids=1%2C2" },
        { "https://example.org", "q", "x", "https://example.org?q=x" },
        { "http://example.org", "a key", "two words", "http://example.org/?a key=two%20words" },
        { "http:/", "k", "v", "http:/?k=v" },
        { "", "k", "", "?k=" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (Api::query_param (c.url, c.key, c.value), c.expected) << c.url;
}

TEST (ApiHelpers, EscapeTableMatchesLibcurl)
{
    // The explicit length of 8 keeps the bytes after the nul, which a plain literal would lose.
    const std::vector<std::string> texts { "", "abcXYZ019", "-._~", "a b", "50%", "ä", "a/b?c=d&e",
                                           std::string ("nul\0byte", 8), "\xff\x01" };
    for (const auto& text : texts)
    {
        char* expected = curl_easy_escape (nullptr, text.data(), (int) text.size());
        EXPECT_EQ (Api::escape (text), std::string (expected)) << text;

        // Text of the framework is encoded as its UTF-8 bytes: the same form value.
        const auto utf8 = juce::String::fromUTF8 (text.data(), (int) text.size());
        // Skips texts that do not survive the way through juce::String, such as the one with a nul
        // byte, where that string ends early.
        if (utf8.toStdString() == text)
            EXPECT_EQ (Api::escape (utf8), std::string (expected)) << text;

        // libcurl allocated the escaped text, so it has to be released with libcurl's own
        // function.
        curl_free (expected);
    }
    EXPECT_EQ (Api::escape ("a b+c"), "a%20b%2Bc");
    EXPECT_EQ (Api::escape (juce::String::fromUTF8 ("E\xe2\x99\xaf & co")), "E%E2%99%AF%20%26%20co");
}

TEST (ApiHelpers, OnlyTheWebsOwnSchemesAreWebAddresses)
{
    struct Case { const char* address; bool web; };
    const std::vector<Case> cases {
        { "http://127.0.0.1:8080/x", true },
        { "https://storage.example.org/a?b=c", true },
        { "HTTP://EXAMPLE.ORG", true },
        { "HttpS://example.org", true },
        { "http://", true },
        { "", false },
        { "http:/example.org", false },
        { "https:example.org", false },
        { " http://example.org", false },
        { "ftp://127.0.0.1/x", false },
        { "file:///etc/passwd", false },
        { "httpx://example.org", false },
        { "example.org/http://", false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (WEB::isWebAddress (c.address), c.web) << c.address;
}

TEST (ApiHelpers, CredentialsGoThroughTheUserDataManager)
{
    Api::set_username ("nick");
    Api::set_password ("p@ss");
    Api::set_url (URL_BASE());
    EXPECT_EQ (Api::username(), "nick");
    EXPECT_EQ (Api::password(), "p@ss");
    // Emptied so that no later test finds this user's name or password.
    Api::set_username ("");
    Api::set_password ("");
}

TEST (Split, Table)
{
    // A separator ends a piece: two in a row give an empty piece between them, and one at the
    // start gives an empty first piece. One at the end adds nothing, and an empty text gives no
    // pieces.
    struct Case { std::string text; char separator; std::vector<std::string> expected; };
    const std::vector<Case> cases {
        { "two words", ' ', { "two", "words" } },
        { "two  words", ' ', { "two", "", "words" } },
        { "trailing ", ' ', { "trailing" } },
        { "", ' ', {} },
        { " leading", ' ', { "", "leading" } },
        { "a,b,,c", ',', { "a", "b", "", "c" } },
        { "ThreadEndMsg 12345", ' ', { "ThreadEndMsg", "12345" } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (split (c.text, c.separator), c.expected) << "'" << c.text << "'";

    // The form with a third argument appends to the vector and keeps what it already holds.
    std::vector<std::string> existing { "kept" };
    split ("x y", ' ', existing);
    EXPECT_EQ (existing, (std::vector<std::string> { "kept", "x", "y" }));
}

} // namespace WebTestFile
