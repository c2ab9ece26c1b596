#pragma once

// Helpers shared by the tests of both code bases.

#include <juce_events/juce_events.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <stdlib.h>
#include <functional>
#include <optional>
#include <string>

namespace juce
{
    // The framework's own one-message step of its Linux message loop.
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

#if defined (__SANITIZE_THREAD__)
 #define KV_TEST_THREAD_CHECKER 1
#elif defined (__has_feature)
 #if __has_feature (thread_sanitizer)
  #define KV_TEST_THREAD_CHECKER 1
 #endif
#endif

#if KV_TEST_THREAD_CHECKER || defined (__SANITIZE_ADDRESS__)
 #define KV_TEST_SANITIZED 1
#elif defined (__has_feature)
 #if __has_feature (address_sanitizer)
  #define KV_TEST_SANITIZED 1
 #endif
#endif

#if KV_TEST_THREAD_CHECKER
extern "C" void __tsan_acquire (void* address);
extern "C" void __tsan_release (void* address);
#endif

namespace kvtest
{
    /** How many times longer a timed step may take: the sanitized builds run the code many
        times slower, the plain build holds the limits as they are written. */
   #if KV_TEST_SANITIZED
    constexpr int sanitizedSlowdown = 4;
   #else
    constexpr int sanitizedSlowdown = 1;
   #endif

    /** The fake services answer the client over sockets, and the client tells the test through
        its own threads and the message loop: orderings the thread checker cannot see. The
        services' request handlers and the waiting test meet here instead, so that what a
        handler did before its reply is ordered before what the test does once it has waited,
        and what the test set up before it waited is ordered before the handlers that follow.
        Nothing at all outside the thread checker's builds. */
    inline void meetTheFakeServices()
    {
       #if KV_TEST_THREAD_CHECKER
        static char point;
        __tsan_acquire (&point);
        __tsan_release (&point);
       #endif
    }

    /** Runs the message loop on the calling (message) thread until the condition holds or the
        time runs out; returns whether the condition held. */
    inline bool pumpUntil (const std::function<bool()>& condition, int timeoutMs = 5000)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);
        meetTheFakeServices();
        while (! condition())
        {
            if (std::chrono::steady_clock::now() > end)
                return false;
            if (! juce::dispatchNextMessageOnSystemQueue (true))
                juce::Thread::sleep (1);
            meetTheFakeServices();
        }
        return true;
    }

    /** Runs the message loop for a while, delivering whatever arrives. */
    inline void pumpFor (int milliseconds)
    {
        pumpUntil ([] { return false; }, milliseconds);
    }

    /** A fresh folder under the system's temporary folder, deleted with everything in it. */
    class TempFolder
    {
    public:
        // mkdtemp makes the name and the folder in one step, so test programs that run in
        // parallel never share a folder. The tests work in a fixed-name child of it: the random
        // name can end like a velocity layer folder ("...V12", all digits), which the audio
        // import reads as a layer index.
        TempFolder()
        {
            auto pattern = juce::File::getSpecialLocation (juce::File::tempDirectory)
                               .getChildFile ("kvtest-XXXXXX").getFullPathName().toStdString();
            if (mkdtemp (pattern.data()) != nullptr)
            {
                owner = juce::File (pattern);
                folder = owner.getChildFile ("work");
                if (! folder.createDirectory())
                    folder = owner;
            }
        }

        // Everything goes, sockets that tests listened on too (the framework's deletion leaves
        // those, and with them the folder).
        ~TempFolder()
        {
            std::error_code ignored;
            if (owner != juce::File())
                std::filesystem::remove_all (owner.getFullPathName().toStdString(), ignored);
        }

        const juce::File& get() const { return folder; }
        juce::File operator/ (const juce::String& name) const { return folder.getChildFile (name); }

    private:
        juce::File owner, folder;
    };

    /** Sets (or clears) an environment variable for the lifetime of the object. */
    class ScopedEnv
    {
    public:
        ScopedEnv (const char* name, const char* value) : key (name)
        {
            if (const char* old = std::getenv (name))
                previous = std::string (old);
            if (value != nullptr)
                setenv (name, value, 1);
            else
                unsetenv (name);
        }

        ~ScopedEnv()
        {
            if (previous)
                setenv (key.c_str(), previous->c_str(), 1);
            else
                unsetenv (key.c_str());
        }

    private:
        std::string key;
        std::optional<std::string> previous;
    };
}
