#pragma once

// Replies a service (or whatever stands between it and the client) sends with status 200 that
// are no list: what a captive portal, a proxy's error page or a broken server answers.

#include "support/client/FakeService.h"

#include <string>
#include <vector>

namespace kvtest
{
    struct NamedReply
    {
        const char* what;
        FakeReply reply;
    };

    inline std::vector<NamedReply> repliesThatAreNoList()
    {
        return {
            { "a captive portal's page", FakeReply::text ("<!DOCTYPE html><html><body>Sign in to the Wi-Fi</body></html>", 200, "text/html") },
            { "129 levels", FakeReply::json (std::string (129, '[') + std::string (129, ']')) },
            { "an empty body", FakeReply::json ("") },
            { "an object where a list belongs", FakeReply::json (R"({"error":"maintenance"})") },
        };
    }
}
