#pragma once

#include <juce_events/juce_events.h>

#include <memory>
#include <mutex>
#include <vector>

/**
    Keeps objects that the audio thread may still hold (replaced convolvers) alive until only
    the pool refers to them, then frees them on the message thread, once a second. The audio
    thread never takes the pool's lock and never drops the last reference.
*/
class ReleasePool : private juce::Timer
{
public:
    ReleasePool();
    ~ReleasePool() override;

    template <typename T>
    void add (const std::shared_ptr<T>& object)
    {
        if (object == nullptr)
            return;

        std::lock_guard<std::mutex> guard (lock);
        pool.emplace_back (object);
    }

    /** Frees what only the pool holds (the timer's work; tests call it directly). */
    void releaseUnused();

    size_t size() const;

private:
    void timerCallback() override { releaseUnused(); }

    mutable std::mutex lock;
    std::vector<std::shared_ptr<void>> pool;
};
