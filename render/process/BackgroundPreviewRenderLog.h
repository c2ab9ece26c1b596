#pragma once

// The render process's log: "Log.txt" in "Preview Rendering" of the misc folder, shared by all
// runs. A run that opens it cuts it to its last 128 KiB (from a line break) first.

#include <juce_core/juce_core.h>

class BackgroundPreviewRenderLog
{
public:
    /** The shared logger, made on the first call. */
    static juce::FileLogger& getLogger();

    static juce::File getLogFile();

    static constexpr juce::int64 maxInitialSize = 0x20000;
};
