#pragma once

// Shared by the fuzz targets: a private scratch folder for readers that take files, the
// framework's message manager for readers that post messages, and a way to run the messages an
// input left behind, so that nothing piles up from one input to the next.

#include "support/KVTestUtils.h"

#include <juce_events/juce_events.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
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

    /** Ends the run with the broken promise named when it does not hold: libFuzzer keeps the
        input, and a replay of it fails. */
    inline void require (bool holds, const char* promise)
    {
        if (! holds)
        {
            std::fprintf (stderr, "fuzz target: does not hold: %s\n", promise);
            std::abort();
        }
    }

    /** Whether the bytes are well-formed UTF-8 as the standard's table of byte ranges defines
        it (no overlong form, no surrogate, nothing past U+10FFFF, nothing cut short); a zero
        byte counts as a character. Written apart from the product's decoder, so that the
        targets judge it rather than repeat it. */
    inline bool isStrictUtf8 (const uint8_t* bytes, size_t size)
    {
        for (size_t i = 0; i < size;)
        {
            const auto lead = bytes[i];

            if (lead < 0x80)
            {
                ++i;
                continue;
            }

            // The sequence's length and the range its second byte must fall in.
            size_t length = 0;
            uint8_t low = 0x80, high = 0xbf;

            if (lead >= 0xc2 && lead <= 0xdf)       length = 2;
            else if (lead == 0xe0)                  { length = 3; low = 0xa0; }
            else if (lead == 0xed)                  { length = 3; high = 0x9f; }
            else if (lead >= 0xe1 && lead <= 0xef) length = 3;
            else if (lead == 0xf0)                  { length = 4; low = 0x90; }
            else if (lead == 0xf4)                  { length = 4; high = 0x8f; }
            else if (lead >= 0xf1 && lead <= 0xf3)  length = 4;
            else                                    return false;

            if (size - i < length || bytes[i + 1] < low || bytes[i + 1] > high)
                return false;

            for (size_t k = 2; k < length; ++k)
                if ((bytes[i + k] & 0xc0) != 0x80)
                    return false;

            i += length;
        }

        return true;
    }

    inline bool isStrictUtf8 (const std::string& bytes)
    {
        return isStrictUtf8 (reinterpret_cast<const uint8_t*> (bytes.data()), bytes.size());
    }

    /** The bytes a framework text holds, as stored (its own count would decode them). */
    inline std::string bytesOf (const juce::String& text)
    {
        return std::string (text.toRawUTF8());
    }

    /** Whether the text holds well-formed UTF-8 (a framework text holds no zero byte). */
    inline bool isCleanText (const juce::String& text)
    {
        return isStrictUtf8 (bytesOf (text));
    }
}
