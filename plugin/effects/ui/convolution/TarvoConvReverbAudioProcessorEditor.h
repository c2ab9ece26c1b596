#pragma once

#include "plugin/effects/ui/convolution/BezierCurveEditor.h"
#include "plugin/effects/ui/look/LookAndFeelKnob.h"
#include "plugin/effects/ui/look/SmallTextButtonLookAndFeel.h"
#include "plugin/ui/kit/ControlCaptions.h"
#include "plugin/ui/kit/WaveformViewer.h"
#include "platform/KVSafeAudioFile.h"
#include "platform/KVFileChooser.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

class ConvolutionReverbProcessor;

/**
    The convolution reverb's panel, 400 x 275: the impulse response with start and end markers
    and an amplitude envelope over it, gain, mix, cut and pre-delay knobs, the pre-delay sync
    switches, reverse, anti-verb, IR loading and the preset list with saving. Menus, the file
    chooser and the dialogs open asynchronously; edits go to the processor, which prepares the
    response in the background.
*/
class TarvoConvReverbAudioProcessorEditor : public juce::AudioProcessorEditor,
                                            public juce::Button::Listener,
                                            public juce::ComboBox::Listener,
                                            public juce::AudioProcessorListener,
                                            public BezierCurveEditor::Listener,
                                            public WaveformViewer::Listener,
                                            private juce::Timer
{
public:
    explicit TarvoConvReverbAudioProcessorEditor (ConvolutionReverbProcessor& processor);
    ~TarvoConvReverbAudioProcessorEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void timerCallback() override;
    void buttonClicked (juce::Button*) override;
    void comboBoxChanged (juce::ComboBox*) override;
    void mouseDown (const juce::MouseEvent&) override;
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override;
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void nodeFinishedMoving (BezierCurveEditor*, int) override;
    void waveformStartOffsetChanged (float proportion, int channel) override;
    void waveformEndOffsetChanged (float proportion, int channel) override;
    void waveformStartLoopChanged (float, int) override {}
    void waveformEndLoopChanged (float, int) override {}

    void updateWaveFormViewer();
    void updatePresetPool();
    void updateControls();
    void updateAmpEnvelopeControlNodes();

    /** What the save button's menu items do: 1 "Save", 2 "Save as..". */
    void handleSaveMenuResult (int result);

    /** Opens the save-as dialog (asynchronous); its answer saves under the typed name. */
    void showSaveAsDialog();
    juce::AlertWindow* getSaveAsDialog() const noexcept     { return saveAsDialog.get(); }

    /** The typed name as one file name for the preset folder; empty when nothing is left. */
    static juce::String toPresetFileName (const juce::String& typed);

    /** Starts loading an audio file as the impulse response; a file that no audio format
        reads is reported and changes nothing. */
    void loadIRFile (const juce::File& file);

    /** Asks for an IR file: title, starting folder and patterns; done gets the choice (none
        when cancelled). Tests answer in place of the file chooser. */
    std::function<void (const juce::String&, const juce::File&, const juce::String&,
                        std::function<void (const juce::File&)>)> chooseFile;

    /** The folder the IR chooser starts in: the one last used in this process, at first the
        user's music folder. */
    static juce::File getLastIRFolder();

    BezierCurveEditor& getEnvelopeEditor()          { return envelope; }
    WaveformViewer& getWaveformViewer()             { return waveform; }
    juce::ComboBox& getPresetBox()                  { return presetBox; }
    juce::Label& getFileNameLabel()                 { return fileNameLabel; }
    juce::Slider& getMixKnob()                      { return mixSlider; }
    juce::TextButton& getAntiVerbButton()           { return antiVerbButton; }
    juce::TextButton& getReverseButton()            { return reverseButton; }
    juce::TextButton& getLoadButton()               { return loadButton; }
    juce::Slider& getPreDelayKnob()                 { return preDelaySlider; }
    juce::Button& getSaveButton()                   { return *saveButton; }

private:
    void launchFileChooser (const juce::String& title, const juce::File& folder, const juce::String& patterns,
                            std::function<void (const juce::File&)> done);

    ConvolutionReverbProcessor& processor;
    SmallTextButtonLookAndFeel buttonSkin { 10.0f };
    LookAndFeelKnob smallKnobSkin, bigKnobSkin;
    juce::AudioFormatManager formats;   // the waveform's thumbnail (it is given blocks, never files)
    KVSafeAudioFile audioFiles;
    WaveformViewer waveform;
    BezierCurveEditor envelope;

    juce::Slider inputGainSlider { "Input gain slider" }, mixSlider { "Dry/Wet (Mix) slider" },
                 outputGainSlider { "Output gain slider" }, lowCutSlider, hiCutSlider, preDelaySlider;
    juce::TextButton antiVerbButton { "Anti Verb" }, reverseButton { "Reverse button" }, loadButton { "Load IR button" },
                     syncButton { "Pre Delay Tempo Sync" }, dottedButton { "Pre Delay Dotted" },
                     tripletButton { "Pre Delay Triplet" }, newButton { "new button" }, saveAsButton { "new button" };
    std::unique_ptr<juce::ImageButton> saveButton;
    juce::ComboBox presetBox { "new combo box" };
    juce::Label fileNameLabel { "File name label" };
    ControlCaptions captions { *this };         // the knobs' words, painted under them
    ControlCaptions buttonTips { *this };       // the buttons and the preset list say their own words

    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>> sliderAttachments;
    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment>> buttonAttachments;

    std::unique_ptr<KVFileChooser::Choice> fileChooser;
    std::unique_ptr<juce::AlertWindow> saveAsDialog;

    JUCE_DECLARE_WEAK_REFERENCEABLE (TarvoConvReverbAudioProcessorEditor)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TarvoConvReverbAudioProcessorEditor)
};
