#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

/**
    One running instance per user: the first start listens on a Unix-domain socket in a folder
    of its own under $XDG_RUNTIME_DIR (mode 0700, owned by the user); a later start connects,
    hands over its command line and ends. A socket left by an instance that crashed is found
    dead (nobody accepts) and taken over.

    The running instance receives each handed-over command line on its listener thread and
    passes it to the receiver given to becomePrimary.
*/
class KVSingleInstance
{
public:
    using Receiver = std::function<void (const juce::String& commandLine)>;

    /** name: the socket's file name, a single path component. */
    explicit KVSingleInstance (const juce::String& name);
    ~KVSingleInstance();

    enum class Outcome
    {
        primary,     ///< this is the running instance now
        handedOver,  ///< another instance runs and has the command line
        failed       ///< neither (no usable folder): the caller runs on alone
    };

    /** Becomes the running instance or hands the command line to it. The receiver is
        called on the listener thread. */
    Outcome start (const juce::String& commandLine, Receiver receiver);

    /** The socket's path. */
    juce::File getSocketFile() const;

    /** The folder of the socket: "$XDG_RUNTIME_DIR/korvanthell", else a folder named after
        the user id in the temporary folder. */
    static juce::File socketFolder();

    /** Sends a command line to a running instance; false when none accepts it. */
    static bool send (const juce::File& socket, const juce::String& commandLine);

private:
    void listen();

    juce::String name;
    int listener = -1;
    std::atomic<bool> stopping { false };
    std::thread thread;
    Receiver receiver;
};
