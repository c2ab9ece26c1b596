#pragma once

// A stand-in for the service's server: plain HTTP on 127.0.0.1 with an ephemeral port, run
// inside the test process. It records every request and answers with the replies the test
// scripts per method and path. A path without a script answers 404.
//
// Adding a path is one line:
//     service.on ("GET", "/api/users/self", FakeReply::json (R"({"id": 7})"));
//     service.on ("GET", R"(/api/users/(\d+))", [] (const FakeRequest& r) { ... });

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace httplib { class Server; struct Response; }

struct FakeRequest
{
    std::string method, path, body;
    std::multimap<std::string, std::string> query;    // decoded query values
    std::multimap<std::string, std::string> headers;  // names as sent
    std::vector<std::string> pathMatches;              // capture groups of the path pattern

    std::string header (const std::string& name) const;
    bool hasHeader (const std::string& name) const;
    std::string queryValue (const std::string& key) const;
    /** The decoded value of one field of a URL-encoded form body, or empty. */
    std::string formValue (const std::string& key) const;
};

struct FakeReply
{
    int status = 200;
    std::string body;
    std::string contentType = "application/json";
    std::multimap<std::string, std::string> headers;
    int delayMs = 0;

    /** Faults of the body's delivery. Only the first sentBytes bytes of the body go out (-1:
        all of it), after the whole body's Content-Length unless withoutLength, in which case
        the body ends where the connection ends. With stallMs the connection then stays open
        that long, silent, before it ends. */
    long sentBytes = -1;
    bool withoutLength = false;
    int stallMs = 0;

    /** A server that sends more than it says: when above 0, the body goes out without a
        length (chunked) and filler bytes follow it until this many bytes have gone out in
        all, or the client hangs up; then the stall. */
    long floodBytes = 0;

    /** A server that answers at a trickle: when above 0, the body (with its length) goes out
        this many bytes at a time, with trickleEveryMs of silence before each piece. */
    long trickleBytes = 0;
    int trickleEveryMs = 0;

    static FakeReply json (const std::string& body, int status = 200);
    static FakeReply text (const std::string& body, int status = 200, const std::string& type = "text/plain");
    static FakeReply withStatus (int status);
    static FakeReply redirect (const std::string& location, int status = 302);
    /** The bytes of a file on disk, streamed as they are read (for large bodies). */
    static FakeReply file (const std::string& path, const std::string& type = "application/octet-stream");
    std::string bodyFile;
    FakeReply& after (int milliseconds) { delayMs = milliseconds; return *this; }
    FakeReply& cutAfter (long bytes)        { sentBytes = bytes; return *this; }
    FakeReply& noLength()                   { withoutLength = true; return *this; }
    FakeReply& stallFor (int milliseconds)  { stallMs = milliseconds; return *this; }
    FakeReply& floodTo (long bytes)         { floodBytes = bytes; return *this; }
    FakeReply& trickle (long bytes, int everyMs) { trickleBytes = bytes; trickleEveryMs = everyMs; return *this; }
};

class FakeService
{
public:
    using Handler = std::function<FakeReply (const FakeRequest&)>;

    /** The largest request body the service takes; a longer one is answered 413 without
        being held (its bytes are read and dropped), and a body sent in chunks, whose length
        nobody knows before it has been held, is answered 411. The biggest bodies the client
        sends are the files it uploads (a revision's audio and project files, the library's
        items), each sent whole with its length; a long multitrack recording stays within. */
    static constexpr size_t maxRequestBytes = (size_t) 512 << 20;

    /** Listens on 127.0.0.1, on the port given, or on a free one for 0. */
    explicit FakeService (int port = 0);
    ~FakeService();

    /** The service goes away, as a server that stopped: from now on its port refuses every
        connection. */
    void stop();

    /** The site address, "http://127.0.0.1:<port>"; the REST base is this plus "/api". */
    std::string site() const;
    int port() const { return boundPort; }

    /** Scripts the reply for a method ("GET", "POST", "PUT", "DELETE" or "*") and a path
        pattern (a regular expression over the whole path). A later script for the same method
        and pattern replaces the earlier one. */
    void on (const std::string& method, const std::string& pathPattern, FakeReply reply);
    void on (const std::string& method, const std::string& pathPattern, Handler handler);

    /** Called with every scripted request after it was recorded and before its script
        answers it, on the connection's thread: a test may hold a request there (a server
        that stalls). Null removes it. */
    void beforeEachReply (std::function<void (const FakeRequest&)> hook);

    /** Storage addresses: PUT stores the body under the name, GET returns it. */
    std::string storageUrl (const std::string& name) const;
    std::string stored (const std::string& name) const;
    void putStored (const std::string& name, const std::string& bytes);

    std::vector<FakeRequest> requests() const;
    std::vector<FakeRequest> requestsTo (const std::string& method, const std::string& path) const;
    void clearRequests();

    /** Blocks until at least n requests have arrived or the time runs out. */
    bool waitForRequests (size_t n, int timeoutMs = 5000) const;

private:
    struct Route
    {
        std::string method, pattern;
        std::regex regex;
        Handler handler;
    };

    FakeReply dispatch (FakeRequest& request);
    void sendFaultily (const FakeReply& reply, httplib::Response& out);

    std::unique_ptr<httplib::Server> server;
    std::thread serverThread;
    int boundPort = 0;

    mutable std::mutex lock;
    mutable std::condition_variable arrived;
    std::vector<Route> routes;
    std::function<void (const FakeRequest&)> beforeReply;
    std::atomic<bool> closing { false };   // ends the stalls of replies still being sent
    std::vector<FakeRequest> recorded;
    std::map<std::string, std::string> storage;
};
