#pragma once

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_utils/juce_audio_utils.h>

#include <atomic>

/**
    The audio output of the previews and the alert sounds: the device manager, the source
    player of the previews, and a mixer that the device calls and that feeds every player
    (the previews and the alert sounds) into the same output.

    Where no output device can be opened nothing plays: isPlayable() says so, and the players
    keep their sources without ever being asked for samples.
*/
class PrelistenManager : private juce::DeletedAtShutdown
{
public:
    PrelistenManager();
    ~PrelistenManager() override;

    JUCE_DECLARE_SINGLETON (PrelistenManager, false)

    juce::AudioDeviceManager& getAudioDeviceManager()   { return deviceManager; }
    juce::AudioSourcePlayer& getAudioSourcePlayer()     { return sourcePlayer; }

    /** Mixes another callback (the alert sounds' player) into the output; not owned. */
    void addOutput (juce::AudioIODeviceCallback* callback);
    void removeOutput (juce::AudioIODeviceCallback* callback);

    /** Whether an output pulls samples: a device is open and running. */
    bool isPlayable() const                             { return mixer.running.load(); }

    /** Why no output device could be opened, as the system said it; empty when one opened or
        none was tried. */
    juce::String getDeviceError() const                 { return deviceError; }

    /** What the device calls. Tests without a sound card drive it with a device of their own. */
    juce::AudioIODeviceCallback& getOutputCallback()    { return mixer; }

    /** Whether construction opens the system's default output (tests switch it off). */
    static void setOpensAudioDevice (bool open);

private:
    struct Mixer : public juce::AudioIODeviceCallback
    {
        void audioDeviceIOCallbackWithContext (const float* const* inputs, int numInputs, float* const* outputs,
                                               int numOutputs, int numSamples,
                                               const juce::AudioIODeviceCallbackContext& context) override;
        void audioDeviceAboutToStart (juce::AudioIODevice* device) override;
        void audioDeviceStopped() override;

        juce::CriticalSection lock;
        juce::Array<juce::AudioIODeviceCallback*> clients;
        juce::AudioBuffer<float> scratch;
        juce::AudioIODevice* device = nullptr;
        std::atomic<bool> running { false };
    };

    juce::AudioDeviceManager deviceManager;
    juce::AudioSourcePlayer sourcePlayer;
    Mixer mixer;
    juce::String deviceError;

    static std::atomic<bool> opensDevice;

    JUCE_DECLARE_NON_COPYABLE (PrelistenManager)
};
