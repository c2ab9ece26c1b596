/*
 * Connects to the port the desktop's link server is bound to and keeps a copy of each incoming
 * message under a lock, for a test to read back while the link is still running.
 */
#pragma once

#include "common/link/IpcCommon.h"
#include "client/comm/KVIpcServer.h"

#include <juce_events/juce_events.h>

#include <mutex>
#include <vector>

namespace kvtest
{
    /** A plug-in process on the desktop's link: it records every message the desktop sends,
        in arrival order. */
    class RecordingPeer : public juce::InterprocessConnection
    {
    public:
        /* With false, callbacks run on the connection's own thread, so messages are recorded even
           while a test blocks the message thread. */
        RecordingPeer() : juce::InterprocessConnection (false, IpcCommon::magicNumber) {}
        /* Stops the callbacks before lock and messages, which messageReceived uses, are destroyed. */
        ~RecordingPeer() override { disconnect(); }

        /* Waits at most 1000 ms. */
        bool connect() { return connectToSocket ("127.0.0.1", KVIpcServer::getInstance()->getBoundPort(), 1000); }

        void connectionMade() override {}
        void connectionLost() override {}

        void messageReceived (const juce::MemoryBlock& message) override
        {
            std::lock_guard<std::mutex> guard (lock);
            messages.push_back (message);
        }

        std::vector<juce::MemoryBlock> received()
        {
            std::lock_guard<std::mutex> guard (lock);
            return messages;
        }

    private:
        std::mutex lock;
        std::vector<juce::MemoryBlock> messages;
    };
}
