#pragma once

#include <juce_events/juce_events.h>

#include <mutex>
#include <set>

/**
    The thread reaper. Threads that own an action broadcaster register the reaper with it and
    send "ThreadEndMsg <address>" as the last act of their run; the reaper then asks the thread
    to exit, waits for it and deletes it, on the message thread. Only an address that a thread
    announced through endAnnouncement is ever deleted, and only once: any other text that looks
    like an announcement is ignored.
*/
class ThreadsManager : public juce::ActionListener
{
public:
    static ThreadsManager* getInstance();
    /** The reaper if it exists, without making one. */
    static ThreadsManager* getInstanceWithoutCreating();
    static void deleteInstance();

    /** The announcement text for a thread object: "ThreadEndMsg " and its address in decimal. */
    static juce::String endAnnouncement (juce::Thread* thread);

    /** Forgets a thread's announcement: its owner deletes it itself (a joined thread whose
        announcement has not been delivered yet), so the reaper never touches it again. */
    static void withdraw (juce::Thread* thread);

    void actionListenerCallback (const juce::String& message) override;

private:
    ThreadsManager() = default;

    static ThreadsManager* instance;
    static std::mutex singletonLock;
    static std::mutex announcedLock;
    static std::set<juce::Thread*> announced;
};
