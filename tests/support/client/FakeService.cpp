#include "support/client/FakeService.h"
#include "support/KVTestUtils.h"

#include "platform/KVUtf8.h"

#include <httplib.h>
#include <juce_core/juce_core.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include <sys/socket.h>

namespace
{
    /** Answers with the status and a sentence that ends where the connection ends: a body
        provider that gives up closes the connection once the sentence has gone out. */
    void refuseAndClose (httplib::Response& out, int status, const std::string& sentence)
    {
        out.status = status;
        out.set_header ("Connection", "close");
        out.set_content_provider ("text/plain", [sentence] (size_t, httplib::DataSink& sink)
        {
            sink.write (sentence.data(), sentence.size());
            return false;
        });
    }

    bool sameName (const std::string& a, const std::string& b)
    {
        return a.size() == b.size()
            && std::equal (a.begin(), a.end(), b.begin(), [] (char x, char y) { return std::tolower ((unsigned char) x) == std::tolower ((unsigned char) y); });
    }
}

std::string FakeRequest::header (const std::string& name) const
{
    for (const auto& h : headers)
        if (sameName (h.first, name))
            return h.second;
    return {};
}

bool FakeRequest::hasHeader (const std::string& name) const
{
    for (const auto& h : headers)
        if (sameName (h.first, name))
            return true;
    return false;
}

std::string FakeRequest::queryValue (const std::string& key) const
{
    const auto found = query.find (key);
    return found != query.end() ? found->second : std::string();
}

std::string FakeRequest::formValue (const std::string& key) const
{
    juce::StringArray pairs;
    pairs.addTokens (KVUtf8::text (body), "&", {});
    for (const auto& pair : pairs)
        if (pair.upToFirstOccurrenceOf ("=", false, false) == juce::String (key))
            return juce::URL::removeEscapeChars (pair.fromFirstOccurrenceOf ("=", false, false).replace ("+", " ")).toStdString();
    return {};
}

FakeReply FakeReply::json (const std::string& body, int status)
{
    FakeReply reply;
    reply.status = status;
    reply.body = body;
    return reply;
}

FakeReply FakeReply::text (const std::string& body, int status, const std::string& type)
{
    FakeReply reply;
    reply.status = status;
    reply.body = body;
    reply.contentType = type;
    return reply;
}

FakeReply FakeReply::withStatus (int status)
{
    FakeReply reply;
    reply.status = status;
    reply.contentType.clear();
    return reply;
}

FakeReply FakeReply::redirect (const std::string& location, int status)
{
    FakeReply reply = FakeReply::withStatus (status);
    reply.headers.emplace ("Location", location);
    return reply;
}

FakeReply FakeReply::file (const std::string& path, const std::string& type)
{
    FakeReply reply;
    reply.bodyFile = path;
    reply.contentType = type;
    return reply;
}

