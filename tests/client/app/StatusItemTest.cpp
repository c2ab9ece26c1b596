#include "client/app/StatusItem.h"

#include <gtest/gtest.h>

#include <cstdlib>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace StatusItemTestFile
{

// The framework's shutdown runs in a fresh run of this program (a death test), which exits
// with 0 only when it went as it should.

TEST (StatusItem, GoesWithTheFrameworkEvenWhenItsOwnerForgetsIt)
{
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    EXPECT_EXIT ({
        StatusItem::getInstance()->setUpToDate (false);
        juce::shutdownJuce_GUI();
        std::_Exit (StatusItem::getInstanceWithoutCreating() == nullptr ? 0 : 3);
    }, ::testing::ExitedWithCode (0), "");
}

TEST (StatusItem, DeletedByItsOwnerItIsNotDeletedAgainByTheFramework)
{
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    EXPECT_EXIT ({
        StatusItem::getInstance()->setUpToDate (false);
        StatusItem::deleteInstance();
        juce::shutdownJuce_GUI();
        std::_Exit (StatusItem::getInstanceWithoutCreating() == nullptr ? 0 : 3);
    }, ::testing::ExitedWithCode (0), "");
}

} // namespace StatusItemTestFile
