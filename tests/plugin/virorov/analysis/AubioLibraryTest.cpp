// aubio comes into the process with the first analysis, not with the plug-in's code.

#include "plugin/virorov/analysis/AubioLibrary.h"
#include "plugin/virorov/analysis/OnsetDetector.h"
#include "support/KVTestUtils.h"
#include "support/plugin/DetectorAudio.h"

#include <gtest/gtest.h>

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

} // namespace AubioLibraryTestFile
