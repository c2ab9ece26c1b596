#pragma once

#include "plugin/host/FilterGraph.h"
#include "plugin/host/PluginsManager.h"
#include "plugin/virorov/model/Preset.h"
#include "plugin/virorov/processor/ActivePresetHandOver.h"
#include "plugin/virorov/model/Sound.h"
#include "plugin/virorov/voice/SynthesizerWithLegatoDetection.h"
#include "render/PreviewSource.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>
#include <vector>

class PresetFile;

namespace KVVirorov
{
    class VirorovPreviewRenderer;

    /**
        The sampler instrument "Lumri Virorov" as an audio plug-in processor.

        It owns the current instrument (a Sound), holds the active preset as a copy of its own,
        plays MIDI through the legato synthesiser and sends the result through the preset's
        effect chain. The host sees 20 parameters, each a view of one preset parameter, and
        saves a small XML state that names the instrument file and carries the active preset.

        Threads: processBlock runs on the audio thread; everything else on the message thread.
        Every change of sound, active preset, synthesiser sounds or time-stretch instances is
        made with processing suspended, and a suspended processor's blocks are silent. The
        audio thread reads the active preset through the hand-over's reader for the length of a
        block (no lock, no allocation); a replaced preset is kept until no reader is left and
        then released on the message thread, never on the audio thread. processBlock allocates
        nothing and takes no lock the message thread holds for long.
    */
    class VirorovAudioProcessor : public juce::AudioPluginInstance,
                                  public juce::ValueTree::Listener,
                                  public PluginsManager::Listener,
                                  public PreviewSource
    {
    public:
        using Record = std::shared_ptr<PresetFile>;

        static constexpr int numHostParameters = 20;

        /** With withPreviewRenderer, the processor can render previews of its instrument (the
            plug-in's processor); the render process builds one without. */
        explicit VirorovAudioProcessor (bool withPreviewRenderer = true);
        ~VirorovAudioProcessor() override;

        /** The sampler's one description (getVirorovDescription). */
        static juce::PluginDescription getPluginDescription();
        static juce::String getStaticName()                     { return "Lumri Virorov"; }

        /** Hands the built-in plug-in format the way to make a sampler, so effect chains can
            hold one. The plug-in's entry point (and a test program's) calls it once at start-up. */
        static void registerWithBuiltInFormat();

        /** The default effect chain of new presets, as a preset stores it ("filterGraphData"
            around a "FILTERGRAPH"): a delay and a reverb, both bypassed. Built on the first call
            (message thread) and kept for the life of the process. */
        static const juce::XmlElement* getDefaultFilterGraph();

        /** Appends five empty effect slots with "uid" 1 to 5. */
        static void setupFXChainTree (juce::ValueTree& tree);

        //==============================================================================
        // AudioProcessor.
        const juce::String getName() const override             { return getStaticName(); }
        void fillInPluginDescription (juce::PluginDescription& d) const override { d = getPluginDescription(); }

        void prepareToPlay (double sampleRate, int blockSize) override;
        void releaseResources() override;
        void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
        using juce::AudioPluginInstance::processBlock;

        const juce::String getInputChannelName (int) const override     { return {}; }
        const juce::String getOutputChannelName (int) const override    { return {}; }
        bool isInputChannelStereoPair (int) const override              { return true; }
        bool isOutputChannelStereoPair (int) const override             { return true; }
        bool silenceInProducesSilenceOut() const                        { return true; }
        double getTailLengthSeconds() const override                    { return 0.0; }
        bool acceptsMidi() const override                               { return true; }
        bool producesMidi() const override                              { return false; }

        juce::AudioProcessorEditor* createEditor() override;
        bool hasEditor() const override                                 { return true; }

        int getNumPrograms() override                                   { return 1; }
        int getCurrentProgram() override                                { return 0; }
        void setCurrentProgram (int) override                           {}
        const juce::String getProgramName (int) override                { return {}; }
        void changeProgramName (int, const juce::String&) override      {}

        void getStateInformation (juce::MemoryBlock& destination) override;
        void setStateInformation (const void* data, int sizeInBytes) override;

        //==============================================================================
        // Host parameters: host index h shows preset parameter getSoundParamForAutomatableParam (h).

        /** The host parameter that shows preset parameter p (0..19), or -1. */
        static int getAutomatableParamForSoundParam (int p) noexcept;
        /** The preset parameter host parameter h (0..19) shows, or -1. */
        static int getSoundParamForAutomatableParam (int h) noexcept;
        /** The host's name of parameter h, or empty text. */
        static juce::String getHostParameterName (int h);

        /** The normalised value host parameter h has in a fresh instance (its default); 0
            outside 0..19. */
        static float getHostParameterDefault (int h);
        /** The normalised value of host parameter h in the active preset; its default without
            one, 0 outside 0..19. */
        float getHostParameterValue (int h) const;
        /** Stores the normalised value (limited to the parameter's range) in the active preset
            and lets every sounding voice re-read its parameters; nothing without a preset or
            outside 0..19. */
        void setHostParameterValue (int h, float value);

        /** The root element of the saved state: "LumriVirorov-state". */
        static juce::String getStateHeader();
        static juce::String getActivePresetXMLTag()                     { return "activePreset"; }

        //==============================================================================
        // Playback.
        juce::MidiKeyboardState& getKeyboardState() noexcept            { return keyboardState; }
        SynthesizerWithLegatoDetection& getSynth() noexcept             { return synth; }

        /** The editor's mod wheel (0..1): the voices take it at their next block. */
        void setCurrentModWheelValue (float value);
        float getCurrentModWheelValue() const;

        /** Audio thread, after the mod wheel moved: the voices re-read the parameters routed to
            it and the host is told (from the message thread) to refresh its display. The
            preset's stored values stay as they are: the wheel modulates inside the voices. */
        void processModWheelAssignments();

        void smoothParameterChanged()                                   { synth.smoothParameterChanged(); }

        /** The playhead of the region shown in the editor, as a fraction of its sample, or -1. */
        void updateDisplayedPlaybackPosition();
        float getDisplayedPlaybackPosition() const noexcept             { return displayedPlaybackPosition.load(); }
        Preset::Region* getDisplayedRegion() const;

        static int getTremoloNotePowerOf2 (float x) noexcept;

        //==============================================================================
        // Sound and preset (message thread).

        /** Takes the sound over when it has an active preset (otherwise nothing happens and the
            sound is dropped) and activates that preset. */
        void setCurrentSound (std::unique_ptr<Sound> sound, const juce::File& file);

        bool setActivePreset (int index);
        /** Activates a copy of the given preset (the preset stays with its owner). */
        bool setActivePreset (const Preset* preset);
        bool setActivePreset (const juce::String& name);

        void addNewPresetAndSetToActive (const juce::String& name, bool copyCurrent);
        void saveActivePresetToSound();
        void updateSynth();
        void createOrDestroyZtxInstancesIfNeeded();

        /** Loads the built-in instrument "First Synth". */
        bool loadDefaultSound();
        bool loadSound (const juce::File& file);
        /** Makes a sound read elsewhere (the editor reads files on a thread of its own) the
            current one, as loading it from file would, and the record the current one when
            given; false, changing nothing, for a sound without presets. */
        bool adoptLoadedSound (std::unique_ptr<Sound> loaded, const juce::File& file, Record record);
        /** Loads the record's file, or asks for its download (the sound is loaded when the
            download has finished). */
        bool loadSound (Record record);
        PresetFile* getCurrentClientPresetFile() const noexcept override { return currentClientPresetFile.get(); }
        Record getCurrentClientRecord() const override                  { return currentClientPresetFile; }

        Sound* getSound() const noexcept                                { return sound.get(); }
        const juce::File& getSoundFile() const noexcept override        { return soundFile; }

        /** The active preset; the copy keeps it alive while it is used. */
        std::shared_ptr<Preset> getActivePreset() const override;

        bool saveCurrentPreset (const juce::String& unused);
        bool saveCurrentSound (const juce::String& name);
        bool saveCurrentSound (const juce::File& file);
        /** Why the last saveCurrentSound failed (empty when the reason is not known). */
        const juce::String& getLastSaveError() const noexcept           { return lastSaveError; }

        juce::File getLocalInstrumentsPath() const;
        juce::File getSharedInstrumentsPath() const                     { return getLocalInstrumentsPath(); }

        const juce::StringArray& getImportPatterns() const noexcept     { return importPatterns; }

        //==============================================================================
        // Import (message thread): the imported instrument becomes the current sound, with
        // the file it came from; a failed import leaves the current sound as it was.

        /** One audio file: one sample, one region over the whole keyboard on the file's root. */
        bool importAudio (const juce::File& file);
        /** Audio files and folders (searched recursively) as one instrument; one unreadable
            file fails the whole import. */
        bool importAudios (const std::vector<juce::File>& files);
        /** An SFZ instrument; false only when the file is missing. */
        bool importSfz (const juce::File& file);
        /** Appends every file below the folder (recursively) that matches the import patterns. */
        void getSupportedFilesFromFolder (const juce::File& folder, std::vector<juce::File>& result) const;
        /** True when the extension (".wav", ".WAV", ".sfz", ...) matches an import pattern. */
        bool isValidFileExtension (const juce::String& extension) const;

        //==============================================================================
        // Effect chain.
        bool isFxGraphBypassed() const;
        bool fxGraphIsReadyForProcessing() const                        { return graph->isReadyForProcessing(); }
        FilterGraph& getGraph() noexcept                                { return *graph; }
        juce::ValueTree& getFxChainTree() noexcept                      { return fxChainTree; }

        /** Under the graph's lock, the processor of the node with that id, or null. */
        static juce::AudioProcessor* getPluginProcessorForId (unsigned nodeId, FilterGraph& graph);

        //==============================================================================
        // Notices (message thread): what the user must hear about although no command of
        // theirs caused it (an instrument missing from a restored session, previews that
        // cannot be rendered). The editor shows each once, when it is open or next opens.
        struct Notice
        {
            juce::String title, message;
        };

        void postNotice (const juce::String& title, const juce::String& message);
        /** Told once per instance: every later save would say the same. */
        void previewRenderingFailed (const juce::String& message) override;
        /** The notice not shown yet, taken away; a notice with an empty title when none. */
        Notice takeNotice();

        //==============================================================================
        // Previews.
        VirorovPreviewRenderer* getPreviewRenderer() const noexcept     { return previewRenderer.get(); }
        void showPreviewRenderingOptions();
        bool renderPreview();

        //==============================================================================
        // PluginsManager::Listener (message thread).
        void downloadFinished (int id) override;

        // ValueTree::Listener: only a reordering of the effect slots matters here.
        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override {}
        void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override {}
        void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override {}
        void valueTreeChildOrderChanged (juce::ValueTree& tree, int oldIndex, int newIndex) override;
        void valueTreeParentChanged (juce::ValueTree&) override {}

    private:
        class HostParameter;
        class MessageThreadChores;

        /** Suspends processing for its lifetime and restores the earlier state afterwards. */
        struct ScopedSuspend
        {
            explicit ScopedSuspend (juce::AudioProcessor& p) : processor (p), wasSuspended (p.isSuspended())
            {
                processor.suspendProcessing (true);
            }

            ~ScopedSuspend() { processor.suspendProcessing (wasSuspended); }

            juce::AudioProcessor& processor;
            const bool wasSuspended;
        };

        void addHostedParameters();
        void updateDisplayedPlaybackPosition (const Preset& preset);
        void replaceActivePreset (std::shared_ptr<Preset> next);
        void releaseRetiredPresets();
        void saveFxGraphState (Preset& preset);
        void updateGraph (const Preset& preset);
        void applyPendingState();
        /** Applies the "activePreset" of a saved state to the current sound: the whole preset,
            or only its parameter values over the active preset. */
        bool applyStatePreset (const juce::XmlElement& state, bool wholePreset);
        bool saveSoundForState();
        /** A new instrument file in a new folder of the instruments folder, both named after
            name (numbered when taken); none when the folder is not known. */
        juce::File makeNewInstrumentFile (const juce::String& name) const;
        void announceNewInstrument (const juce::File& file);
        void setRecordState (Record record);
        /** The catalogue's record of an instrument file; none for anything else. */
        static Record recordFor (const juce::File& file);

        juce::MidiKeyboardState keyboardState;
        SynthesizerWithLegatoDetection synth;
        juce::StringArray importPatterns;

        juce::File soundFile;
        juce::String lastSaveError;
        std::unique_ptr<Sound> sound;

        // Published on the message thread; the audio thread and the host's parameter calls
        // read it without a lock. Replaced presets wait there until nothing can reach them.
        ActivePresetHandOver activePreset;

        juce::MemoryBlock deferredState;

        juce::ValueTree fxChainTree;
        std::unique_ptr<FilterGraph> graph;
        bool graphLoadPending = false;

        Record currentClientPresetFile, stateClientPresetFile;
        std::unique_ptr<juce::XmlElement> pendingState;

        std::atomic<float> displayedPlaybackPosition { -1.0f };
        std::atomic<bool> hostDisplayChanged { false };

        std::unique_ptr<VirorovPreviewRenderer> previewRenderer;
        std::unique_ptr<MessageThreadChores> chores;
        Notice notice;
        bool previewFailureTold = false;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VirorovAudioProcessor)
    };
}
