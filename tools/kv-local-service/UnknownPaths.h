#pragma once

// The local service's last resort: every request that no path of the service answers is
// logged on the standard error ("kv-local-service: no answer for GET /api/..."), kept, and
// answered 404. It must be made before the service's paths, since the newest path wins.
// Storage addresses are left to the fake service's own storage.

#include "support/client/FakeService.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

class UnknownPaths
{
public:
    explicit UnknownPaths (FakeService& service);

    /** "METHOD /path" of every unanswered request, in order. */
    std::vector<std::string> seen() const;

private:
    struct State
    {
        mutable std::mutex lock;
        std::vector<std::string> seen;
    };

    std::shared_ptr<State> state = std::make_shared<State>();
};
