#pragma once

// The render process's end of the link to the plug-in: it waits for the one request, picks
// the renderer the request names, and answers "finish_" once, whatever the outcome.

#include "render/QuietforgeIPCMessage.h"
#include "render/process/AudioProcessorRenderer.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <memory>

class SlaveProcessRenderer : public juce::ChildProcessWorker,
                             public AudioProcessorRenderer::Listener
{
public:
    ~SlaveProcessRenderer() override;

    /** Connects to the plug-in named by the command line; null when that fails. */
    static std::unique_ptr<SlaveProcessRenderer> createAndConnectWithMasterProcess (const juce::String& commandLine);

    /** Message thread, once: waits up to five seconds for the request and starts its render,
        or answers at once when there is none or it cannot be rendered. */
    void render();

    /** The renderer the request names, or null: the effect-chain host for "Korvanthell" and an
        existing graph file; the sampler for "Lumri Virorov", an existing instrument file and a
        preset name. The output must not be the preset file itself. */
    static std::unique_ptr<AudioProcessorRenderer> createRendererFor (const QuietforgeIPCMessage& request);

    /** The request's MIDI in seconds, or false (logged) when it is not one track of MIDI. */
    static bool readMidiInput (const juce::MemoryBlock& bytes, juce::MidiMessageSequence& sequence, juce::FileLogger& log);

    void notifyMaster (bool success);

    // Link thread.
    void handleMessageFromCoordinator (const juce::MemoryBlock& block) override;
    void handleConnectionLost() override;

    void audioFinishedRendering (bool success) override     { notifyMaster (success); }

    bool hasReplied() const noexcept                        { return replied; }

private:
    SlaveProcessRenderer();

    std::unique_ptr<AudioProcessorRenderer> renderer;
    juce::MemoryBlock request;
    std::atomic<bool> received { false };
    bool replied = false;
    juce::FileLogger& logger;
};
