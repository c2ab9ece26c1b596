#include "plugin/presets/DesktopClientLauncher.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <vector>

extern char** environ;

namespace
{
    std::mutex lock;
    juce::File configured;
    std::vector<pid_t> started;

    bool isExecutableFile (const juce::File& file)
    {
        return file.existsAsFile() && ::access (file.getFullPathName().toRawUTF8(), X_OK) == 0;
    }

    /** Collects clients that have ended, so none is left as a zombie of the host. */
    void reapEnded()
    {
        for (auto it = started.begin(); it != started.end();)
        {
            int status = 0;
            if (::waitpid (*it, &status, WNOHANG) != 0)
                it = started.erase (it);
            else
                ++it;
        }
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

        std::vector<char*> argv;
        for (auto& text : texts)
            argv.push_back (text.data());
        argv.push_back (nullptr);

        // The client's output goes nowhere: the host is not its terminal.
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        posix_spawn_file_actions_addopen (&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen (&actions, 2, "/dev/null", O_WRONLY, 0);

        pid_t pid = 0;
        const int result = ::posix_spawn (&pid, texts.front().c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy (&actions);

        std::lock_guard<std::mutex> guard (lock);
        reapEnded();

        if (result != 0)
            return false;

        started.push_back (pid);
        return true;
    }
}
