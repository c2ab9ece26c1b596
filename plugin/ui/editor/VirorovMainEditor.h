/*
 * Declares the editor as one object that listens to its own controls, the processor, the effect
 * list and the waveform markers, so user actions and outside changes end up in the same class.
 * Menu commands run in steps: a build method makes the menu and notes what was true at that
 * moment, the menu is shown, and a handle method gets the chosen id with those notes. Panel
 * positions share layoutOffsetX. The order of the data members matters, because C++ destroys them
 * from the last to the first.
 */
#pragma once

// The sampler's main editor: the instrument browser on the left, and the instrument panel
// with its top bar (sound and preset pickers, library actions), the waveform and envelope
// views, the effect list and knobs, LFOs, filter, voice modes, wheels and keyboard, and the
// bottom bar. Controls are never bound to the model: update operations copy model values
// into them without notification, handlers write the model and refresh, and a 40 ms timer
// follows what the audio side and other views change.

#include "plugin/presets/PresetRatingComponent.h"
#include "plugin/presets/VirorovInstrumentList.h"
#include "plugin/ui/editor/FxListBox.h"
#include "plugin/ui/editor/skins/VirorovKnobSkins.h"
#include "plugin/ui/editor/skins/VirorovLinearSkins.h"
#include "plugin/ui/editor/widgets/EnvelopeDisplay.h"
#include "plugin/ui/editor/widgets/PianoKeyboardComponent.h"
#include "plugin/ui/editor/widgets/SliderWithValueDisplay.h"
#include "plugin/ui/editor/widgets/VirorovMenuSkins.h"
#include "plugin/ui/kit/ControlCaptions.h"
#include "plugin/ui/kit/EditorBars.h"
#include "plugin/ui/kit/ExtraToolsLauncher.h"
#include "plugin/ui/kit/Task.h"
#include "plugin/ui/kit/WaveformViewer.h"
#include "plugin/virorov/model/Preset.h"
#include "plugin/virorov/model/Region.h"
#include "plugin/virorov/processor/SamplerEditor.h"
#include "platform/KVFileChooser.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <map>
#include <memory>
#include <vector>

namespace KVVirorov
{
    class VirorovAudioProcessor;

    // Built at program start in an order that C++ does not fix between source files, so another
    // global must not be initialised from them.
    extern const juce::ColourGradient BLOCK_COLOUR;
    extern const juce::Colour TITLES_COLOUR, V_LINES_COLOUR, TOPBAR_BACKGROUND;

    /** The pickers of the top bar: the left and right arrow keys go on to the editor. */
    class ComboBoxWithCustomKeyPressEvents : public juce::ComboBox
    {
    public:
        using juce::ComboBox::ComboBox;
        // JUCE's own combo box steps its selection on left and right; returning false for a key
        // instead lets it travel up to the parent components.
        bool keyPressed (const juce::KeyPress&) override;
    };

