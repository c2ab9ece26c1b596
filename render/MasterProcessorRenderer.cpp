#include "render/MasterProcessorRenderer.h"

#include "platform/KVChildReaper.h"
#include "plugin/host/PluginsManager.h"
#include "render/WorkerProcessCoordinator.h"

//==============================================================================
namespace
{
    std::atomic<int> renderBoundMs { 120000 };
}

void MasterProcessorRenderer::setRenderBound (int milliseconds) noexcept   { renderBoundMs = milliseconds; }

//==============================================================================
class MasterProcessorRenderer::RenderMasterProcess : private WorkerProcessCoordinator::Handler,
                                                     private juce::AsyncUpdater,
                                                     private juce::Timer
{
public:
    explicit RenderMasterProcess (MasterProcessorRenderer& o) : owner (o) {}

    ~RenderMasterProcess() override
    {
        stopTimer();
        // Sends the child its kill message and closes the link; the reaper has the child.
        coordinator.killWorkerProcess();
        cancelPendingUpdate();
    }

    /** A child that answers its pings but never finishes (a hosted plug-in that hangs in its
        render) is given up on after the bound, as if it had ended without a preview. */
    void startBound()   { startTimer (renderBoundMs.load()); }

    juce::ListenerList<MasterProcessorRendererListener> listeners;
    WorkerProcessCoordinator coordinator { *this };

private:
    // The link's threads: only the coalescing update, so the reply and a lost link give one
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

    void timerCallback() override
    {
        stopTimer();
        triggerAsyncUpdate();
    }

    void handleAsyncUpdate() override
    {
        stopTimer();
        listeners.call ([] (MasterProcessorRendererListener& l) { l.renderingFinished(); });
        owner.removeAndDelete (this);
    }

    MasterProcessorRenderer& owner;

    JUCE_DECLARE_NON_COPYABLE (RenderMasterProcess)
};

//==============================================================================
MasterProcessorRenderer::MasterProcessorRenderer (int grace) : graceMs (grace) {}

MasterProcessorRenderer::~MasterProcessorRenderer()
{
    running.clear();
    KVChildReaper::getInstance().endAllOf (this, 2000);
}

juce::File MasterProcessorRenderer::getExecutable()
{
    return PluginsManager::getQuietforge();
}

int MasterProcessorRenderer::getNumEnding() const
{
    return KVChildReaper::getInstance().getNumEnding (this);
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

    // The child's output goes to /dev/null: captured streams would fill a pipe that nobody
    // reads, and a chatty child would block on it. A child that was started but cannot be
    // reached is left to the reaper as well, when the process object goes.
    if (! process->coordinator.launchWorkerProcess (executable, QuietforgeIPCMessage::getCommandLineUniqueId(), 0, this, graceMs)
         || ! process->coordinator.sendMessageToWorker (request.toBinary()))
        return false;

    process->listeners.call ([] (MasterProcessorRendererListener& l) { l.renderingStarted(); });
    process->startBound();
    running.add (process.release());
    return true;
}

void MasterProcessorRenderer::removeAndDelete (RenderMasterProcess* process)
{
    running.removeObject (process);
}
