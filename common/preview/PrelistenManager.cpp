/*
 * Plays several audio callbacks through one output device by adding their sound together. The
 * constructor opens the device and registers the mixer with it; addOutput and removeOutput then
 * change the mixer's client list while audio may be running. The list is guarded by the mixer's
 * lock, which the audio callback also takes, so slow work on a client is done outside it.
 */
#include "common/preview/PrelistenManager.h"

JUCE_IMPLEMENT_SINGLETON (PrelistenManager)

std::atomic<bool> PrelistenManager::opensDevice { true };

// Read once in the constructor, so it has an effect only before the instance is created.
void PrelistenManager::setOpensAudioDevice (bool open)
{
    opensDevice = open;
}

PrelistenManager::PrelistenManager()
{
    addOutput (&sourcePlayer);

    if (opensDevice)
    {
        // Without a usable device nothing plays; the error text is kept for the message that
        // tells the user so.
        deviceError = deviceManager.initialise (64, 64, nullptr, true, {}, nullptr);
    }

    // Registered after the device is opened: the device manager then prepares the mixer at once,
    // and the mixer prepares its clients.
    deviceManager.addAudioCallback (&mixer);
}

PrelistenManager::~PrelistenManager()
{
    // The mixer is detached first, so no callback is running when the device is closed and the
    // player loses its source.
    deviceManager.removeAudioCallback (&mixer);
    deviceManager.closeAudioDevice();
    sourcePlayer.audioDeviceStopped();
    sourcePlayer.setSource (nullptr);
    clearSingletonInstance();
}

void PrelistenManager::addOutput (juce::AudioIODeviceCallback* callback)
{
    if (callback == nullptr)
        return;

    juce::AudioIODevice* device = nullptr;
    {
        const juce::ScopedLock guard (mixer.lock);
        if (mixer.clients.contains (callback))
            return;
        device = mixer.running ? mixer.device : nullptr;
    }

    // A client that joins a running device is prepared before it enters the list, so the audio
    // callback does not meet it unprepared.
    if (device != nullptr)
        callback->audioDeviceAboutToStart (device);

    const juce::ScopedLock guard (mixer.lock);
    mixer.clients.add (callback);
}

void PrelistenManager::removeOutput (juce::AudioIODeviceCallback* callback)
{
    bool wasThere = false;
    {
        const juce::ScopedLock guard (mixer.lock);
        wasThere = mixer.clients.removeAllInstancesOf (callback) > 0;
    }

    // Once off the list the client is no longer called for audio, so it can be stopped without the
    // lock. A callback that was not listed is left alone.
    if (wasThere && mixer.running)
        callback->audioDeviceStopped();
}

void PrelistenManager::Mixer::audioDeviceAboutToStart (juce::AudioIODevice* newDevice)
{
    const juce::ScopedLock guard (lock);
    device = newDevice;
    // Sized here because the audio callback must not allocate. A stereo device with blocks of 512
    // still gets 2 channels of 4,096 samples, which leaves room for larger blocks.
    scratch.setSize (juce::jmax (2, newDevice->getActiveOutputChannels().countNumberOfSetBits()),
                     juce::jmax (4096, newDevice->getCurrentBufferSizeSamples()));
    for (auto* client : clients)
        client->audioDeviceAboutToStart (newDevice);
    running = true;
}

void PrelistenManager::Mixer::audioDeviceStopped()
{
    const juce::ScopedLock guard (lock);
    running = false;
    for (auto* client : clients)
        client->audioDeviceStopped();
    device = nullptr;
}

void PrelistenManager::Mixer::audioDeviceIOCallbackWithContext (const float* const* inputs, int numInputs,
                                                                 float* const* outputs, int numOutputs, int numSamples,
                                                                 const juce::AudioIODeviceCallbackContext& context)
{
    // Clients are added onto the outputs, so these must start silent; the early return below then
    // also leaves silence.
    for (int chan = 0; chan < numOutputs; ++chan)
        if (outputs[chan] != nullptr)
            juce::FloatVectorOperations::clear (outputs[chan], numSamples);

    // Held only against a change of the list, which the other threads make in a moment.
    const juce::ScopedLock guard (lock);
    if (numSamples > scratch.getNumSamples() || numOutputs > scratch.getNumChannels())
        return;

    // The clients share one scratch buffer that is not cleared between them, so each has to write
    // its whole block, silence included, or the previous client's sound would be added twice.
    for (auto* client : clients)
    {
        client->audioDeviceIOCallbackWithContext (inputs, numInputs, scratch.getArrayOfWritePointers(), numOutputs,
                                                  numSamples, context);
        for (int chan = 0; chan < numOutputs; ++chan)
            if (outputs[chan] != nullptr)
                juce::FloatVectorOperations::add (outputs[chan], scratch.getReadPointer (chan), numSamples);
    }
}
