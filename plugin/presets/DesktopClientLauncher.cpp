#include "plugin/presets/DesktopClientLauncher.h"

#include "platform/KVChildReaper.h"

#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <vector>

namespace
{
    std::mutex lock;
    juce::File configured;

    bool isExecutableFile (const juce::File& file)
    {
        return file.existsAsFile() && ::access (file.getFullPathName().toRawUTF8(), X_OK) == 0;
    }
}

namespace DesktopClientLauncher
{
    const juce::StringArray& installedNames()
    {
        static const juce::StringArray names { "korvanthell-zor", "Korvanthell ZOR" };
        return names;
    }

    void setConfiguredExecutable (const juce::File& executable)
    {
        std::lock_guard<std::mutex> guard (lock);
        configured = executable;
    }

    juce::File findExecutable()
    {
        {
            std::lock_guard<std::mutex> guard (lock);
            if (configured != juce::File())
                return isExecutableFile (configured) ? configured : juce::File();
        }

        if (const char* setting = std::getenv ("KORVANTHELL_ZOR"); setting != nullptr && *setting != 0)
        {
            // A configured place that is not an absolute path to an executable starts nothing.
            if (! juce::File::isAbsolutePath (setting))
                return {};
            const juce::File file (setting);
            return isExecutableFile (file) ? file : juce::File();
        }

        const char* path = std::getenv ("PATH");
        if (path == nullptr)
            return {};

        for (const auto& folder : juce::StringArray::fromTokens (path, ":", {}))
        {
            if (! juce::File::isAbsolutePath (folder))
                continue;

            for (const auto& name : installedNames())
            {
                const auto candidate = juce::File (folder).getChildFile (name);
                if (isExecutableFile (candidate))
                    return candidate;
            }
        }

        return {};
    }

    bool launch (const juce::StringArray& arguments)
    {
        const auto executable = findExecutable();
        if (executable == juce::File())
            return false;

        std::vector<std::string> texts { executable.getFullPathName().toStdString() };
        for (const auto& argument : arguments)
            texts.push_back (argument.toStdString());

        // The client's output goes nowhere: the host is not its terminal. The client outlives
        // the plug-in (and may outlive the host): it is left running, never the host's child,
        // so no defunct entry of it stays under the host when the person quits it.
        KVChildReaper::Options options;
        options.discardOutput = true;
        options.leftRunning = true;
        return KVChildReaper::getInstance().start (texts, options) > 0;
    }
}
