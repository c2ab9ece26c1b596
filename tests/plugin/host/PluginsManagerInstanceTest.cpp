// The plug-in manager asked for by two threads at once: the one that comes while the other is
// still building it waits, and both get the same manager.

#include "HostTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace PluginsManagerInstanceTestFile
{

using namespace kvtest;

TEST (PluginsManager, TwoThreadsAskingAtOnceGetTheSameInstance)
{
    TempFolder folder;
    ScopedEnv home ("HOME", folder.get().getFullPathName().toRawUTF8());
    ScopedEnv config ("XDG_CONFIG_HOME", (folder / "config").getFullPathName().toRawUTF8());

    for (int round = 0; round < 20; ++round)
    {
        PluginsManager::deleteInstance();

        std::atomic<int> waiting { 0 };
        PluginsManager* got[2] = { nullptr, nullptr };
        std::thread askers[2];

        for (int i = 0; i < 2; ++i)
            askers[i] = std::thread ([&, i]
            {
                // Both start together, so the second arrives while the first is building.
                ++waiting;
                while (waiting.load() < 2)
                    std::this_thread::yield();

                got[i] = PluginsManager::getInstance();
            });

        for (auto& asker : askers)
            asker.join();

        ASSERT_NE (got[0], nullptr) << "round " << round;
        ASSERT_NE (got[1], nullptr) << "round " << round;
        EXPECT_EQ (got[0], got[1]) << "round " << round;
        EXPECT_EQ (PluginsManager::getInstanceWithoutCreating(), got[0]);
    }

    PluginsManager::deleteInstance();
}

} // namespace PluginsManagerInstanceTestFile
