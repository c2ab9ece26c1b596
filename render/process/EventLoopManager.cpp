#include "render/process/EventLoopManager.h"

#include <juce_events/juce_events.h>

std::atomic<bool> EventLoopManager::stopFlag { false };

void EventLoopManager::runEventLoop()
{
    stopFlag.store (false);
    auto* mm = juce::MessageManager::getInstance();

    // The framework's loop ends at its quit message, which stopEventLoop posts.
    while (! stopFlag.load() && ! mm->hasStopMessageBeenSent())
        mm->runDispatchLoop();
}

void EventLoopManager::stopEventLoop()
{
    stopFlag.store (true);

    if (auto* mm = juce::MessageManager::getInstanceWithoutCreating())
        mm->stopDispatchLoop();
}
