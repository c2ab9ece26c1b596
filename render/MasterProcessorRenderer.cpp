#include "render/MasterProcessorRenderer.h"

#include "plugin/host/PluginsManager.h"

//==============================================================================
class MasterProcessorRenderer::RenderMasterProcess : public juce::ChildProcessCoordinator,
                                                     private juce::AsyncUpdater
{
public:
    explicit RenderMasterProcess (MasterProcessorRenderer& o) : owner (o) {}

    ~RenderMasterProcess() override
    {
        cancelPendingUpdate();
        // The base's destructor sends the child its kill message and closes the link.
    }

    juce::ListenerList<MasterProcessorRendererListener> listeners;

    /** The child process the launch started (as the system numbers it), to be waited for. */
    std::vector<int> children;

private:
    // The link's thread: only the coalescing update, so the reply and a lost link give one
    // end on the message thread.
    void handleMessageFromWorker (const juce::MemoryBlock& block) override
    {
        if (QuietforgeIPCMessage::isFinishedRenderingMessage (block))
            triggerAsyncUpdate();
    }

    void handleConnectionLost() override
    {
        triggerAsyncUpdate();
    }

    void handleAsyncUpdate() override
    {
        listeners.call ([] (MasterProcessorRendererListener& l) { l.renderingFinished(); });
        owner.removeAndDelete (this);
    }

    MasterProcessorRenderer& owner;

    JUCE_DECLARE_NON_COPYABLE (RenderMasterProcess)
};

//==============================================================================
MasterProcessorRenderer::MasterProcessorRenderer() = default;

MasterProcessorRenderer::~MasterProcessorRenderer()
{
    while (! running.isEmpty())
        letGo (std::unique_ptr<RenderMasterProcess> (running.removeAndReturn (running.size() - 1)));

    reaper.reapAll (2000);
}

juce::File MasterProcessorRenderer::getExecutable()
{
    return PluginsManager::getQuietforge();
}

bool MasterProcessorRenderer::launchChildProcessAndRender (const QuietforgeIPCMessage& request,
                                                           MasterProcessorRendererListener* listener)
{
    JUCE_ASSERT_MESSAGE_THREAD

    const auto executable = getExecutable();

    if (! executable.existsAsFile())
        return false;

    auto process = std::make_unique<RenderMasterProcess> (*this);

    if (listener != nullptr)
        process->listeners.add (listener);

    // No stream flags: the child's output goes to /dev/null. Captured streams would fill a
    // pipe that nobody reads, and a chatty child would block on it.
    const auto before = ChildProcessReaper::childrenOfThisThread();
    const auto launched = process->launchWorkerProcess (executable, QuietforgeIPCMessage::getCommandLineUniqueId(), 0, 0);
    process->children = ChildProcessReaper::startedBetween (before, ChildProcessReaper::childrenOfThisThread());

    // A child that was started but cannot be reached is waited for as well.
    if (! launched || ! process->sendMessageToWorker (request.toBinary()))
    {
        letGo (std::move (process));
        return false;
    }

    process->listeners.call ([] (MasterProcessorRendererListener& l) { l.renderingStarted(); });
    running.add (process.release());
    return true;
}

void MasterProcessorRenderer::removeAndDelete (RenderMasterProcess* process)
{
    const auto index = running.indexOf (process);

    if (index >= 0)
        letGo (std::unique_ptr<RenderMasterProcess> (running.removeAndReturn (index)));
}

void MasterProcessorRenderer::letGo (std::unique_ptr<RenderMasterProcess> process)
{
    const auto children = process->children;

    // Closing the link asks the child to end.
    process.reset();

    for (const auto pid : children)
        reaper.reapWhenEnded (pid);
}
