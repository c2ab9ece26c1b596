#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

// The plug-in code base links and its framework starts.
TEST (PluginCodeBase, FrameworkStarts)
{
    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();
    EXPECT_EQ (buffer.getMagnitude (0, 64), 0.0f);
    EXPECT_NE (juce::MessageManager::getInstanceWithoutCreating(), nullptr);
}

#include "support/CountingAllocator.h"

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace SmokeTestFile
{

TEST (PluginCodeBase, AllocationCounterSeesHeapUseOnThisThreadOnly)
{
    kvtest::AllocationCounter counter;
    void* volatile p = ::operator new (16);
    ::operator delete (p);
    EXPECT_EQ (counter.count(), 1u);

    kvtest::AllocationCounter quiet;
    juce::AudioBuffer<float> preallocated;
    EXPECT_EQ (quiet.count(), 0u);
}

} // namespace SmokeTestFile
