/*
 * Disposes of threads that cannot join themselves. endAnnouncement records a thread's address and
 * returns the text to broadcast; actionListenerCallback reads the address back, claims the record,
 * then joins and deletes the thread. The record is static with its own lock, so deleting the
 * instance leaves it intact.
 */
#include "client/net/ThreadsManager.h"

#include "client/net/KVShutdown.h"
#include "client/net/Web.h"

#include <cstdint>

ThreadsManager* ThreadsManager::instance = nullptr;
std::mutex ThreadsManager::singletonLock;
std::mutex ThreadsManager::announcedLock;
std::set<juce::Thread*> ThreadsManager::announced;

ThreadsManager* ThreadsManager::getInstance()
{
    std::lock_guard<std::mutex> guard (singletonLock);
    // Once shutdown is underway nothing is created, so the result can be null.
    if (instance == nullptr && ! KVShutdown::isUnderway())
        instance = new ThreadsManager();
    return instance;
}

ThreadsManager* ThreadsManager::getInstanceWithoutCreating()
{
    std::lock_guard<std::mutex> guard (singletonLock);
    return instance;
}

void ThreadsManager::deleteInstance()
{
    std::lock_guard<std::mutex> guard (singletonLock);
    delete instance;
    instance = nullptr;
}

juce::String ThreadsManager::endAnnouncement (juce::Thread* thread)
{
    if (thread != nullptr)
    {
        // Recorded before the text exists, so no delivery can precede its record.
        std::lock_guard<std::mutex> guard (announcedLock);
        announced.insert (thread);
    }
    return "ThreadEndMsg " + juce::String ((juce::int64) reinterpret_cast<intptr_t> (thread));
}

void ThreadsManager::withdraw (juce::Thread* thread)
{
    std::lock_guard<std::mutex> guard (announcedLock);
    announced.erase (thread);
}

void ThreadsManager::actionListenerCallback (const juce::String& message)
{
    const auto pieces = split (message.toStdString(), ' ');

    if (pieces.size() < 2 || pieces[0] != "ThreadEndMsg")
        return;

    // Text without a number reads as 0, as does a null thread's announcement.
    const juce::int64 address = juce::String (pieces[1]).getLargeIntValue();
    if (address == 0)
        return;

    auto* thread = reinterpret_cast<juce::Thread*> ((intptr_t) address);
    {
        std::lock_guard<std::mutex> guard (announcedLock);
        // Erasing both tests and claims: a repeated message finds nothing, and the pointer is not
        // dereferenced before this succeeds.
        if (announced.erase (thread) == 0)
            return;
    }

    thread->signalThreadShouldExit();
    thread->waitForThreadToExit (-1);
    delete thread;
}
