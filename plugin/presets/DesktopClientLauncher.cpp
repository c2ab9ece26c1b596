#include "plugin/presets/DesktopClientLauncher.h"

#include <sstream>

#include "platform/KVChildReaper.h"
#include "platform/KVUtf8.h"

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
            // Nor does one that is not UTF-8: a path made from it would name another file.
            const auto readable = KVUtf8::name (setting);
            if (! readable.has_value() || ! juce::File::isAbsolutePath (*readable))
                return {};
            const juce::File file (*readable);
            return isExecutableFile (file) ? file : juce::File();
        }

        const char* path = std::getenv ("PATH");
        if (path == nullptr)
            return {};

        // The folders of the search path are read one by one: one that is not UTF-8 is passed over.
        juce::StringArray folders;
        std::istringstream parts (path);
        for (std::string part; std::getline (parts, part, ':');)
            if (const auto folder = KVUtf8::strict (part))
                folders.add (*folder);

        for (const auto& folder : folders)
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
