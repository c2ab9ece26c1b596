#pragma once

// The local service program (tools/kv-local-service), started as ./run.sh starts it, for as
// long as this object lives. Test programs that use it get the program's path as
// KV_LOCAL_SERVICE_EXECUTABLE; without it nothing starts and site stays empty.

#include <juce_core/juce_core.h>

namespace kvtest
{
    struct LocalServiceProgram
    {
        /** Starts the program with the arguments ("--memory", or "--data FILE") and reads its
            first lines: the site address and the demo login. */
        explicit LocalServiceProgram (const juce::StringArray& arguments = { "--memory" })
        {
#ifdef KV_LOCAL_SERVICE_EXECUTABLE
            juce::StringArray command { KV_LOCAL_SERVICE_EXECUTABLE };
            command.addArray (arguments);
            if (! process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
                return;

            for (int line = 0; line < 2; ++line)
            {
                const auto text = readLine();
                if (text.startsWith ("KORVANTHELL_SITE="))
                    site = text.fromFirstOccurrenceOf ("=", false, false).trim();
                else if (text.startsWith ("login: "))
                {
                    user = text.fromFirstOccurrenceOf ("login: ", false, false).upToFirstOccurrenceOf (" / ", false, false);
                    password = text.fromFirstOccurrenceOf (" / ", false, false).trim();
                }
            }
#else
            juce::ignoreUnused (arguments);
#endif
        }

        ~LocalServiceProgram() { stop(); }

        static bool isBuilt()
        {
#ifdef KV_LOCAL_SERVICE_EXECUTABLE
            return true;
#else
            return false;
#endif
        }

        /** Ends the program; returns what it wrote after its first lines. Killed whether or not
            it looks alive: the framework's look (a wait without blocking) has told a running
            program ended, and it was left behind. */
        juce::String stop()
        {
            process.kill();
            return process.readAllProcessOutput();
        }

        juce::String readLine()
        {
            juce::String text;
            char c = 0;
            while (process.readProcessOutput (&c, 1) == 1 && c != '\n')
                text += juce::String::charToString ((juce::juce_wchar) (juce::uint8) c);
            return text;
        }

        juce::ChildProcess process;
        juce::String site, user, password;
    };
}
