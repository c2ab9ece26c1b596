/*
 * Exercises the program-wide broadcast bus with listeners that log what they are sent. Sending and
 * delivery are separate steps: a test registers its recorders, sends, then pumps the message loop
 * until the expected count has arrived. The bus outlives each test, so recorders are deregistered
 * before they go out of scope.
 */
#include "platform/KVBroadcastBus.h"
#include "support/KVTestUtils.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace BroadcastBusTestFile
{

namespace
{
    struct Recorder : public juce::ActionListener
    {
        void actionListenerCallback (const juce::String& message) override
        {
            // Sticky: one delivery off the message thread leaves it false, whatever follows. It
            // starts true, so it means something only once a message has arrived.
            onMessageThread = onMessageThread && juce::MessageManager::getInstance()->isThisTheMessageThread();
            received.add (message);
        }
        juce::StringArray received;
        bool onMessageThread = true;
    };
}

TEST (BroadcastBus, TextFromAWorkerReachesEveryListenerOnTheMessageThread)
{
    auto& bus = KVBroadcastBus::getInstance();
    Recorder a, b, removed;
    bus.registerBroadcastListener (&a);
    bus.registerBroadcastListener (&b);
    bus.registerBroadcastListener (&b);  // registering twice delivers once
    bus.registerBroadcastListener (&removed);
    bus.deregisterBroadcastListener (&removed);

    std::thread worker ([] { KVBroadcastBus::getInstance().broadcastMessage ("Uploaded and registered 4"); });
    worker.join();

    ASSERT_TRUE (kvtest::pumpUntil ([&] { return a.received.size() == 1 && b.received.size() == 1; }));
    // The wait above stops as soon as both counts are 1; pumping on gives a second delivery to b,
    // or a stray one to removed, time to show.
    kvtest::pumpFor (50);
    EXPECT_EQ (a.received, juce::StringArray ("Uploaded and registered 4"));
    EXPECT_EQ (b.received, juce::StringArray ("Uploaded and registered 4"));
    EXPECT_TRUE (removed.received.isEmpty());
    EXPECT_TRUE (a.onMessageThread && b.onMessageThread);

    bus.deregisterBroadcastListener (&a);
    bus.deregisterBroadcastListener (&b);
}

TEST (BroadcastBus, ListenerRemovedBeforeDeliveryIsNotCalled)
{
    auto& bus = KVBroadcastBus::getInstance();
    auto gone = std::make_unique<Recorder>();
    Recorder stays;
    bus.registerBroadcastListener (gone.get());
    bus.registerBroadcastListener (&stays);

    bus.broadcastMessage ("TaskEnded");
    // The loop has not been pumped since the send, so this listener is removed and destroyed while
    // delivery is still due.
    bus.deregisterBroadcastListener (gone.get());
    gone.reset();

    ASSERT_TRUE (kvtest::pumpUntil ([&] { return stays.received.size() == 1; }));
    bus.deregisterBroadcastListener (&stays);
}

TEST (BroadcastBus, MessagesArriveInTheOrderSent)
{
    auto& bus = KVBroadcastBus::getInstance();
    Recorder r;
    bus.registerBroadcastListener (&r);
    for (int i = 0; i < 50; ++i)
        bus.broadcastMessage (juce::String (i));
    // Waiting for all 50 first lets the loop below compare by position: entry 7 must be "7".
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return r.received.size() == 50; }));
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ (r.received[i], juce::String (i));
    bus.deregisterBroadcastListener (&r);
}

} // namespace BroadcastBusTestFile
