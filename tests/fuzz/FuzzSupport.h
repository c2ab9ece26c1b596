#pragma once

// Shared by the fuzz targets: a private scratch folder for readers that take files, the
// framework's message manager for readers that post messages, and a way to run the messages an
// input left behind, so that nothing piles up from one input to the next.

#include "support/KVTestUtils.h"

#include <juce_events/juce_events.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <unistd.h>

namespace kvfuzz
{
    inline juce::ScopedJuceInitialiser_GUI*& frameworkHolder()
    {
        static juce::ScopedJuceInitialiser_GUI* framework = nullptr;
        return framework;
    }

    /** The framework, set up once per process; the fuzz targets run on this (message) thread.
        It stays up until shutdownFramework() or the end of the process: shut down among the
        static destructors, it would free its own lists after they are gone. */
    inline void initialiseFramework()
    {
        if (frameworkHolder() == nullptr)
            frameworkHolder() = new juce::ScopedJuceInitialiser_GUI();
    }

    /** Runs every message waiting on the message thread's queue. */
    inline void runPendingMessages()
    {
        for (int i = 0; i < 100000 && juce::dispatchNextMessageOnSystemQueue (true); ++i)
        {
        }
    }

    /** Ends the framework before the program returns from main, so that its threads (the
        timers') stop before the static objects they use are destroyed. */
    inline void shutdownFramework()
    {
        if (frameworkHolder() == nullptr)
            return;   // never started: nothing to end (and no message queue to run)

        runPendingMessages();
        delete frameworkHolder();
        frameworkHolder() = nullptr;
    }

    /** A folder of this process only, emptied when the process ends normally. */
    inline const juce::File& scratchFolder()
    {
        static const kvtest::TempFolder folder;
        return folder.get();
    }

    /** Writes the bytes to a file of the scratch folder (replacing it) and answers the file. */
    inline juce::File writeScratchFile (const juce::String& relativePath, const void* data, size_t size)
    {
        const auto file = scratchFolder().getChildFile (relativePath);
        file.getParentDirectory().createDirectory();
        juce::FileOutputStream out (file);

        if (out.openedOk())
        {
            out.setPosition (0);
            out.truncate();
            out.write (data, size);
        }

        return file;
    }

    /** The bytes up to the first zero, as a framework text would hold them. */
    inline size_t textLength (const uint8_t* data, size_t size)
    {
        return strnlen (reinterpret_cast<const char*> (data), size);
    }

    /** Whether the text of the bytes is valid UTF-8, as text from the link or a text field
        would be. */
    inline bool isUtf8 (const uint8_t* data, size_t size)
    {
        return juce::CharPointer_UTF8::isValidString (reinterpret_cast<const char*> (data), (int) textLength (data, size));
    }

    /** The text of bytes that passed isUtf8. */
    inline juce::String utf8Text (const uint8_t* data, size_t size)
    {
        return juce::String::fromUTF8 (reinterpret_cast<const char*> (data), (int) textLength (data, size));
    }
}