    class VirorovMainEditor : public juce::AudioProcessorEditor,
                              public juce::DragAndDropContainer,
                              public juce::FileDragAndDropTarget,
                              public juce::Button::Listener,
                              public juce::ComboBox::Listener,
                              public juce::Slider::Listener,
                              public juce::AudioProcessorListener,
                              public juce::ListBoxModel,
                              public WaveformViewer::Listener,
                              public FxListBox::Listener,
                              public juce::KeyListener,
                              public juce::Timer,
                              public VirorovLargeKnobLookAndFeel::RoutingAdapter,
                              public VirorovSmallKnobLookAndFeel::ColoringAdapter,
                              public VirorovHorizontalSliderLookAndFeel::RoutingAdapter,
                              public VirorovFilterMixLookAndFeel::ColoringAdapter,
                              public SamplerEditor
    {
    public:
        class VirorovTopBar : public TopBar
        {
        public:
            // Runs from the editor's initialiser list, when the buttons and pickers declared after
            // topBar do not exist yet, so it can keep the reference but must not use those
            // controls.
            explicit VirorovTopBar (VirorovMainEditor& owner);
            void resized() override;
            void paint (juce::Graphics&) override;

            VirorovMainEditor& editor;
            // Only the sizes are set here; every box lies at 0, 0 until it is given a position.
            juce::Rectangle<float> browseBox { 0, 0, 39, 37 }, presetInfoBox { 0, 0, 157, 37 }, soundBox { 0, 0, 266, 37 },
                                   presetBox { 0, 0, 122, 37 }, importBox { 0, 0, 39, 37 }, cloudBox { 0, 0, 40, 37 };
        };

        class VirorovBottomBar : public BottomBar
        {
        public:
            explicit VirorovBottomBar (VirorovMainEditor& owner);
            VirorovMainEditor& editor;
        };

        // Numbering from 1 leaves 0 free, the value with which JUCE reports a menu closed without
        // a choice.
        enum class SaveType { preset = 1, sound = 2 };

        static const juce::Colour yellowColour, blueColour, greenColour;

        // The processor must outlive the editor: the destructor still calls removeListener on it.
        explicit VirorovMainEditor (VirorovAudioProcessor& processor);
        ~VirorovMainEditor() override;

        //==============================================================================
        // Layout and painting.
        void setWaveformViewerFullScreenModeEnabled (bool enabled);
        bool isWaveformViewerFullScreen() const noexcept    { return waveformViewerFullScreen; }
        // Becomes negative, -3, while the side panel is hidden, so it is an offset for panel
        // positions and not a width.
        int getLayoutOffsetX() const noexcept               { return layoutOffsetX; }
        void paint (juce::Graphics&) override;
        void paintOverChildren (juce::Graphics&) override;
        void visibilityChanged() override {}

        /** The LFO captions as painted: "SQR." for LFO 1's square, upper-case text otherwise. */
        juce::String getLfoCaption (int lfo) const;

        //==============================================================================
        // View updates.
        void updateAllContent();
        void updateKnownFiles();
        void updateSoundpool();
        void updatePresetPool();
        void updateSoundControls();
        void updateWaveformControls();
        void updateMidiKeyboard();
        void updateAutomatableControls();
        void updateFxControls();
        void updateSoundProperties() override;
        void updatePitchWheel();
        void updateSamplePlaybackPlayhead();
        // A change of full-screen mode calls this and its amplitude counterpart after the displays
        // have received their new bounds, so both can count on the final size.
        void updateFilterEnvelopeDisplay();
        void updateAmplitudeEnvelopeDisplay();
        void updateRegionSliderConversionFunctions();
        void updatePresetSliderConversionFunctions();
        void repaintFilterGroup();
        void showPortamentoVoiceControls (bool on);
        juce::AudioProcessor* getFxAudioProcessor (int slot) const;
        // JUCE calls this on the message thread, about 25 times a second, so slow work here would
        // hold up the whole interface.
        void timerCallback() override;

        //==============================================================================
        // Commands.
        void buttonClicked (juce::Button*) override;
        // JUCE reports hover and press changes here as well, so a call must not be taken for a
        // click.
        void buttonStateChanged (juce::Button*) override;
        void sliderValueChanged (juce::Slider*) override;
        void comboBoxChanged (juce::ComboBox*) override;
        void mouseDown (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override;
        void mouseDoubleClick (const juce::MouseEvent&) override;
        bool keyPressed (const juce::KeyPress&) override;
        // The key-listener form. The editor is a key listener of the side panel, so keys pressed
        // there come here before the side panel's own keyPressed.
        bool keyPressed (const juce::KeyPress&, juce::Component*) override;
        void favouriteButtonClicked();
        void toggleSidePanel();

        void waveformStartOffsetChanged (float position, int regionIndex) override;
        void waveformEndOffsetChanged (float position, int regionIndex) override;
        void waveformStartLoopChanged (float position, int regionIndex) override;
        void waveformEndLoopChanged (float position, int regionIndex) override;
        void setRegionSampleParam (Preset::Region::Params marker, float position, int regionIndex);

        void fxListPluginAdded (int slot) override;
        void fxListPluginRemoved (int slot) override;
        void fxListSelectedRowsChanged (int row) override;

        // JUCE requires this override and may call it on the audio thread during automation; the
        // empty body keeps interface work off that thread.
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
        // JUCE may send this from whichever thread made the change, while components may be used
        // only on the message thread.
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override;
        // Passes a default ChangeDetails, in which no flag is set; the constructor uses it to run
        // the handler once by hand.
        void audioProcessorChanged (juce::AudioProcessor* p)    { audioProcessorChanged (p, ChangeDetails()); }

        int getNumRows() override;
        void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;
        void listBoxItemClicked (int, const juce::MouseEvent&) override {}

        //==============================================================================
        // Saving, loading, importing.
        void saveAs (SaveType type, const juce::String& word);
        /** The preset name a save as preset under name gets beside the instrument file. */
        juce::String newPresetNameFor (const juce::String& name) const;
        void savePresetAs (const juce::String& name);
        void savePreset (const juce::String& presetName, const juce::String& soundFileName);
        // A juce::String is taken as a name here; a caller with a path must build a juce::File to
        // reach the other overload.
        void saveAudio (const juce::String& name);
        void saveAudio (const juce::File& file);
        /** Says that the file could not be loaded or saved, and why when the reason is known. */
        void fileIOErrorPopup (const juce::File& file, bool loading, const juce::String& reason = {});
        void loadAudios (const std::vector<juce::File>& files);
        void loadAudio (const juce::File& file, std::shared_ptr<PresetFile> record);
        void loadAudio (std::shared_ptr<PresetFile> record) override;
        static bool fileIsAudioFormat (const juce::File&);

        // Asked first: when it returns false, JUCE sends no enter, exit or drop calls for that
        // drag.
        bool isInterestedInFileDrag (const juce::StringArray&) override;
        void fileDragEnter (const juce::StringArray&, int, int) override;
        void fileDragExit (const juce::StringArray&) override;
        // JUCE does not send fileDragExit when the files are dropped, so fileDragHover has to be
        // cleared on this path too, or the outline would stay.
        void filesDropped (const juce::StringArray&, int, int) override;

        Task& getIoTask() noexcept                          { return ioTask; }

        //==============================================================================
        // Menus (built and answered apart, shown asynchronously).
        juce::PopupMenu buildSaveMenu() const;
        // A result of 0 means the menu was dismissed, so it must leave everything as it was; this
        // goes for the other menu handlers too.
        void handleSaveMenuResult (int result);
        void runImportChooser();
        void handleImportChoice (const juce::Array<juce::File>& chosen);

        // Notes what the waveform menu was built from. The model can change while the menu is
        // open, so the handler is given the state the user saw: numSamples stays 1 here even if a
        // load has since made it 3.
        struct WaveformMenuContext
        {
            bool hadRegion = false;
            bool batch = false;
            int numSamples = 0;
        };
        // The context is an output: keep it until the menu answers and pass it unchanged to
        // handleWaveformOptionsResult.
        juce::PopupMenu buildWaveformOptionsMenu (WaveformMenuContext& context);
        void handleWaveformOptionsResult (int result, const WaveformMenuContext& context);
        /** Slices the single sample: 15 sequential (onsets), 16 harmonic (notes). */
        void mapSingleSample (int mode, int numSamplesWhenBuilt);

        // The two bool references are outputs. They carry the state the menu showed to the
        // handler, so a choice can be judged by what the user saw, say false, although the model
        // has since turned true.
        juce::PopupMenu buildPortamentoOptionsMenu (bool& routedWhenBuilt, bool& palindromeWhenBuilt);
        void handlePortamentoOptionsResult (int result, bool routedWhenBuilt, bool palindromeWhenBuilt);

        //==============================================================================
        // Modulation, MIDI learn, effect parameters.
        juce::PopupMenu buildModSourceMappingList (Preset::ModSource source, juce::Component& control, int& hostParameter);
        void handleModSourceMappingResult (Preset::ModSource source, int result, int hostParameter, bool syncFreq, bool syncMode);
        void displayModSourceMappingList (Preset::ModSource source, juce::Component& control);

        juce::PopupMenu buildModTargetMappingList (int parameter, int& hostParameter);
        void handleModTargetMappingResult (int parameter, int result, int hostParameter);
        void displayModTargetMappingList (int parameter);

        juce::PopupMenu buildFxParametersList (int control, int& current, juce::AudioProcessor*& effect);
        // The effect pointer was noted when the list was built and owns nothing. The user can
        // remove the effect before choosing, so the pointer tells which effect was meant but does
        // not prove that it still exists.
        void handleFxParametersResult (int control, int result, int current, juce::AudioProcessor* effect);
        void displayFxParametersList (int control);

        bool isRouted (juce::Slider*) const override;
        bool isPortamentoOn (juce::Slider*) const override;
        void routeFilterEnvelopeToPortamento();

        /** The preset parameter a slider shows (first in ascending order), or -1. */
        int parameterForSlider (const juce::Component*) const;
        juce::Slider* sliderForParameter (int parameter) const;

        //==============================================================================
        // Controls, for tests and the handlers.
        juce::Component* findControl (const juce::String& componentName) const;
        FxListBox& getFxContainer() noexcept                    { return *fxContainer; }
        // i must be 0 to 5: std::array does not check the index, and a negative one turns into a
        // huge size_t.
        juce::Slider& getFxKnob (int i) noexcept                { return *fxKnobs[(size_t) i]; }
        juce::Label& getFxLabel (int i) noexcept                { return *fxLabels[(size_t) i]; }
        PianoKeyboardComponent& getKeyboard() noexcept          { return *midiKeyboard; }
        WaveformViewerWithViewport& getWaveformViewer() noexcept { return *waveformViewer; }
        VirorovTopBar& getTopBar() noexcept                     { return topBar; }
        VirorovBottomBar& getBottomBar() noexcept               { return bottomBar; }
        VirorovInstrumentList& getSidePanel() noexcept          { return *sidePanel; }
        PresetRatingComponent& getRatingComponent() noexcept    { return *ratingComponent; }
        ComboBoxWithCustomKeyPressEvents& getSoundPool() noexcept   { return *soundPool; }
        ComboBoxWithCustomKeyPressEvents& getPresetPool() noexcept  { return *presetPool; }
        juce::Slider& getCrossfadeSlider() noexcept             { return *crossfadeSlider; }
        juce::Slider& getFadeOutSlider() noexcept               { return *fadeOutSlider; }
        juce::Slider& getTransposeOctaveSlider() noexcept       { return *transposeOctaveSlider; }
        // Gives the live vector, so iterators into it become invalid when the list is refilled;
        // copy it to keep it.
        const std::vector<juce::File>& getKnownSoundFiles() const noexcept { return knownSoundFiles; }
        const std::map<int, juce::Slider*>& getSliderForParam() const noexcept { return sliderForParam; }
        bool isFilterOff() const noexcept                       { return filterOff; }
        VirorovLargeKnobLookAndFeel& getFilterKnobSkin() noexcept   { return *filterKnobSkin; }
        VirorovSmallKnobLookAndFeel& getFxSmallKnobSkin() noexcept  { return *fxSmallKnobSkin; }
        bool isFileDragHovering() const noexcept                { return fileDragHover; }
        ControlCaptions& getCaptions() noexcept                 { return *captions; }

        /** Alerts go through here, so tests can see them; shown asynchronously. */
        void showAlert (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& message);
        juce::String getLastAlertTitle() const                  { return lastAlertTitle; }
        juce::String getLastAlertMessage() const                { return lastAlertMessage; }

    private:
        void buildTopBarControls();
        // Has to run before the other build methods, since controls are given these skins. The
        // constructor sets the order of the calls, which is not the order of these declarations.
        void buildSkins();
        void buildWaveformSection();
        void buildAmplitudeSection();
        void buildEffectSection();
        void buildLfoAndSpreadSections();
        void buildLfo1Section();
        void buildFilterSection();
        void buildVoiceModeSection();
        void buildWheelsAndKeyboard();
        void buildMenuSliders();
        void buildHiddenPitchControls();
        void buildCaptions();
        void fillSliderForParam();
        void createAttachments();

        void place (juce::Component&, int dx, int y, int w, int h);
        // The member that owns the knob comes in as holder and the knob goes back as a plain
        // reference, so callers can set it up further without owning it. A JUCE component does not
        // own its skin, so the skin must live as long as the knob uses it.
        SliderWithValueDisplay& addKnob (std::unique_ptr<SliderWithValueDisplay>& holder, const juce::String& name,
                                         int dx, int y, int size, const juce::String& suffix, double doubleClick,
                                         juce::LookAndFeel& skin);
        SliderWithValueDisplay& addRateKnob (std::unique_ptr<SliderWithValueDisplay>& holder, const juce::String& name,
                                             int syncType, int dx, int y, int size, const juce::String& suffix,
                                             double doubleClick, juce::LookAndFeel& skin);
        // Ownership passes to the caller, and a result that is not stored is deleted at once. In
        // JUCE, group 0 means no radio group, and buttons sharing another number under one parent
        // switch each other off.
        std::unique_ptr<juce::ToggleButton> makeToggle (const juce::String& name, int dx, int y, int w, int h, int radioGroup);
        void setFilterInactive (bool inactive);
        // The answer comes to done after this has returned, so done must not capture the caller's
        // locals by reference.
        void showMenu (juce::PopupMenu menu, juce::Component& target, std::function<void (int)> done, int itemHeight = 0,
                       juce::LookAndFeel* skin = nullptr, int itemThatMustBeVisible = 0);
        // The completion function takes a bool, as the job returns one. Whatever either function
        // captures by reference must outlive the job, not just this call.
        void runLoadJob (const juce::String& message, std::function<bool()> job, std::function<void (bool)> completion);
        bool refuseWhileBusy();
        void moveAllChildren (int dx);

        // Hides the member of the same name in juce::AudioProcessorEditor; both refer to one
        // object, but this one has the full type.
        VirorovAudioProcessor& processor;

        bool waveformViewerFullScreen = false;
        bool fileDragHover = false;
        // Atomic, so it may be set on one thread and read on another without a lock. The plain
        // bools beside it have no such protection and belong to the message thread.
        std::atomic<bool> needsFullUpdate { false };
        int lastPitchWheelValue = 0;
        bool filterOff = false;
        bool pitchBendDragging = false;
        // Starts with the side panel shown. The value has to be right before the constructor body
        // runs, which places both bars by it.
        int layoutOffsetX = 208;

        juce::Image panelImage, fullScreenBackgroundImage;

        // Skins first: every control that uses one goes before it.
        std::unique_ptr<VirorovSquareToggleLookAndFeel> squareToggleSkin;
        std::unique_ptr<VirorovHorizontalToggleLookAndFeel> horizontalToggleSkin;
        std::unique_ptr<VirorovSmallKnobLookAndFeel> ampKnobSkin, fxSmallKnobSkin, lfo1KnobSkin, filterEnvKnobSkin;
        std::unique_ptr<VirorovLargeKnobLookAndFeel> fxLargeKnobSkin, lfo2KnobSkin, filterKnobSkin;
        std::unique_ptr<VirorovFilterMixLookAndFeel> filterMixSkin;
        std::unique_ptr<VirorovHorizontalSliderLookAndFeel> portamentoSliderSkin;
        std::unique_ptr<VirorovWaveformEditorLookAndFeel> waveformEditorSkin;
        std::unique_ptr<Virorov3WayToggleLookAndFeel> filterModeSkin;
        std::unique_ptr<VirorovKeyboardKnobLookAndFeel> wheelSkin;
        std::unique_ptr<VirorovWaveformOptionsLookAndFeel> waveformOptionsSkin;
        // Serves the tooltips and the two top-bar pickers as well, so a change to it affects more
        // than menus.
        std::unique_ptr<VirorovPopupMenuLookAndFeel> popupMenuSkin;

        // Without a parent it is a desktop window of its own, out of reach of the destructor's
        // walk through the children, so its skin is taken off separately. Tips appear after 700
        // ms.
        juce::TooltipWindow tooltipWindow { nullptr, 700 };
        juce::AudioFormatManager formatManager;
        Task ioTask;
        VirorovTopBar topBar;
        VirorovBottomBar bottomBar;

        // Top bar.
        std::unique_ptr<PresetRatingComponent> ratingComponent;
        std::unique_ptr<juce::ImageButton> favouriteButton, shareButton, browseButton, saveButton, importButton,
                                           previousPresetButton, nextPresetButton;
        std::unique_ptr<ComboBoxWithCustomKeyPressEvents> soundPool, presetPool;
        // topBar listens to its mouse events. The destructor removes that listener without a null
        // test, so the animation must still exist then.
        std::unique_ptr<CloudImageAnimation> cloudAnimation;

        // Waveform.
        std::unique_ptr<WaveformViewerWithViewport> waveformViewer;
        // A plain pointer that owns nothing. The destructor calls through it to remove the editor
        // as listener, so it must be set and still valid at that point.
        WaveformViewerWithPlayhead* innerViewer = nullptr;
        std::unique_ptr<EnvelopeDisplay> filterEnvelopeDisplay, amplitudeEnvelopeDisplay, pitchEnvelopeDisplay;
        std::unique_ptr<juce::Label> sampleName;
        std::unique_ptr<juce::ArrowButton> prevSampleButton, nextSampleButton;
        std::unique_ptr<juce::ImageButton> waveformOptionsButton, closeFullScreenButton;

        // Amplitude envelope.
        std::unique_ptr<SliderWithValueDisplay> attackTimeSlider, attackCurveSlider, decayTimeSlider, decayCurveSlider,
                                                sustainLevelSlider, releaseTimeSlider, releaseCurveSlider;

        // Effects.
        std::unique_ptr<juce::ImageButton> fxBypassButton;
        // FxListBox stores plain listener pointers and has no call to remove one, so a listener
        // must live as long as the list. Owning the list here gives that for the editor.
        std::unique_ptr<FxListBox> fxContainer;
        std::array<std::unique_ptr<juce::Slider>, 6> fxKnobs;
        std::array<std::unique_ptr<juce::Label>, 6> fxLabels;

        // LFOs and spread.
        std::unique_ptr<juce::ComboBox> lfo1WaveformComboBox, lfo2WaveformComboBox;
        std::unique_ptr<SliderWithValueDisplay> lfo1LowRateSlider, lfo1LowDepthSlider, lfo1HighRateSlider, lfo1HighDepthSlider,
                                                lfo2RateSlider, lfo2DepthSlider, voiceSpreadSlider;
        // The array owns its buttons. The destructor clears it early, and a deleted component
        // leaves its parent, so the later walk over the children does not meet them.
        juce::OwnedArray<juce::ToggleButton> lfo2SyncButtons;
        std::unique_ptr<juce::ToggleButton> spreadNoteButton, spreadOctaveButton;

        // Filter.
        std::unique_ptr<juce::Slider> filterModeSlider;
        std::unique_ptr<SliderWithValueDisplay> filterCutoffSlider, filterResonanceSlider, filterSaturationSlider,
                                                filterEnvAmountSlider, filterGainSlider, filterMixSlider,
                                                filterAttackTimeSlider, filterAttackCurveSlider, filterDecayTimeSlider,
                                                filterDecayCurveSlider, filterSustainLevelSlider, filterReleaseTimeSlider,
                                                filterReleaseCurveSlider;

        // Voice modes.
        std::unique_ptr<juce::ToggleButton> polyButton, monoButton, legatoButton, portamentoButton, portamentoFingeredButton,
                                            timeRateButton;
        // moveAllChildren shifts these by their shape. Another kind of drawable added as a direct
        // child would need its own case there, as its bounds follow its shape too.
        std::unique_ptr<juce::DrawableRectangle> monoControlsBlocker, portamentoControlsBlocker;
        std::unique_ptr<juce::ImageButton> portamentoOptionsButton;

        // Wheels and keyboard.
        std::unique_ptr<SliderWithValueDisplay> pitchBendSlider, modWheelSlider;
        std::unique_ptr<PianoKeyboardComponent> midiKeyboard;

        // Sliders shown inside the option menus.
        std::unique_ptr<SliderWithValueDisplay> portamentoRiseTimeSlider, portamentoRiseCurveSlider, portamentoFallTimeSlider,
                                                portamentoFallCurveSlider, crossfadeSlider, fadeOutSlider, transposeOctaveSlider;

        // Built but never placed.
        std::unique_ptr<juce::TextButton> pitchModeButton, pitchEnvelopeOnButton, pitchReleaseButton;
        // With no parent it is found only because findControl names it, and the destructor has to
        // name it to take off its skin; a new control of this kind needs both entries.
        std::unique_ptr<SliderWithValueDisplay> pitchEnvelopeStartValue;

        std::vector<juce::File> knownSoundFiles;
        // Declared after the controls and cleared early in the destructor, so the attachments go
        // before the sliders do.
        std::vector<std::unique_ptr<AutomatableSliderAttachment>> automatableAttachments;
        // Made near the end of the constructor, so code that can run earlier has to test for null,
        // as paint does.
        std::unique_ptr<VirorovInstrumentList> sidePanel;
        // Held, so a region or preset freed meanwhile cannot pass for a new one at its address.
        juce::ReferenceCountedObjectPtr<Preset::Region> lastDisplayedRegion;
        // The weak pointer does not keep the preset alive. Once the preset is gone, lock gives
        // null, whatever object now lies at its old address.
        std::weak_ptr<Preset> lastActivePreset;
        // std::map runs in ascending key order, so if parameters 12 and 30 share one slider, a
        // walk meets 12 first. The pointers own nothing.
        std::map<int, juce::Slider*> sliderForParam;
        std::unique_ptr<ExtraToolsLauncher> toolsLauncher;
        std::unique_ptr<ControlCaptions> captions;
        std::unique_ptr<ControlCaptions> fxKnobTips;       // the effect knobs' labels are their captions
        std::unique_ptr<KVFileChooser::Choice> importChooser;

        juce::String lastAlertTitle, lastAlertMessage;

        // Lets callbacks that arrive late hold a juce::WeakReference, which turns null when the
        // editor goes. Declared after the controls, it is cleared before the members above it are
        // destroyed.
        JUCE_DECLARE_WEAK_REFERENCEABLE (VirorovMainEditor)
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VirorovMainEditor)
    };
}
