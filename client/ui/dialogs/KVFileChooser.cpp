#include "client/ui/dialogs/KVFileChooser.h"

#include "platform/KVChildReaper.h"

#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
    /** Whom the chooser programs belong to, in the reaper. */
    const char chooserOwner = 0;

    /** More than any path a chooser prints. */
    constexpr size_t maxAnswerBytes = 64 * 1024;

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

    /** Runs the chooser program while the message loop runs, and answers the first line it
        printed; empty when it printed nothing (cancelled), could not start or the program is
        quitting (then it is ended). */
    std::optional<juce::String> runChooser (const juce::StringArray& arguments)
    {
        std::vector<std::string> words;
        for (const auto& argument : arguments)
            words.push_back (argument.toStdString());

        int output = -1;
        KVChildReaper::Options options;
        options.owner = &chooserOwner;
        options.outputDescriptor = &output;
        auto& reaper = KVChildReaper::getInstance();
        const int pid = reaper.start (words, options);
        if (pid <= 0 || output < 0)
            return std::nullopt;

        ::fcntl (output, F_SETFL, ::fcntl (output, F_GETFL) | O_NONBLOCK);

        std::string answer;
        for (bool ended = false; ! ended;)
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
            // The end of its output: the program has closed it, and ends.
            ended = count == 0 || errno != EAGAIN;
            if (ended)
                break;

           #if JUCE_MODAL_LOOPS_PERMITTED
            if (! juce::MessageManager::getInstance()->runDispatchLoopUntil (20))
           #endif
            {
                reaper.endWithin (pid, &chooserOwner, 0);
                answer.clear();
                break;
            }
        }
        ::close (output);

        return juce::String::fromUTF8 (answer.data(), (int) answer.size()).upToFirstOccurrenceOf ("\n", false, false).trim();
    }

    juce::File choose (const juce::String& title, const juce::File& start, const juce::String& wildcards, bool folder)
    {
        const auto startFolder = start.isDirectory() ? start : juce::File::getSpecialLocation (juce::File::userHomeDirectory);

        if (const auto program = KVFileChooser::desktopChooserProgram(); program != juce::File())
        {
            if (const auto answer = runChooser (KVFileChooser::argumentsFor (program, title, startFolder, wildcards, folder)))
            {
                if (! juce::File::isAbsolutePath (*answer))
                    return {};
                const juce::File chosen (*answer);
                return (folder ? chosen.isDirectory() : chosen.existsAsFile()) ? chosen : juce::File();
            }
            // A program that would not start leaves the framework's own chooser.
        }

       #if JUCE_MODAL_LOOPS_PERMITTED
        // The framework's own window: asked not to look for a chooser program itself.
        juce::FileChooser chooser (title, startFolder, wildcards, false);
        if (folder ? chooser.browseForDirectory() : chooser.browseForFileToOpen())
            return chooser.getResult();
       #endif
        return {};
    }
}

namespace KVFileChooser
{
    juce::File chooseFile (const juce::String& title, const juce::File& startFolder, const juce::String& wildcards)
    {
        return choose (title, startFolder, wildcards, false);
    }

    juce::File chooseFolder (const juce::String& title, const juce::File& startFolder)
    {
        return choose (title, startFolder, {}, true);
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
                                    const juce::String& wildcards, bool folder)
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
        if (! folder && ! patterns.isEmpty())
            arguments.add ("--file-filter=" + patterns.joinIntoString (" "));
        // A name ending in a separator opens that folder, with nothing of the program's own
        // working folder changed.
        arguments.add ("--filename=" + startFolder.getFullPathName().trimCharactersAtEnd ("/") + "/");
        return arguments;
    }
}
