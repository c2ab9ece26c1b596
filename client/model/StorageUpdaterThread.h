#pragma once

#include <juce_events/juce_events.h>

#include <atomic>

/** The six storage figures of a user, in bytes. */
struct UserStorageInfo
{
    juce::int64 usedUploads = 0;
    juce::int64 usedMediaLibrary = 0;
    juce::int64 usedProjects = 0;
    juce::int64 usedPortfolio = 0;
    juce::int64 availableStorage = 0;
    juce::int64 availablePortfolio = 0;
};

/**
    Fetches fresh storage figures of the logged-in user off the message thread.

    Copies of a user record share one poller. Each request (updateStorageInfo on the record)
    leads to one run; requests made while a run is under way lead to one more. A run writes the
    figures into the record that asked last and then sends "StorageInfoUpdated" through the
    user-data manager.
*/
class StorageUpdaterThread : public juce::HighResolutionTimer,
                             public juce::ReferenceCountedObject,
                             public juce::ActionBroadcaster
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<StorageUpdaterThread>;

    /** How long after a request its run starts, and the tick while runs are wanted. */
    static constexpr int tickMilliseconds = 200;

    StorageUpdaterThread() = default;
    ~StorageUpdaterThread() override;

    void hiResTimerCallback() override;

    /** Points the poller at a record's figures (stopping a tick for another record first)
        and asks for one run. */
    void request (UserStorageInfo* figures);

    /** Forgets the figures of a record that is going away; waits for a run writing them. */
    void forget (UserStorageInfo* figures);

    /** Reads the figures of a record under the lock the runs write them with. */
    UserStorageInfo read (const UserStorageInfo& figures) const;
    void write (UserStorageInfo& figures, const UserStorageInfo& value);

    /** Fills the six figures from a reply object: "storage" → "available" / "used". */
    static UserStorageInfo figuresFrom (const juce::var& object);

private:
    mutable juce::CriticalSection targetLock;
    juce::CriticalSection requestLock;
    UserStorageInfo* target = nullptr;
    std::atomic<bool> refreshWanted { false };
};
