// aubio comes into the process with the first analysis, not with the plug-in's code.

#include "plugin/virorov/analysis/AubioLibrary.h"
#include "plugin/virorov/analysis/OnsetDetector.h"
#include "support/KVTestUtils.h"
#include "support/plugin/DetectorAudio.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace AubioLibraryTestFile
{

namespace
{
    /** Whether a library of that name is mapped into this process. */
    bool isLoaded (const juce::String& name)
    {
        return juce::File ("/proc/self/maps").loadFileAsString().contains (name);
    }
}

TEST (AubioLibrary, IsOpenedByTheFirstAnalysisAndServesEveryOneAfter)
{
    // Each test runs in a process of its own: nothing has analysed anything here yet.
    ASSERT_FALSE (isLoaded ("libaubio")) << "the library came with the program";

    auto clicks = kvtest::silence (1, 44100.0, 2.0);
    kvtest::addClick (clicks, 44100.0, 0.5);
    kvtest::addClick (clicks, 44100.0, 1.3);

    OnsetDetector first;
    ASSERT_TRUE (first.detectOnsets (clicks, 44100.0));
    EXPECT_EQ (first.onsets.size(), 2u);
    EXPECT_TRUE (isLoaded ("libaubio"));

    const auto* library = AubioLibrary::get();
    ASSERT_NE (library, nullptr);
    EXPECT_EQ (AubioLibrary::get(), library) << "looked up once";

    OnsetDetector second;
    ASSERT_TRUE (second.detectOnsets (clicks, 44100.0));
    EXPECT_EQ (second.onsets, first.onsets);
}

// Where the library cannot be opened, the analyses fail and the user is told that analysis is
// not available. This program runs the test again in a child process whose loader finds a
// broken "libaubio.so.5" first.
TEST (AubioLibrary, WithoutItTheAnalysersSayAnalysisIsNotAvailable)
{
    if (std::getenv ("KV_AUBIO_BROKEN") != nullptr)
    {
        EXPECT_EQ (AubioLibrary::get(), nullptr);

        OnsetDetector onsets;
        onsets.onsets = { 7 };
        EXPECT_FALSE (onsets.detectOnsets (kvtest::silence (1, 44100.0, 1.0), 44100.0));
        EXPECT_EQ (onsets.onsets, (std::vector<uint32_t> { 7 }));
        EXPECT_FALSE (onsets.isInstalled());
        EXPECT_TRUE (onsets.getMissingDependanciesMessage().contains ("analysis not available"))
            << onsets.getMissingDependanciesMessage();
        return;
    }

    kvtest::TempFolder folder;
    for (const auto* name : { "libaubio.so.5", "libaubio.so" })
        ASSERT_TRUE ((folder / name).replaceWithText ("not a library"));

    auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName().toStdString();
    std::string filter = "--gtest_filter=AubioLibrary.WithoutItTheAnalysersSayAnalysisIsNotAvailable";
    char* arguments[] = { self.data(), filter.data(), nullptr };

    std::vector<std::string> variables { "KV_AUBIO_BROKEN=1", "LD_LIBRARY_PATH=" + folder.get().getFullPathName().toStdString() };
    for (char** v = environ; *v != nullptr; ++v)
        if (! juce::String (*v).startsWith ("LD_LIBRARY_PATH="))
            variables.push_back (*v);

    std::vector<char*> environment;
    for (auto& v : variables)
        environment.push_back (v.data());
    environment.push_back (nullptr);

    pid_t child = 0;
    ASSERT_EQ (::posix_spawn (&child, self.c_str(), nullptr, nullptr, arguments, environment.data()), 0);
    int status = 0;
    ASSERT_EQ (::waitpid (child, &status, 0), child);
    EXPECT_TRUE (WIFEXITED (status) && WEXITSTATUS (status) == 0) << "the test failed in the child process";
}

} // namespace AubioLibraryTestFile
