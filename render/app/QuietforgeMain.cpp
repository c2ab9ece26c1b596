// Quietforge: renders one preview for the plug-in that started it, then exits when the plug-in
// closes the link. Everything it does goes to the shared render log.

#include "plugin/host/PluginUIWindow.h"
#include "platform/KVUtf8.h"
#include "plugin/virorov/processor/VirorovAudioProcessor.h"
#include "render/process/BackgroundPreviewRenderLog.h"
#include "render/process/EventLoopManager.h"
#include "render/process/SlaveProcessRenderer.h"

#include <juce_events/juce_events.h>

int main (int argc, char** argv)
{
    juce::Process::setPriority (juce::Process::LowPriority);
    juce::MessageManager::getInstance();

    auto& log = BackgroundPreviewRenderLog::getLogger();
    log.logMessage ("log start");

    // Effect chains may hold a sampler.
    KVVirorov::VirorovAudioProcessor::registerWithBuiltInFormat();

    // A chain saved with a plug-in window open would open it here: the renderer shows none.
    PluginUIWindow::setWindowsEnabled (false);

    auto slave = SlaveProcessRenderer::createAndConnectWithMasterProcess (argc > 1 ? KVUtf8::text (argv[1]) : juce::String());

    if (slave == nullptr)
    {
        log.logMessage ("failed to connect & load renderer");
        return -1;
    }

    slave->render();
    EventLoopManager::runEventLoop();

    log.logMessage ("log end");
    slave.reset();
    juce::DeletedAtShutdown::deleteAll();
    juce::MessageManager::deleteInstance();
    return 0;
}
