/*
 * Gives the process one file logger, built under call_once, so that threads asking for it at the
 * same moment wait for and share the same finished object.
 */
#include "render/process/BackgroundPreviewRenderLog.h"

#include "plugin/host/PluginsManager.h"

#include <memory>
#include <mutex>

juce::File BackgroundPreviewRenderLog::getLogFile()
{
    return PluginsManager::getMiscFolder().getChildFile ("Preview Rendering").getChildFile ("Log.txt");
}

juce::FileLogger& BackgroundPreviewRenderLog::getLogger()
{
    static std::once_flag made;
    static std::unique_ptr<juce::FileLogger> logger;

    std::call_once (made, []
    {
        const auto file = getLogFile();
        file.getParentDirectory().createDirectory();
        logger = std::make_unique<juce::FileLogger> (file, juce::String(), maxInitialSize);
    });

    return *logger;
}
