// Every test of this program runs with a temporary home: the render log and the misc folder
// never touch the real user's files.

#include "support/KVTestUtils.h"

#include <gtest/gtest.h>

#include <memory>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace TemporaryHomeFile
{

namespace
{
    class TemporaryHome : public ::testing::Environment
    {
    public:
        void SetUp() override
        {
            folder = std::make_unique<kvtest::TempFolder>();
            home = std::make_unique<kvtest::ScopedEnv> ("HOME", folder->get().getFullPathName().toRawUTF8());
            config = std::make_unique<kvtest::ScopedEnv> ("XDG_CONFIG_HOME", (*folder / "config").getFullPathName().toRawUTF8());
        }

        void TearDown() override
        {
            config.reset();
            home.reset();
            folder.reset();
        }

    private:
        std::unique_ptr<kvtest::TempFolder> folder;
        std::unique_ptr<kvtest::ScopedEnv> home, config;
    };

    [[maybe_unused]] auto* const temporaryHome = ::testing::AddGlobalTestEnvironment (new TemporaryHome());
}

} // namespace TemporaryHomeFile
