// Feeds every file of the given folders (or the given files) to one fuzz target once, as
// libFuzzer would run a corpus: kv_fuzz_replay_<code base> <target> <folder or file>...
// A folder that does not exist is skipped; no input at all is a failure.

#include "ReplayMain.h"
#include "FuzzSupport.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace fs = std::filesystem;

namespace
{
    std::vector<fs::path> inputsOf (const fs::path& path)
    {
        std::vector<fs::path> found;
        std::error_code error;

        if (fs::is_regular_file (path, error))
            found.push_back (path);
        else if (fs::is_directory (path, error))
            for (const auto& entry : fs::directory_iterator (path, error))
                if (entry.is_regular_file (error))
                    found.push_back (entry.path());

        std::sort (found.begin(), found.end());
        return found;
    }
}

int main (int argc, char** argv)
{
    // A peer that goes away gives an error, as in the programs.
    std::signal (SIGPIPE, SIG_IGN);

    const kvfuzz::ReplayTarget* target = nullptr;

    for (auto* t = kvfuzz::replayTargets; argc > 1 && t->name != nullptr; ++t)
        if (std::strcmp (t->name, argv[1]) == 0)
            target = t;

    if (target == nullptr)
    {
        std::fprintf (stderr, "usage: %s <target> <folder or file>...; targets:", argv[0]);
        for (auto* t = kvfuzz::replayTargets; t->name != nullptr; ++t)
            std::fprintf (stderr, " %s", t->name);
        std::fprintf (stderr, "\n");
        return 2;
    }

    int count = 0;

    for (int i = 2; i < argc; ++i)
    {
        for (const auto& input : inputsOf (argv[i]))
        {
            std::ifstream in (input, std::ios::binary);
            const std::vector<uint8_t> bytes ((std::istreambuf_iterator<char> (in)), std::istreambuf_iterator<char>());
            std::printf ("%s: %s (%zu bytes)\n", target->name, input.c_str(), bytes.size());
            std::fflush (stdout);
            static const uint8_t none = 0;
            target->entry (bytes.empty() ? &none : bytes.data(), bytes.size());
            ++count;
        }
    }

    std::printf ("%s: %d inputs\n", target->name, count);
    kvfuzz::shutdownFramework();
    return count > 0 ? 0 : 1;
}
