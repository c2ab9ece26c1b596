#include "client/net/ThreadPassingAnyFunction.h"

#include "client/net/ThreadsManager.h"

ThreadPassingAnyFunction::ThreadPassingAnyFunction (std::function<void()> f, const juce::String& threadName, bool announce)
    : juce::Thread (threadName), function (std::move (f)), announceEnd (announce)
{
    addActionListener (ThreadsManager::getInstance());
}

ThreadPassingAnyFunction::~ThreadPassingAnyFunction()
{
    removeAllActionListeners();

    // Wait for the function however long it takes: a forced stop could leave its work half done.
    stopThread (-1);
}

void ThreadPassingAnyFunction::run()
{
    if (function)
        function();

    if (announceEnd)
        sendActionMessage (ThreadsManager::endAnnouncement (this));
}
