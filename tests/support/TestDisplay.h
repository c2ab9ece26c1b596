#pragma once

// When the test run hands out virtual displays (test.sh gives CTest a list of them), each test
// program takes the one CTest gave it: windows of tests running side by side then never take
// each other's keyboard focus, which ends an edit and closes a menu as it would for a user.
// Without such a list the program keeps the display it was started with.

#include <cstdlib>
#include <string>

namespace kvtest
{
    /** The display number in CTest's grant ("id:141,slots:1"), or an empty text. */
    inline std::string displayOfGrant (const std::string& grant)
    {
        const auto start = grant.find ("id:");
        if (start == std::string::npos)
            return {};

        const auto end = grant.find (',', start);
        const auto id = grant.substr (start + 3, end == std::string::npos ? std::string::npos : end - start - 3);
        if (id.empty() || id.find_first_not_of ("0123456789") != std::string::npos)
            return {};
        return id;
    }

    /** Sets DISPLAY (for this program and what it starts) to the display CTest gave the test. */
    inline void useTheDisplayCTestGave()
    {
        const char* grant = std::getenv ("CTEST_RESOURCE_GROUP_0_DISPLAY");
        if (grant == nullptr)
            return;

        const auto id = displayOfGrant (grant);
        if (! id.empty())
            setenv ("DISPLAY", (":" + id).c_str(), 1);
    }
}
