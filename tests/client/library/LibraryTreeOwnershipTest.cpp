// The service owns the library trees: a tree that a sync replaces is freed with all its nodes.

#include "client/library/KVMediaLibFile.h"
#include "client/library/MediaLibManager.h"
#include "support/client/ClientSession.h"

#include <gtest/gtest.h>

#include <malloc.h>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace LibraryTreeOwnershipTestFile
{

// gcc says it builds with a sanitizer by __SANITIZE_ADDRESS__ or __SANITIZE_THREAD__, clang by a
// feature. Either sanitizer's allocator keeps its own books.
#if defined (__SANITIZE_ADDRESS__) || defined (__SANITIZE_THREAD__)
 #define KV_SANITIZER_ALLOCATOR 1
#elif defined (__has_feature)
 #if __has_feature (address_sanitizer) || __has_feature (thread_sanitizer)
  #define KV_SANITIZER_ALLOCATOR 1
 #endif
#endif

#if defined (KV_SANITIZER_ALLOCATOR)
// The sanitizer's run-time answers this; gcc ships no header for it.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace
{
    /** A server folder of many files with long names, as the "/media" reply gives it. */
    juce::var bigFolder()
    {
        juce::Array<juce::var> files;
        for (int i = 0; i < 400; ++i)
        {
            auto* file = new juce::DynamicObject();
            file->setProperty ("id", 1000 + i);
            file->setProperty ("type", "file");
            file->setProperty ("name", juce::String::repeatedString ("take ", 40) + juce::String (i) + ".wav");
            files.add (juce::var (file));
        }

        auto* folder = new juce::DynamicObject();
        folder->setProperty ("id", 999);
        folder->setProperty ("type", "folder");
        folder->setProperty ("name", "Loops");
        folder->setProperty ("content", files);
        return juce::var (folder);
    }

    size_t heapInUse()
    {
       #if defined (KV_SANITIZER_ALLOCATOR)
        // The sanitizer's allocator keeps its own books; the C library's show nothing.
        return __sanitizer_get_current_allocated_bytes();
       #else
        return mallinfo2().uordblks;
       #endif
    }

    struct TrackedRoot : public KVMediaLibFile
    {
        TrackedRoot (juce::var json, bool& goneFlag) : KVMediaLibFile (json, nullptr, nullptr), gone (goneFlag) {}
        ~TrackedRoot() override { gone = true; }
        bool& gone;
    };
}

TEST (LibraryTreeOwnership, ATreeThatASyncReplacesIsFreedWithAllItsNodes)
{
    kvtest::ClientSession session;
    ASSERT_TRUE (session.logIn ("jdoe", 1));
    auto* service = MediaLibManager::getInstance();
    auto json = bigFolder();

    const auto start = heapInUse();
    service->setRoots ({ new KVMediaLibFile (json, nullptr, nullptr) });
    const auto oneTree = heapInUse() - start;
    ASSERT_GT (oneTree, (size_t) 400 * 200);

    // Twenty refreshes: a tree that stayed behind each time would hold twenty trees' memory.
    for (int i = 0; i < 20; ++i)
        service->setRoots ({ new KVMediaLibFile (json, nullptr, nullptr) });

    const auto now = heapInUse();
    EXPECT_LT (now > start ? now - start : 0, 2 * oneTree);
}

TEST (LibraryTreeOwnership, NodesTheNewTreesStillHoldStay)
{
    kvtest::ClientSession session;
    ASSERT_TRUE (session.logIn ("jdoe", 1));
    auto* service = MediaLibManager::getInstance();
    auto json = bigFolder();

    bool firstGone = false, secondGone = false;
    auto* first = new TrackedRoot (json, firstGone);
    auto* second = new TrackedRoot (json, secondGone);

    service->setRoots ({ first });
    service->setRoots ({ first, second });   // a merge keeps the old root and adds one
    EXPECT_FALSE (firstGone);
    EXPECT_EQ (service->getMediaLib (true, true), (juce::Array<KVMediaLibFile*> { first, second }));
    EXPECT_EQ (service->getMediaLib (false, true).size(), 2 * 401);

    service->setRoots ({ second });
    EXPECT_TRUE (firstGone);
    EXPECT_FALSE (secondGone);

    // The "Favorites" pseudo-folder lives as long as the program.
    service->setRoots ({ KVMediaLibFile::favoritesFile, second });
    service->setRoots ({});
    EXPECT_TRUE (secondGone);
    EXPECT_EQ (KVMediaLibFile::favoritesFile->getID(), -1000);

    // The service frees the trees it holds when it goes.
    bool thirdGone = false;
    service->setRoots ({ new TrackedRoot (json, thirdGone) });
    MediaLibManager::deleteInstance();
    EXPECT_TRUE (thirdGone);
}

} // namespace LibraryTreeOwnershipTestFile
