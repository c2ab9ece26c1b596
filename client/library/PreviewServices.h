#pragma once

#include <juce_events/juce_events.h>

/**
    The preview side of the sound library: the preview player, its stream cache and the holder
    of the audio device. They have no work of their own yet (previews come with the library
    views); the application deletes them at shutdown in their place of the order.
*/
class AudioPlayManager : private juce::DeletedAtShutdown
{
public:
    AudioPlayManager() = default;
    ~AudioPlayManager() override { clearSingletonInstance(); }
    JUCE_DECLARE_SINGLETON (AudioPlayManager, false)
};

class PlayerCache : private juce::DeletedAtShutdown
{
public:
    PlayerCache() = default;
    ~PlayerCache() override { clearSingletonInstance(); }
    JUCE_DECLARE_SINGLETON (PlayerCache, false)
};

class PrelistenManager : private juce::DeletedAtShutdown
{
public:
    PrelistenManager() = default;
    ~PrelistenManager() override { clearSingletonInstance(); }
    JUCE_DECLARE_SINGLETON (PrelistenManager, false)
};
