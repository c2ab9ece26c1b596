// The local service's request bodies over real HTTP, from a person who has not logged in: the
// program started as ./run.sh starts it, sent bodies no client request carries. A body that
// declares a length past the service's bound, or comes in chunks, is answered from its headers
// before any of it is sent; a JSON body whose bytes are not UTF-8 (an overlong quote, which
// the framework would read as '"', before brackets) is refused, and the service goes on.

#include "support/client/LocalServiceProgram.h"
#include "support/client/FakeService.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

namespace LocalServiceRequestBodiesTestFile
{

namespace
{
    int portOf (const juce::String& site)
    {
        return site.fromLastOccurrenceOf (":", false, false).getIntValue();
    }

    /** Sends the request's head alone and reads what comes back until the service closes the
        connection or 20 s pass; empty when nothing came. */
    std::string answerToHead (int port, const std::string& head)
    {
        const int sock = ::socket (AF_INET, SOCK_STREAM, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_port = htons ((uint16_t) port);
        address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
        std::string answer;

        if (::connect (sock, reinterpret_cast<sockaddr*> (&address), sizeof (address)) == 0
            && ::send (sock, head.data(), head.size(), MSG_NOSIGNAL) == (ssize_t) head.size())
        {
            const auto end = juce::Time::getMillisecondCounter() + 20000;
            for (char buffer[4096];;)
            {
                const auto now = juce::Time::getMillisecondCounter();
                pollfd ready { sock, POLLIN, 0 };
                if (now >= end || ::poll (&ready, 1, (int) (end - now)) <= 0)
                    break;
                const auto got = ::recv (sock, buffer, sizeof (buffer), 0);
                if (got <= 0)
                    break;
                answer.append (buffer, (size_t) got);
            }
        }

        ::close (sock);
        return answer;
    }

    int statusOf (const std::string& answer)
    {
        return answer.rfind ("HTTP/1.1 ", 0) == 0 ? std::atoi (answer.c_str() + 9) : 0;
    }

    struct Reply
    {
        int status = 0;
        std::string body;
    };

    Reply post (const juce::String& site, const std::string& path, const std::string& body)
    {
        httplib::Client client (site.toStdString());
        client.set_keep_alive (false);
        client.set_connection_timeout (10);
        client.set_read_timeout (30);
        const auto result = client.Post (path.c_str(), body, "application/json");
        return result ? Reply { result->status, result->body } : Reply {};
    }

    /** A well-formed upload description, and that the service answers it as it should. */
    void expectTheServiceAnswers (const juce::String& site)
    {
        const auto hash = std::string (64, 'a');
        const auto reply = post (site, "/api/media/", R"([{"name": "kick.wav", "hash": ")" + hash + R"("}])");
        ASSERT_EQ (reply.status, 200) << "the service no longer answers";
        const auto answer = juce::JSON::parse (juce::String (reply.body));
        ASSERT_TRUE (answer.isArray()) << reply.body;
        EXPECT_TRUE (answer[0].getProperty ("url", "").toString().contains ("/storage/media/" + hash)) << reply.body;
    }
}

// Heads of bodies the service will not hold: refused before a byte of the body is sent (the
// service answers the head alone), and the connection is closed so that no byte of the body is
// ever read as a request. The service's own bound is far below a gigabyte.
TEST (LocalServiceRequestBodies, BodiesPastTheBoundAreRefusedFromTheirHead)
{
    if (! kvtest::LocalServiceProgram::isBuilt())
        GTEST_SKIP() << "the local service program is not built";
    ASSERT_LT (FakeService::maxRequestBytes, (size_t) 1000000000);

    kvtest::LocalServiceProgram program;
    ASSERT_TRUE (program.site.isNotEmpty());
    const auto port = portOf (program.site);

    const auto head = [] (const std::string& field)
    {
        return "POST /api/media/ HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n" + field + "\r\n\r\n";
    };

    const struct { const char* what; std::string head; int status; } cases[] = {
        { "1 GB", head ("Content-Length: 1000000000"), 413 },
        { "one byte past the bound", head ("Content-Length: " + std::to_string (FakeService::maxRequestBytes + 1)), 413 },
        { "a length past 64 bits", head ("Content-Length: 99999999999999999999999"), 413 },
        { "chunks of no declared length", head ("Transfer-Encoding: chunked"), 411 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto answer = answerToHead (port, c.head);
        EXPECT_EQ (statusOf (answer), c.status) << answer;
        EXPECT_NE (answer.find ("Connection: close"), std::string::npos) << answer;
    }

    expectTheServiceAnswers (program.site);
}

// JSON bodies whose bytes are not UTF-8 are refused by the service's door, which reads their
// bytes: the overlong quote hides no text from the check, the brackets behind it are never
// read as 65 531 nested lists, and the service answers the next request.
TEST (LocalServiceRequestBodies, OverlongFormsInABodyAreRefusedAndTheServiceGoesOn)
{
    if (! kvtest::LocalServiceProgram::isBuilt())
        GTEST_SKIP() << "the local service program is not built";

    kvtest::LocalServiceProgram program;
    ASSERT_TRUE (program.site.isNotEmpty());

    const auto overlong = [] (size_t bytes)
    {
        auto body = std::string ("[\"\xc0\xa2,");
        return body + std::string (bytes - body.size(), '[');
    };

    std::string overlongNines;
    for (int i = 0; i < 30; ++i)
        overlongNines += "\xc0\xb9";

    const struct { const char* what; std::string body; } cases[] = {
        { "50 KB", overlong (50000) },
        { "64 KiB", overlong (65536) },
        { "overlong digits past 64 bits", "[{\"name\": \"a\", \"size\": 1" + overlongNines + "}]" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto reply = post (program.site, "/api/media/", c.body);
        EXPECT_NE (reply.status, 0) << "no answer";
        EXPECT_EQ (reply.body.find ("/storage/"), std::string::npos) << reply.body;
        expectTheServiceAnswers (program.site);
    }
}

} // namespace LocalServiceRequestBodiesTestFile
