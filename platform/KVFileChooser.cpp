#include "platform/KVFileChooser.h"

#include "platform/KVUtf8.h"

#include "platform/KVChildReaper.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
    /** Whom the chooser programs belong to, in the reaper. */
    const char chooserOwner = 0;

    /** More than any list of paths a chooser prints. */
    constexpr size_t maxAnswerBytes = 1024 * 1024;

    /** The program of the name in the first folder of $PATH that holds it, executable. */
    juce::File onPath (const juce::String& name)
    {
        for (const auto& folder : juce::StringArray::fromTokens (juce::SystemStats::getEnvironmentVariable ("PATH", {}), ":", {}))
        {
            // Only whole paths: an empty or relative entry would be the working folder.
            if (! juce::File::isAbsolutePath (folder))
                continue;
            const auto program = juce::File (folder).getChildFile (name);
            if (program.existsAsFile() && ::access (program.getFullPathName().toRawUTF8(), X_OK) == 0)
                return program;
        }
        return {};
    }

    /** The chosen paths in the program's answer, one a line: whole paths to what exists, of
        the kind asked for; the first only when one was asked for. */
    juce::Array<juce::File> chosenIn (const std::string& answer, const KVFileChooser::Request& request)
    {
        // Each line is a path the person chose: read exactly or not at all (a path made from
        // a name that is not UTF-8 would name another file).
        juce::StringArray lines;
        size_t start = 0;
        while (start < answer.size())
        {
            auto end = answer.find ('\n', start);
            if (end == std::string::npos)
                end = answer.size();
            if (const auto line = KVUtf8::strict (answer.data() + start, end - start))
                lines.add (*line);
            else
                DBG (KVUtf8::unreadableName ({}, answer.substr (start, end - start)));
            start = end + 1;
        }

        juce::Array<juce::File> chosen;
        for (auto line : lines)
        {
            line = line.trim();
            if (! juce::File::isAbsolutePath (line))
                continue;
            const juce::File file (line);
            if (request.folder ? file.isDirectory() : file.existsAsFile())
                chosen.add (file);
            if (! request.multiple && ! chosen.isEmpty())
                break;
        }
        return chosen;
    }

    int windowFlags (const KVFileChooser::Request& request)
    {
        return juce::FileBrowserComponent::openMode
             | (request.folder ? juce::FileBrowserComponent::canSelectDirectories : juce::FileBrowserComponent::canSelectFiles)
             | (request.multiple ? juce::FileBrowserComponent::canSelectMultipleItems : 0);
    }
}

namespace KVFileChooser
{
    Choice::Choice (const Request& r, Done d)
        : request (r), done (std::move (d))
    {
        if (! request.startFolder.isDirectory())
            request.startFolder = juce::File::getSpecialLocation (juce::File::userHomeDirectory);

        if (const auto program = desktopChooserProgram(); program != juce::File())
        {
            std::vector<std::string> words;
            for (const auto& argument : argumentsFor (program, request.title, request.startFolder, request.wildcards,
                                                      request.folder, request.multiple))
                words.push_back (argument.toStdString());

            KVChildReaper::Options options;
            options.owner = &chooserOwner;
            options.outputDescriptor = &output;
            pid = KVChildReaper::getInstance().start (words, options);

            if (pid > 0 && output >= 0)
            {
                ::fcntl (output, F_SETFL, ::fcntl (output, F_GETFL) | O_NONBLOCK);
                startTimer (20);
                return;
            }
            // A program that would not start leaves the framework's own chooser.
            if (output >= 0)
                ::close (output);
            output = -1;
            pid = -1;
        }

        // The framework's own window, asked not to look for a chooser program itself: it
        // forks nothing.
        window = std::make_unique<juce::FileChooser> (request.title, request.startFolder, request.wildcards, false);
        window->launchAsync (windowFlags (request), [this] (const juce::FileChooser& shown) { finish (shown.getResults()); });
    }

    Choice::~Choice()
    {
        stopTimer();
        if (output >= 0)
            ::close (output);
        if (pid > 0)
            KVChildReaper::getInstance().endWithin (pid, &chooserOwner, 0);
    }

    void Choice::timerCallback()
    {
        for (;;)
        {
            char block[4096];
            const auto count = ::read (output, block, sizeof (block));
            if (count > 0)
            {
                if (answer.size() < maxAnswerBytes)
                    answer.append (block, (size_t) count);
                continue;
            }
            if (count < 0 && errno == EINTR)
                continue;
            if (count < 0 && errno == EAGAIN)
                return;   // more to come: the next tick reads it
            break;
        }

        // The end of its output: the program has closed it, and ends; the reaper waits for it.
        stopTimer();
        ::close (output);
        output = -1;
        pid = -1;
        finish (chosenIn (answer, request));
    }

    void Choice::finish (const juce::Array<juce::File>& chosen)
    {
        // The callback may let this choice go: nothing of it is touched after the call.
        auto callback = std::move (done);
        done = nullptr;
        if (callback)
            callback (chosen);
    }

    std::unique_ptr<Choice> launch (const Request& request, Done done)
    {
        return std::make_unique<Choice> (request, std::move (done));
    }

    juce::File desktopChooserProgram()
    {
        // The framework's rule: kdialog in a KDE session or where zenity is missing.
        const auto kdialog = onPath ("kdialog");
        const bool kde = juce::SystemStats::getEnvironmentVariable ("KDE_FULL_SESSION", {}).equalsIgnoreCase ("true");
        if (kdialog != juce::File() && kde)
            return kdialog;
        if (const auto zenity = onPath ("zenity"); zenity != juce::File())
            return zenity;
        return kdialog;
    }

    juce::StringArray argumentsFor (const juce::File& program, const juce::String& title, const juce::File& startFolder,
                                    const juce::String& wildcards, bool folder, bool multiple)
    {
        juce::StringArray patterns;
        patterns.addTokens (wildcards, ";,|", "\"");
        patterns.trim();
        patterns.removeEmptyStrings();
        patterns.removeString ("*");
        patterns.removeString ("*.*");

        juce::StringArray arguments { program.getFullPathName() };

        if (program.getFileName() == "kdialog")
        {
            if (title.isNotEmpty())
                arguments.add ("--title=" + title);
            if (multiple)
                {
                arguments.add ("--multiple");
                arguments.add ("--separate-output");
            }
            arguments.add (folder ? "--getexistingdirectory" : "--getopenfilename");
            arguments.add (startFolder.getFullPathName());
            if (! folder && ! patterns.isEmpty())
                arguments.add ("(" + patterns.joinIntoString (" ") + ")");
            return arguments;
        }

        arguments.add ("--file-selection");
        if (title.isNotEmpty())
            arguments.add ("--title=" + title);
        if (folder)
            arguments.add ("--directory");
        if (multiple)
            {
            arguments.add ("--multiple");
            arguments.add ("--separator=\n");
        }
        if (! folder && ! patterns.isEmpty())
            arguments.add ("--file-filter=" + patterns.joinIntoString (" "));
        // A name ending in a separator opens that folder, with nothing of the program's own
        // working folder changed.
        arguments.add ("--filename=" + startFolder.getFullPathName().trimCharactersAtEnd ("/") + "/");
        return arguments;
    }
}
