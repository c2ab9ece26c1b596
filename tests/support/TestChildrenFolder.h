#pragma once

// A death test's child ends with _Exit where its statement ends, without unwinding, and a test
// that runs its own program again as a child may have that child killed on purpose: what such
// a child made (a fixture's temporary folder, the framework's LV2 resource folder of a plug-in
// format) is never removed by its owner. The children of a test program therefore keep their
// temporary files in one folder the program made for them, and the program removes it with
// everything in it when it ends.

#include <cstdlib>
#include <filesystem>
#include <stdlib.h>
#include <string>

namespace kvtest
{
    class TestChildrenFolder
    {
    public:
        /** Make it in main, before the first test runs. A program that a test program started
            (a death test's child started afresh, or the program run again by a test) finds
            the folder in its environment and keeps its own temporary files there. */
        TestChildrenFolder()
        {
            if (std::getenv (variable) != nullptr)
            {
                enterFromChild();
                return;
            }

            const char* base = std::getenv ("TMPDIR");
            auto pattern = std::string (base != nullptr && *base != 0 ? base : "/tmp") + "/kvtest-children-XXXXXX";
            if (mkdtemp (pattern.data()) != nullptr)
            {
                owned = pattern;
                setenv (variable, owned.c_str(), 1);
            }
        }

        ~TestChildrenFolder()
        {
            std::error_code ignored;
            if (! owned.empty())
                std::filesystem::remove_all (owned, ignored);
        }

        /** Points the calling child's temporary folder at the folder of its program. A child
            forked without a fresh start (the "fast" death-test style) calls it where its
            statement begins. */
        static void enterFromChild()
        {
            if (const char* folder = std::getenv (variable))
                setenv ("TMPDIR", folder, 1);
        }

        TestChildrenFolder (const TestChildrenFolder&) = delete;
        TestChildrenFolder& operator= (const TestChildrenFolder&) = delete;

    private:
        static constexpr const char* variable = "KV_TEST_CHILDREN_TMPDIR";
        std::string owned;
    };
}