FakeService::FakeService (int port) : server (std::make_unique<httplib::Server>())
{
    // Each kept-alive connection holds one of the server's threads, and the client opens one
    // for every thread of its own that talks to the service (polls, syncs, transfers). The
    // library's pool of eight let a few held requests and the polls queue the next request for
    // seconds on a loaded machine, as if the client had never sent it.
    server->new_task_queue = [] { return new httplib::ThreadPool (64); };

    // The library holds a request's whole body before any handler looks at it, and left to
    // itself takes any length: bodies in chunks and bodies that end where the connection ends
    // grow without a bound while they are read. A body that declares a length past the bound,
    // or comes in chunks (the client always sends its bodies with their length), is answered
    // from its headers, before any of it is read, and the connection is closed, so its bytes
    // are never read as the next request.
    server->set_payload_max_length (maxRequestBytes);
    server->set_pre_routing_handler ([] (const httplib::Request& in, httplib::Response& out)
    {
        const auto declared = in.get_header_value ("Content-Length");
        const bool chunked = in.has_header ("Transfer-Encoding");
        const bool tooLong = declared.size() > 18
                          || (! declared.empty() && std::strtoull (declared.c_str(), nullptr, 10) > maxRequestBytes);
        if (! chunked && ! tooLong)
            return httplib::Server::HandlerResponse::Unhandled;

        refuseAndClose (out, chunked ? 411 : 413,
                        chunked ? "A request body must declare its length"
                                : "A request body may hold at most " + std::to_string (maxRequestBytes) + " bytes");
        return httplib::Server::HandlerResponse::Handled;
    });

    auto handle = [this] (const httplib::Request& in, httplib::Response& out)
    {
        FakeRequest request;
        request.method = in.method;
        request.path = in.path;
        request.body = in.body;
        for (const auto& p : in.params)
            request.query.emplace (p.first, p.second);
        for (const auto& h : in.headers)
            request.headers.emplace (h.first, h.second);

        kvtest::meetTheFakeServices();
        const FakeReply reply = dispatch (request);
        kvtest::meetTheFakeServices();

        if (reply.delayMs > 0)
            std::this_thread::sleep_for (std::chrono::milliseconds (reply.delayMs));

        out.status = reply.status;
        for (const auto& h : reply.headers)
            out.set_header (h.first.c_str(), h.second.c_str());

        if (! reply.bodyFile.empty())
        {
            auto in = std::make_shared<std::ifstream> (reply.bodyFile, std::ios::binary);
            in->seekg (0, std::ios::end);
            const auto size = (size_t) std::max<std::streamoff> (0, in->tellg());
            out.set_content_provider (size, reply.contentType.c_str(), [in] (size_t offset, size_t length, httplib::DataSink& sink)
            {
                std::vector<char> chunk (std::min<size_t> (length, 1 << 16));
                in->seekg ((std::streamoff) offset);
                in->read (chunk.data(), (std::streamsize) chunk.size());
                return in->gcount() > 0 && sink.write (chunk.data(), (size_t) in->gcount());
            });
        }
        else if (reply.sentBytes >= 0 || reply.withoutLength || reply.stallMs > 0 || reply.floodBytes > 0 || reply.trickleBytes > 0)
            sendFaultily (reply, out);
        else if (! reply.body.empty() || ! reply.contentType.empty())
            out.set_content (reply.body, reply.contentType.empty() ? "text/plain" : reply.contentType.c_str());
    };

    // Every path, line ends and all (the library's "." stops at them and answers 404 itself).
    const std::string any = R"([\s\S]*)";
    server->Get (any, handle);
    server->Post (any, handle);
    server->Put (any, handle);
    server->Delete (any, handle);
    server->Patch (any, handle);

    // The library listens with a queue of five. A burst of connections (a pull opens seven at
    // once) that comes while its accepting thread waits for a processor fills the kernel's
    // queue after six, and the kernel drops the next handshake: that client tries again only a
    // second later, as if it had sent its request late. Listening again on the bound socket
    // gives it the system's longest queue.
    int listening = -1;
    server->set_socket_options ([&listening] (int sock)
    {
        httplib::default_socket_options (sock);
        listening = sock;
    });

    boundPort = port > 0 ? (server->bind_to_port ("127.0.0.1", port) ? port : -1)
                         : server->bind_to_any_port ("127.0.0.1");
    server->set_socket_options (httplib::default_socket_options);
    if (boundPort <= 0)
        throw std::runtime_error ("the fake service cannot bind a port on 127.0.0.1");
    if (listening < 0 || ::listen (listening, SOMAXCONN) != 0)
        throw std::runtime_error ("the fake service cannot lengthen its queue of connections");

    serverThread = std::thread ([this] { server->listen_after_bind(); });
    while (! server->is_running())
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
}

FakeService::~FakeService()
{
    stop();
}

void FakeService::stop()
{
    closing = true;
    server->stop();
    if (serverThread.joinable())
        serverThread.join();
}

