#include "client/net/MessageThreadCall.h"

#include <juce_events/juce_events.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace
{
    // Shared by the waiting worker and the posted call, so that either may be the last to go.
    struct Hand
    {
        enum class Stage { waiting, running, done, givenUp };

        std::mutex lock;
        std::condition_variable changed;
        Stage stage = Stage::waiting;   // guarded by lock
    };

    bool noMessageThread()
    {
        return juce::MessageManager::getInstanceWithoutCreating() == nullptr;
    }

    bool stopAsked()
    {
        return juce::Thread::currentThreadShouldExit();
    }

    /** Posts the call and waits until it has run (true), or until giveUp() says so while the
        call still waits its turn (false; it never runs then). */
    bool postAndWait (std::function<void()> call, bool (*giveUp)())
    {
        if (noMessageThread() || giveUp())
            return false;

        auto hand = std::make_shared<Hand>();

        const bool posted = juce::MessageManager::callAsync ([hand, call = std::move (call)]
        {
            {
                const std::lock_guard<std::mutex> guard (hand->lock);
                if (hand->stage == Hand::Stage::givenUp)
                    return;
                hand->stage = Hand::Stage::running;
            }

            call();

            {
                const std::lock_guard<std::mutex> guard (hand->lock);
                hand->stage = Hand::Stage::done;
            }
            hand->changed.notify_all();
        });

        if (! posted)
            return false;

        // A stop request raises no signal here, so the wait looks at it every few milliseconds;
        // the call's end wakes it at once.
        std::unique_lock<std::mutex> guard (hand->lock);
        for (;;)
        {
            if (hand->stage == Hand::Stage::done)
                return true;

            if (hand->stage == Hand::Stage::waiting && (noMessageThread() || giveUp()))
            {
                hand->stage = Hand::Stage::givenUp;
                return false;
            }

            hand->changed.wait_for (guard, std::chrono::milliseconds (5));
        }
    }
}

bool MessageThreadCall::runAndWait (std::function<void()> call)
{
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        call();
        return true;
    }

    return postAndWait (std::move (call), stopAsked);
}

void MessageThreadCall::runToTheEnd (std::function<void()> call)
{
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        call();
        return;
    }

    // The call is kept here as well: the posted copy never runs when the loop has ended.
    if (! postAndWait (call, [] { return false; }))
        call();
}
