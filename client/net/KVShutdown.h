#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

/**
    The program's end. The application object marks it as the first act of its destructor; from
    then on the services' getInstance() hands out a service that still exists but never makes
    one again, so nothing that runs while the services are deleted brings one back (a second
    link server, a user-data manager nobody deletes). A new application object clears the mark.
*/
namespace KVShutdown
{
    inline std::atomic<bool> underway { false };

    inline void begin()        { underway.store (true); }
    inline void clear()        { underway.store (false); }
    inline bool isUnderway()   { return underway.load(); }
}

/** The framework's singleton declaration (used with JUCE_IMPLEMENT_SINGLETON), whose
    getInstance() makes no instance once the program's end has begun. */
#define KV_DECLARE_SINGLETON(Classname) \
\
    static juce::SingletonHolder<Classname, juce::CriticalSection, false> singletonHolder; \
    friend juce::SingletonHolder<Classname, juce::CriticalSection, false>; \
\
    static Classname* JUCE_CALLTYPE getInstance()                           { return KVShutdown::isUnderway() ? singletonHolder.instance.load() : singletonHolder.get(); } \
    static Classname* JUCE_CALLTYPE getInstanceWithoutCreating() noexcept   { return singletonHolder.instance; } \
    static void JUCE_CALLTYPE deleteInstance() noexcept                     { singletonHolder.deleteInstance(); } \
    void clearSingletonInstance() noexcept                                  { singletonHolder.clear (this); }