void FakeService::sendFaultily (const FakeReply& reply, httplib::Response& out)
{
    const std::string body = reply.body;
    const size_t sent = reply.sentBytes >= 0 ? std::min ((size_t) reply.sentBytes, body.size()) : body.size();
    const int stallMs = reply.stallMs;
    const std::string type = reply.contentType.empty() ? "application/octet-stream" : reply.contentType;

    // Sends the part, then stays silent until the stall is over or the service closes.
    auto sendPart = [this, body, sent, stallMs] (httplib::DataSink& sink)
    {
        if (sent > 0 && ! sink.write (body.data(), sent))
            return false;

        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (stallMs);
        while (! closing && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        return true;
    };

    if (reply.trickleBytes > 0)
    {
        out.set_content_provider (body.size(), type, [this, body, piece = (size_t) reply.trickleBytes, everyMs = reply.trickleEveryMs]
                                                     (size_t offset, size_t, httplib::DataSink& sink)
        {
            const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (everyMs);
            while (! closing && std::chrono::steady_clock::now() < end)
                std::this_thread::sleep_for (std::chrono::milliseconds (5));
            return ! closing && sink.write (body.data() + offset, std::min (piece, body.size() - offset));
        });
    }
    else if (reply.floodBytes > 0)
    {
        out.set_chunked_content_provider (type, [this, body, flood = reply.floodBytes, stallMs] (size_t, httplib::DataSink& sink)
        {
            if (! body.empty() && ! sink.write (body.data(), body.size()))
                return false;

            const std::string filler (1 << 16, 'f');
            for (long gone = (long) body.size(); gone < flood && ! closing; gone += (long) filler.size())
            {
                if (! sink.write (filler.data(), filler.size()))
                    return false;
            }

            const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (stallMs);
            while (! closing && std::chrono::steady_clock::now() < end)
                std::this_thread::sleep_for (std::chrono::milliseconds (5));
            sink.done();
            return true;
        });
    }
    else if (reply.withoutLength)
    {
        out.set_content_provider (type, [sendPart] (size_t, httplib::DataSink& sink)
        {
            if (sendPart (sink))
                sink.done();
            return true;
        });
    }
    else
    {
        // A provider that gives up before the declared length has gone out drops the
        // connection.
        out.set_content_provider (body.size(), type, [sendPart, sent, total = body.size()] (size_t offset, size_t, httplib::DataSink& sink)
        {
            if (offset != 0 || ! sendPart (sink))
                return false;
            return sent == total;
        });
    }
}

void FakeService::beforeEachReply (std::function<void (const FakeRequest&)> hook)
{
    std::lock_guard<std::mutex> guard (lock);
    beforeReply = std::move (hook);
}

std::string FakeService::site() const
{
    return "http://127.0.0.1:" + std::to_string (boundPort);
}

void FakeService::on (const std::string& method, const std::string& pathPattern, FakeReply reply)
{
    on (method, pathPattern, [reply] (const FakeRequest&) { return reply; });
}

void FakeService::on (const std::string& method, const std::string& pathPattern, Handler handler)
{
    std::lock_guard<std::mutex> guard (lock);
    routes.erase (std::remove_if (routes.begin(), routes.end(),
                                  [&] (const Route& r) { return r.method == method && r.pattern == pathPattern; }),
                  routes.end());
    routes.push_back ({ method, pathPattern, std::regex (pathPattern), std::move (handler) });
}

std::string FakeService::storageUrl (const std::string& name) const
{
    return site() + "/storage/" + name;
}

std::string FakeService::stored (const std::string& name) const
{
    std::lock_guard<std::mutex> guard (lock);
    const auto found = storage.find (name);
    return found != storage.end() ? found->second : std::string();
}

void FakeService::putStored (const std::string& name, const std::string& bytes)
{
    std::lock_guard<std::mutex> guard (lock);
    storage[name] = bytes;
}

std::vector<FakeRequest> FakeService::requests() const
{
    std::lock_guard<std::mutex> guard (lock);
    return recorded;
}

std::vector<FakeRequest> FakeService::requestsTo (const std::string& method, const std::string& path) const
{
    std::vector<FakeRequest> matching;
    for (const auto& r : requests())
        if (r.method == method && r.path == path)
            matching.push_back (r);
    return matching;
}

void FakeService::clearRequests()
{
    std::lock_guard<std::mutex> guard (lock);
    recorded.clear();
}

bool FakeService::waitForRequests (size_t n, int timeoutMs) const
{
    std::unique_lock<std::mutex> guard (lock);
    return arrived.wait_for (guard, std::chrono::milliseconds (timeoutMs), [&] { return recorded.size() >= n; });
}

FakeReply FakeService::dispatch (FakeRequest& request)
{
    Handler handler;
    std::function<void (const FakeRequest&)> hook;
    {
        std::lock_guard<std::mutex> guard (lock);
        hook = beforeReply;
        recorded.push_back (request);
        arrived.notify_all();

        // The newest script wins, so a test can override a path it set up earlier.
        for (auto route = routes.rbegin(); route != routes.rend(); ++route)
        {
            std::smatch match;
            if ((route->method == "*" || route->method == request.method)
                && std::regex_match (request.path, match, route->regex))
            {
                for (size_t i = 1; i < match.size(); ++i)
                    request.pathMatches.push_back (match[i].str());
                handler = route->handler;
                break;
            }
        }

        if (! handler && request.path.rfind ("/storage/", 0) == 0)
        {
            const std::string name = request.path.substr (9);
            if (request.method == "PUT")
            {
                storage[name] = request.body;
                return FakeReply::withStatus (200);
            }
            if (request.method == "GET")
            {
                const auto found = storage.find (name);
                return found != storage.end() ? FakeReply::text (found->second, 200, "application/octet-stream")
                                              : FakeReply::withStatus (404);
            }
        }
    }

    if (hook)
        hook (request);

    if (handler)
        return handler (request);

    return FakeReply::withStatus (404);
}
