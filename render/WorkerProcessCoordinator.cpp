#include "render/WorkerProcessCoordinator.h"

#include "platform/KVChildReaper.h"

#include <atomic>
#include <mutex>

namespace
{
    // The framework's worker link: juce::ChildProcessWorker in the child expects exactly these.
    constexpr juce::uint32 linkHeaderNumber = 0x712baf04;
    constexpr size_t specialMessageSize = 8;
    constexpr int defaultTimeoutMs = 8000;
    const char* const startMessage = "__ipc_st";
    const char* const killMessage = "__ipc_k_";
    const char* const pingMessage = "__ipc_p_";

    juce::MemoryBlock special (const char* message)     { return { message, specialMessageSize }; }
}

//==============================================================================
// The pipes and their reading thread (the framework's connection), and a thread of its own that
// pings the child each second and counts the link lost when nothing came for the time-out.
class WorkerProcessCoordinator::Link : public juce::InterprocessConnection,
                                       private juce::Thread
{
public:
    Link (Handler& h, int timeout)
        : juce::InterprocessConnection (false, linkHeaderNumber),
          juce::Thread ("Worker link ping"),
          handler (h),
          timeoutMs (timeout)
    {
        heard();
    }

    ~Link() override
    {
        close();
    }

    void startPinging()                                 { startThread (juce::Thread::Priority::low); }

    /** Pings and messages of two threads never interleave on the pipe. */
    bool send (const juce::MemoryBlock& message)
    {
        const std::lock_guard<std::mutex> guard (writing);
        return sendMessage (message);
    }

    /** Stops both threads; nothing is heard after this. */
    void close()
    {
        signalThreadShouldExit();
        notify();
        waitForThreadToExit (-1);
        disconnect (-1, Notify::no);
    }

private:
    void connectionMade() override {}
    void connectionLost() override                      { handler.handleConnectionLost(); }

    void messageReceived (const juce::MemoryBlock& message) override
    {
        heard();

        if (! message.matches (pingMessage, specialMessageSize))
            handler.handleMessageFromWorker (message);
    }

    void run() override
    {
        while (! threadShouldExit())
        {
            if (--countdown <= 0 || ! send (special (pingMessage)))
            {
                if (! threadShouldExit())
                    handler.handleConnectionLost();

                return;
            }

            wait (1000);
        }
    }

    void heard() noexcept                               { countdown = timeoutMs / 1000 + 1; }

    Handler& handler;
    const int timeoutMs;
    std::atomic<int> countdown { 0 };
    std::mutex writing;
};

//==============================================================================
WorkerProcessCoordinator::WorkerProcessCoordinator (Handler& h) : handler (h) {}

WorkerProcessCoordinator::~WorkerProcessCoordinator()
{
    killWorkerProcess();
}

bool WorkerProcessCoordinator::launchWorkerProcess (const juce::File& executable, const juce::String& commandLineUniqueId,
                                                    int timeoutMs, const void* childOwner, int grace)
{
    killWorkerProcess();

    owner = childOwner;
    graceMs = grace;

    // The pipes exist before the child looks for them; a name that is taken is never shared.
    const auto pipeName = "p" + juce::String::toHexString (juce::Random().nextInt64());
    const auto timeout = timeoutMs <= 0 ? defaultTimeoutMs : timeoutMs;
    link = std::make_unique<Link> (handler, timeout);

    if (! link->createPipe (pipeName, timeout, true))
    {
        link.reset();
        return false;
    }

    // The child gets a temporary folder of its own: one killed before it could clean up would
    // otherwise leave the plug-in formats' resource folders in the user's.
    const auto started = KVChildReaper::getInstance().start ({ executable.getFullPathName().toStdString(),
                                                              ("--" + commandLineUniqueId + ":" + pipeName).toStdString() },
                                                            { owner, true, false, true });
    if (started <= 0)
    {
        link.reset();
        return false;
    }

    pid = started;

    // The start message waits for the child to open its end; the pings follow it.
    if (! link->send (special (startMessage)))
    {
        // It never took a message: a kill message would only wait for it as long again.
        close (false);
        return false;
    }

    link->startPinging();
    return true;
}

bool WorkerProcessCoordinator::sendMessageToWorker (const juce::MemoryBlock& message)
{
    return link != nullptr && link->send (message);
}

void WorkerProcessCoordinator::killWorkerProcess()
{
    close (true);
}

void WorkerProcessCoordinator::close (bool tellWorker)
{
    if (link != nullptr)
    {
        if (tellWorker)
            link->send (special (killMessage));

        link->close();
        link.reset();
    }

    if (pid > 0)
        KVChildReaper::getInstance().endWithin (pid, owner, graceMs);

    pid = 0;
}
