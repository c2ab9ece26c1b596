#pragma once

#include "plugin/host/PluginUIWindowContent.h"
#include "plugin/ui/kit/AppLookAndFeel.h"
#include "plugin/virorov/processor/SamplerEditor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

/**
    The plug-in's processor: the sampler processor as the format wrappers see it, plus what only
    the plug-in needs. It sets the shared plug-in skin as the process's default look-and-feel,
    gives the host an editor that embeds the sampler's editor in a plug-in window content, and
    starts the desktop link once that editor is first shown. Audio, parameters and saved state
    are the sampler processor's, unchanged.

    Message thread for everything but the audio calls, which go straight to the base.
*/
template <typename ProcessorType>
class SinglePluginInstanceWithClientIntegration : public ProcessorType
{
public:
    /** The host-facing editor: the content (with the processor's own editor at its top-left
        corner) fills it, and it follows the content's size. Each time it comes on screen (made
        visible in a window that is itself on screen, however late the host puts that window
        there) it waits half a second, then makes the host lay the window out again, registers
        the content and asks for the desktop link. Off screen it waits for nothing: no timer
        runs until the framework tells it that it shows. */
    class Editor : public juce::AudioProcessorEditor,
                   public KVVirorov::SamplerEditor,
                   private juce::ComponentListener,
                   private juce::Timer
    {
    public:
        /** How long after it becomes visible the editor starts the desktop link. */
        static constexpr int linkDelayMs = 500;

        Editor (SinglePluginInstanceWithClientIntegration& owner, juce::AudioProcessorEditor* processorEditor);
        ~Editor() override;

        PluginUIWindowContent& getContent() noexcept                { return *content; }

        /** The embedded editor loads the record (the processor asks its active editor). */
        void loadAudio (std::shared_ptr<PresetFile> record) override;
        void updateSoundProperties() override;

        void paint (juce::Graphics&) override;
        void resized() override {}

    private:
        /** Tells the editor each time it comes on screen or leaves it: its own visibility, any
            of its parents' and its window's arrival on the desktop all count. */
        struct ScreenWatcher : juce::ComponentMovementWatcher
        {
            explicit ScreenWatcher (Editor& e) : juce::ComponentMovementWatcher (&e), editor (e) {}

            void componentMovedOrResized (bool, bool) override {}
            void componentPeerChanged() override            { editor.showingChanged(); }
            void componentVisibilityChanged() override      { editor.showingChanged(); }

            using juce::ComponentMovementWatcher::componentMovedOrResized;
            using juce::ComponentMovementWatcher::componentVisibilityChanged;

            Editor& editor;
        };

        void showingChanged();
        void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;
        void timerCallback() override;

        std::unique_ptr<PluginUIWindowContent> content;
        SinglePluginInstanceWithClientIntegration& owner;
        std::unique_ptr<ScreenWatcher> screenWatcher;
        bool wasShowing = false;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Editor)
    };

    SinglePluginInstanceWithClientIntegration();
    ~SinglePluginInstanceWithClientIntegration() override;

    juce::AudioProcessorEditor* createEditor() override;

    // A host calls these from its own main thread. Until the host lends that thread to the
    // plug-in's editor, the plug-in's message thread is another one (the framework's own thread
    // in the plug-in), which serves the processor's timers, asynchronous updates and components:
    // the calls run there, while the host's thread waits.
    void prepareToPlay (double sampleRate, int blockSize) override;
    void releaseResources() override;
    void getStateInformation (juce::MemoryBlock& destination) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    /** Runs the function on the message thread and returns when it has run (at once when
        called there). An exception it throws reaches the caller. */
    static void callOnMessageThread (const std::function<void()>& function);

    juce::ValueTree& getFxChain() noexcept                          { return fxChain; }
    AppLookAndFeel& getLookAndFeel() const noexcept                 { return lookAndFeel.get(); }

private:
    juce::ValueTree fxChain;
    juce::SharedResourcePointer<AppLookAndFeel> lookAndFeel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SinglePluginInstanceWithClientIntegration)
};

namespace KVVirorov { class VirorovAudioProcessor; }

/** The plug-in's one processor type. */
using LumriVirorovProcessor = SinglePluginInstanceWithClientIntegration<KVVirorov::VirorovAudioProcessor>;

/** A new plug-in processor, as the format wrappers' entry makes it; the caller owns it. The
    first call also hands the built-in format the way to make samplers. */
juce::AudioProcessor* createLumriVirorovProcessor();
