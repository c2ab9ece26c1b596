#pragma once

// A death test's child ends with _Exit where its statement ends, without unwinding: what the
// test made in the child before that (a fixture's temporary folder, the framework's LV2
// resource folder of a plug-in format) is never removed by its owner. The children of a test
// program therefore keep their temporary files in one folder the program made for them, and
// the program removes it with everything in it when it ends.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <stdlib.h>
#include <string>

namespace kvtest
{
    class DeathTestChildrenFolder
    {
    public:
        /** Make it in main, after the test framework has read the command line and before the
            first test runs. */
        DeathTestChildrenFolder()
        {
            // A child started afresh (the "threadsafe" style) runs main again, with this
            // program's environment.
            if (! GTEST_FLAG_GET (internal_run_death_test).empty())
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

        ~DeathTestChildrenFolder()
        {
            std::error_code ignored;
            if (! owned.empty())
                std::filesystem::remove_all (owned, ignored);
        }

        /** Points the calling child's temporary folder at the folder of its program. A child
            forked without a fresh start (the "fast" style) calls it where its statement
            begins. */
        static void enterFromChild()
        {
            if (const char* folder = std::getenv (variable))
                setenv ("TMPDIR", folder, 1);
        }

        DeathTestChildrenFolder (const DeathTestChildrenFolder&) = delete;
        DeathTestChildrenFolder& operator= (const DeathTestChildrenFolder&) = delete;

    private:
        static constexpr const char* variable = "KV_TEST_CHILDREN_TMPDIR";
        std::string owned;
    };
}
