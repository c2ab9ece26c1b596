/*
 * Catches requests outside /storage/, logs and records them, and answers 404.
 */
#include "UnknownPaths.h"

#include <iostream>

UnknownPaths::UnknownPaths (FakeService& service)
{
    // The handler shares ownership of the state, so it stays valid even after this object is gone.
    auto s = state;
    service.on ("*", R"((?!/storage/).*)", [s] (const FakeRequest& request)
    {
        const auto line = request.method + " " + request.path;
        {
            std::lock_guard<std::mutex> guard (s->lock);
            s->seen.push_back (line);
        }
        std::cerr << "kv-local-service: no answer for " << line << std::endl;
        return FakeReply::json (R"({"error":"Not found"})", 404);
    });
}

std::vector<std::string> UnknownPaths::seen() const
{
    std::lock_guard<std::mutex> guard (state->lock);
    return state->seen;
}
