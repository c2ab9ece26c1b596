/*
 * Connects the reverb panel's controls to its processor in both directions. Knobs and mode
 * switches are bound to parameters by attachments, while preset choice, IR loading, reversal,
 * envelope edits and end markers reach the processor through listener callbacks. In return,
 * audioProcessorChanged pulls the preset list, names, envelope and waveform from the processor,
 * setting the controls without notification so that a refresh does not come back as an edit.
 * Answers from the menu, the file chooser and the save dialog arrive later, so their callbacks
 * first check that the editor still exists.
 */
#include "plugin/effects/ui/convolution/TarvoConvReverbAudioProcessorEditor.h"

#include "plugin/effects/convolution/ConvolutionReverbProcessor.h"
#include "plugin/effects/ui/EffectPanels.h"
#include "plugin/effects/ui/MessageThreadCall.h"
#include "plugin/effects/ui/look/PanelArtwork.h"
#include "plugin/presets/PresetFileMenu.h"

namespace
{
    using Ids = ConvolutionReverbStateManager;

    const juce::Colour COLOUR_BUTTON_BG (101, 105, 111);
    const juce::Colour COLOUR_BUTTON_TEXT (187, 187, 187);
    const juce::Colour COLOUR_LABEL_TEXT (187, 187, 187);
    const juce::Colour COLOUR_LABEL_BG (71, 74, 77);
    const juce::Colour COLOUR_BG_MID_PANEL (103, 106, 110);
    const juce::Colour COLOUR_BG_BOT_PANEL_GRADIENT_TOP (84, 87, 91);
    const juce::Colour COLOUR_BG_BOT_PANEL_GRADIENT_BOT (68, 70, 73);
    const juce::Colour COLOUR_SEPARATOR_DARK (56, 57, 60);
    const juce::Colour COLOUR_SEPARATOR_LIGHT (103, 105, 109);

    const char* const presetErrorTitle = "Preset File Error";

    // The knobs' value arcs, in the blue of the panel's waveform markers.
    const juce::Colour COLOUR_KNOB_TRACK (46, 178, 240);

    // Under the response, left to right: the five level and tone knobs, 52 pixels apart.
    constexpr int knobRowY = 186, knobRowFirstCentre = 161, knobRowPitch = 52;

    // Hands out a reference so that the load callback can write the new folder through it. The
    // static is shared by the panels of one process and lives in memory only.
    juce::File& lastIRFolder()
    {
        static juce::File folder = juce::File::getSpecialLocation (juce::File::userMusicDirectory);
        return folder;
    }

    juce::Image saveButtonImage()
    {
        return PanelArtwork::get ("save_btn_png", []
        {
            return PanelArtwork::paintImage (24, 13, [] (juce::Graphics& g)
            {
                g.setColour (COLOUR_BUTTON_TEXT);
                g.fillRoundedRectangle (1.0f, 1.0f, 11.0f, 11.0f, 1.5f);
                g.setColour (COLOUR_LABEL_BG);
                g.fillRect (3, 2, 7, 4);
                g.fillRect (4, 8, 5, 3);
                juce::Path arrow;
                arrow.addTriangle (15.0f, 5.0f, 21.0f, 5.0f, 18.0f, 9.0f);
                g.setColour (COLOUR_BUTTON_TEXT);
                g.fillPath (arrow);
            });
        });
    }
}

juce::AudioProcessorEditor* EffectPanels::createConvolutionReverbPanel (ConvolutionReverbProcessor& processor)
{
    return new TarvoConvReverbAudioProcessorEditor (processor);
}

juce::File TarvoConvReverbAudioProcessorEditor::getLastIRFolder()
{
    return lastIRFolder();
}

// The order matters: attachments come first because they give the knobs their ranges, then skins,
// listeners and contents, then setSize, and the processor listener last, when the controls a
// notice would touch exist.
TarvoConvReverbAudioProcessorEditor::TarvoConvReverbAudioProcessorEditor (ConvolutionReverbProcessor& p)
    : AudioProcessorEditor (p), processor (p), waveform (formats)
{
    auto& state = processor.getStateManager();
    const auto& ids = state.getParameterIds();

    struct { juce::Slider* slider; int parameter; } knobs[] =
    {
        { &inputGainSlider, Ids::inputGain }, { &mixSlider, Ids::wetDryMix }, { &outputGainSlider, Ids::outputGain },
        { &lowCutSlider, Ids::lowCut }, { &hiCutSlider, Ids::hiCut }, { &preDelaySlider, Ids::preDelayTime },
    };

    for (auto& k : knobs)
    {
        k.slider->setSliderStyle (k.slider == &inputGainSlider ? juce::Slider::RotaryVerticalDrag
                                                               : juce::Slider::RotaryHorizontalVerticalDrag);
        k.slider->setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        addAndMakeVisible (k.slider);
        // The attachment sets the slider's range and value from the parameter and carries changes
        // both ways, so this class needs no slider callback. It refers to the slider, which must
        // outlive it.
        sliderAttachments.push_back (std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (
            state, ids[k.parameter], *k.slider));
    }

    // The skew is worked out from the slider's current start and end, so this comes after the
    // attachments, which set them; 1000 has to lie between the two.
    for (auto* cut : { &lowCutSlider, &hiCutSlider })
        cut->setSkewFactorFromMidPoint (1000.0);

    smallKnobSkin.setKnobType (LookAndFeelKnob::smallKnob);
    bigKnobSkin.setKnobType (LookAndFeelKnob::bigKnob);

    for (auto* skin : { &smallKnobSkin, &bigKnobSkin })
        skin->setTrackColour (COLOUR_KNOB_TRACK);

    for (auto& k : knobs)
        k.slider->setLookAndFeel (k.slider == &preDelaySlider ? &bigKnobSkin : &smallKnobSkin);

    // The attachments also handle clicks on these four, so buttonClicked has no branch for them.
    struct { juce::TextButton* button; const char* text; int parameter; } switches[] =
    {
        { &antiVerbButton, "Anti Verb", Ids::antiVerbMode }, { &syncButton, "Sync", Ids::preDelayTempoSync },
        { &dottedButton, "Dotted", Ids::preDelayDotted }, { &tripletButton, "Triplet", Ids::preDelayTriplet },
    };

    for (auto& s : switches)
    {
        s.button->setButtonText (s.text);
        s.button->setClickingTogglesState (true);
        addAndMakeVisible (s.button);
        buttonAttachments.push_back (std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (
            state, ids[s.parameter], *s.button));
    }

    loadButton.setButtonText ("LOAD IR");
    reverseButton.setButtonText ("REV");

    for (auto* b : { &loadButton, &reverseButton })
    {
        b->addListener (this);
        addAndMakeVisible (b);
    }

    for (auto* b : { &reverseButton, &loadButton, &syncButton, &dottedButton, &tripletButton })
    {
        b->setColour (juce::TextButton::buttonColourId, COLOUR_BUTTON_BG);
        b->setColour (juce::TextButton::buttonOnColourId, COLOUR_BUTTON_BG.darker());
        b->setColour (juce::TextButton::textColourOffId, COLOUR_BUTTON_TEXT);
        b->setColour (juce::TextButton::textColourOnId, COLOUR_BUTTON_TEXT);
    }

    for (auto* b : { &reverseButton, &loadButton, &syncButton, &dottedButton, &tripletButton, &antiVerbButton })
        b->setLookAndFeel (&buttonSkin);

    saveButton = std::make_unique<juce::ImageButton> ("Save button");
    saveButton->setButtonText ("Save");
    // A click lights the button and it stays lit while the menu is open; handleSaveMenuResult
    // turns it off again.
    saveButton->setClickingTogglesState (true);
    const auto saveImage = saveButtonImage();
    // One picture serves all three states and the overlay tells them apart: none normally, faint
    // white under the mouse (0x3a of 0xff, about 23 percent), full white when pressed or toggled
    // on.
    saveButton->setImages (false, true, true,
                           saveImage, 1.0f, juce::Colours::transparentBlack,
                           saveImage, 1.0f, juce::Colours::white.withAlpha ((juce::uint8) 0x3a),
                           saveImage, 1.0f, juce::Colours::white);
    saveButton->addListener (this);
    addAndMakeVisible (*saveButton);

    newButton.setButtonText ("New");
    saveAsButton.setButtonText ("Save As");
    for (auto* b : { &newButton, &saveAsButton })
    {
        b->addListener (this);
        addChildComponent (b);
    }

    presetBox.setEditableText (false);
    presetBox.setJustificationType (juce::Justification::centredLeft);
    presetBox.setTextWhenNothingSelected ({});
    presetBox.setTextWhenNoChoicesAvailable ("(no choices)");
    presetBox.addListener (this);
    addAndMakeVisible (presetBox);

    fileNameLabel.setFont (juce::Font (12.0f));
    fileNameLabel.setJustificationType (juce::Justification::centredLeft);
    fileNameLabel.setEditable (false, false, false);
    fileNameLabel.setColour (juce::Label::textColourId, COLOUR_LABEL_TEXT);
    fileNameLabel.setColour (juce::Label::backgroundColourId, COLOUR_LABEL_BG);
    // The label lies over the preset box and takes its clicks. Listening to it routes them to
    // mouseDown, which opens the box's list.
    fileNameLabel.addMouseListener (this, false);
    addAndMakeVisible (fileNameLabel);

    formats.registerBasicFormats();
    waveform.addListener (this);
    addAndMakeVisible (waveform);

    // Two curves give max(2 - 1, 0) * 2 + 3 = 5 nodes. The count is needed before setSize, whose
    // refresh loops over the nodes.
    envelope.setNumCurves (2);
    envelope.spaceNodesEqually();
    envelope.addListener (this);
    addAndMakeVisible (envelope);

    chooseFile = [this] (const juce::String& title, const juce::File& folder, const juce::String& patterns,
                         std::function<void (const juce::File&)> done)
    {
        launchFileChooser (title, folder, patterns, std::move (done));
    };

    setOpaque (false);
    // Calls resized at once, which dereferences saveButton and refills the controls, so what it
    // touches must be built above this line.
    setSize (400, 275);

    // The knobs' short words under them; every tooltip names the parameter as a host does.
    struct { juce::Slider* slider; const char* caption; int parameter; } knobCaptions[] =
    {
        { &inputGainSlider, "IN GAIN", Ids::inputGain }, { &mixSlider, "DRY/WET", Ids::wetDryMix },
        { &outputGainSlider, "OUT GAIN", Ids::outputGain }, { &lowCutSlider, "LO CUT", Ids::lowCut },
        { &hiCutSlider, "HI CUT", Ids::hiCut }, { &preDelaySlider, "PRE DELAY", Ids::preDelayTime },
    };

    const auto parameterName = [&state, &ids] (int parameter)
    {
        auto* p = state.getParameter (ids[parameter]);
        return p != nullptr ? p->getName (64) : ids[parameter];
    };

    for (auto& k : knobCaptions)
    {
        captions.add (*k.slider, k.caption, ControlCaptions::Place::below, k.slider == &preDelaySlider ? 70 : 50, 1);
        captions.setTooltipName (*k.slider, parameterName (k.parameter));
    }

    buttonTips.setPainted (false);

    for (auto& s : switches)
        buttonTips.add (*s.button, parameterName (s.parameter));

    buttonTips.add (reverseButton, "Reverse");
    buttonTips.add (loadButton, "Load IR");
    // The label is read when the function is called, so a newly loaded IR shows up without another
    // update here.
    buttonTips.setValueText (loadButton, [this] { return fileNameLabel.getText().isNotEmpty() ? fileNameLabel.getText() : juce::String ("none"); });
    buttonTips.add (*saveButton, "Save Preset");
    buttonTips.setValueText (*saveButton, [this] { return presetBox.getText().isNotEmpty() ? presetBox.getText() : juce::String ("New Preset"); });
    buttonTips.add (presetBox, "Preset");
    buttonTips.setValueText (presetBox, [this] { return presetBox.getText().isNotEmpty() ? presetBox.getText() : juce::String ("none"); });
    startTimer (35);
    processor.addListener (this);
    // A listener hears only changes made after it is added, so the present state is pulled in by a
    // direct call.
    audioProcessorChanged (&processor, ChangeDetails());
}

// Stops incoming calls first, from the processor and the timer. The attachments go next, while the
// controls they refer to still exist, and then the skins are detached so that no control still
// uses one when the members are destroyed.
TarvoConvReverbAudioProcessorEditor::~TarvoConvReverbAudioProcessorEditor()
{
    processor.removeListener (this);
    stopTimer();
    sliderAttachments.clear();
    buttonAttachments.clear();
    fileNameLabel.removeMouseListener (this);

    for (auto* b : { &reverseButton, &loadButton, &syncButton, &dottedButton, &tripletButton, &antiVerbButton })
        b->setLookAndFeel (nullptr);

    for (auto* knob : { &inputGainSlider, &mixSlider, &outputGainSlider, &lowCutSlider, &hiCutSlider, &preDelaySlider })
        knob->setLookAndFeel (nullptr);
}

void TarvoConvReverbAudioProcessorEditor::audioProcessorChanged (juce::AudioProcessor* p, const ChangeDetails& details)
{
    // A notice may arrive on another thread, where components must not be touched. The call is
    // then repeated on the message thread, with details copied because the reference may not
    // outlast this call.
    if (! juce::MessageManager::existsAndIsCurrentThread())
        return callOnMessageThread<TarvoConvReverbAudioProcessorEditor> (this, [p, details] (auto& editor)
        {
            editor.audioProcessorChanged (p, details);
        });

    updatePresetPool();
    updateControls();
    updateAmpEnvelopeControlNodes();
    updateWaveFormViewer();
}

// Rebuilds the list from the known files and selects the current one. Item IDs are the file index
// plus 1, since a combo box reserves 0 for no selection: the third file, index 2, gets ID 3, and
// comboBoxChanged subtracts the 1 again.
void TarvoConvReverbAudioProcessorEditor::updatePresetPool()
{
    // Silent, like the selection below: a notification would reach comboBoxChanged and load a
    // preset during a refresh.
    presetBox.clear (juce::dontSendNotification);
    const auto& files = processor.getKnownFiles();
    const auto& current = processor.getCurrentPresetFile();
    int selected = 0;

    for (int i = 0; i < files.size(); ++i)
    {
        const auto& file = files.getReference (i);
        // A file that is not on disk appears as a new preset, a preset file by its bare name, and
        // other files by their full path.
        const auto text = ! file.exists() ? juce::String ("New Preset")
                        : file.hasFileExtension (IRPreset::presetFileExtension) ? file.getFileNameWithoutExtension()
                                                                                 : file.getFullPathName();
        presetBox.addItem (text, i + 1);

        // Without a match the ID stays 0 and nothing is selected; with duplicates the last match
        // wins.
        if (file == current)
            selected = i + 1;
    }

    presetBox.setSelectedId (selected, juce::dontSendNotification);
    saveAsButton.setEnabled (current != juce::File());
}

void TarvoConvReverbAudioProcessorEditor::updateControls()
{
    // Silent, because a notification would run buttonClicked, which flips the button and reverses
    // the IR.
    reverseButton.setToggleState (processor.getIRisReversed(), juce::dontSendNotification);
    const auto& name = processor.getCurrentPreset().getIRSampleFileName();
    fileNameLabel.setText (name, juce::dontSendNotification);
    fileNameLabel.setTooltip (name);
}

// Matches points to nodes by index. Nodes without a stored point are given (0, 0) and surplus
// points are ignored: with 3 points and 5 nodes, nodes 3 and 4 get (0, 0).
void TarvoConvReverbAudioProcessorEditor::updateAmpEnvelopeControlNodes()
{
    const auto& points = processor.getCurrentPreset().getAmplitudeEnvelopeControlPoints();

    for (int i = 0; i < envelope.getNumNodes(); ++i)
        envelope.setNodeValue (i, i < points.size() ? points[i] : juce::Point<float>(), juce::dontSendNotification);
}

// Shows the response in its chosen direction. Reversal is a flag on the preset, so the samples are
// flipped here in a local buffer, channel by channel over their full length.
void TarvoConvReverbAudioProcessorEditor::updateWaveFormViewer()
{
    const auto& preset = processor.getCurrentPreset();
    juce::AudioBuffer<float> copy (preset.getSampleBuffer());

    if (preset.isReversed())
        for (int c = 0; c < copy.getNumChannels(); ++c)
            copy.reverse (c, 0, copy.getNumSamples());

    const auto ends = processor.getEndPoints();
    waveform.setCurrentSample (copy, preset.getIRSampleRate(), 0, juce::Colours::lightsalmon, ends.first, ends.second, 0.0f, 0.0f);
}

// Fills the areas the children leave free. With the waveform at 300 by 180 in a panel of 400 by
// 275, the side strip is 100 by 180, the strip below is 275 - 32 - 180 = 63 high, and the bar
// takes the last 32.
void TarvoConvReverbAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::transparentBlack);
    const int w = getWidth(), h = getHeight();
    const int waveBottom = waveform.getBottom();

    // The panel beside the response (the pre-delay's) and the one under it.
    g.setColour (COLOUR_BG_MID_PANEL);
    g.fillRect (waveform.getRight(), 0, w - waveform.getRight(), waveBottom);
    g.fillRect (0, waveBottom, w, h - 32 - waveform.getHeight());
    g.setColour (COLOUR_SEPARATOR_DARK);
    g.fillRect (waveform.getRight(), 0, 1, waveBottom);

    captions.paint (g, juce::Colours::white);

    juce::Path bar;
    bar.addRoundedRectangle (0.0f, (float) (h - 32), (float) w, 32.0f, 2.0f, 2.0f, false, false, true, true);
    g.setGradientFill (juce::ColourGradient (COLOUR_BG_BOT_PANEL_GRADIENT_TOP, 0.0f, (float) (h - 32),
                                             COLOUR_BG_BOT_PANEL_GRADIENT_BOT, 0.0f, (float) h, false));
    g.fillPath (bar);

    g.setColour (juce::Colours::white);
    g.setFont (12.0f);
    g.drawText ("CONVOLUTION", 11, h - 32, 80, 32, juce::Justification::centredLeft, false);
    g.setColour (COLOUR_SEPARATOR_DARK);
    g.fillRect (135, h - 32, 1, 32);
    g.setColour (COLOUR_SEPARATOR_LIGHT);
    g.fillRect (136, h - 32, 1, 32);
}

void TarvoConvReverbAudioProcessorEditor::resized()
{
    waveform.setBounds (0, 0, 300, 180);
    envelope.setBounds (waveform.getBounds());
    int i = 0;
    // Centres run 161, 213, 265, 317, 369. Taking off 17, half the knob width, gives left edges
    // from 144 to 352, so the last knob ends at 386.
    for (auto* knob : { &inputGainSlider, &mixSlider, &outputGainSlider, &lowCutSlider, &hiCutSlider })
        knob->setBounds (knobRowFirstCentre + knobRowPitch * i++ - 17, knobRowY, 34, 32);

    // Beside the response: the pre-delay, its sync switches, and anti-verb.
    preDelaySlider.setBounds (328, 12, 44, 40);
    syncButton.setBounds (310, 72, 80, 20);
    dottedButton.setBounds (310, 96, 80, 20);
    tripletButton.setBounds (310, 120, 80, 20);
    antiVerbButton.setBounds (310, 148, 80, 24);
    reverseButton.setBounds (12, 191, 52, 16);
    loadButton.setBounds (70, 191, 52, 16);
    saveButton->setBounds (101, 253, 24, 13);
    presetBox.setBounds (12, 215, 108, 17);
    // Same bounds as the preset box, so the label hides it and shows the IR's name in its place.
    fileNameLabel.setBounds (12, 215, 108, 17);
    audioProcessorChanged (&processor, ChangeDetails());
}

// Hides the mix knob while anti-verb is on. Polling the button catches changes its attachment
// makes from automation as well as clicks, neither of which reaches buttonClicked.
void TarvoConvReverbAudioProcessorEditor::timerCallback()
{
    mixSlider.setVisible (! antiVerbButton.getToggleState());
}

void TarvoConvReverbAudioProcessorEditor::buttonClicked (juce::Button* button)
{
    if (button == &newButton)
    {
        processor.createNewPreset();
    }
    else if (button == &loadButton)
    {
        juce::WeakReference<TarvoConvReverbAudioProcessorEditor> self (this);
        chooseFile ("Load IR (.wav)", lastIRFolder(), "*.wav", [self] (const juce::File& file)
        {
            if (file == juce::File())
                return;

            // Remembered before the file is checked, so a file that is refused still moves the
            // next starting folder.
            lastIRFolder() = file.getParentDirectory();

            if (auto* editor = self.get())
                editor->loadIRFile (file);
        });
    }
    else if (button == &reverseButton)
    {
        // This button does not toggle by itself, so its state is flipped by hand. The processor
        // gets the resulting state, and the waveform is redrawn to match.
        reverseButton.setToggleState (! reverseButton.getToggleState(), juce::dontSendNotification);
        processor.reverseIR (reverseButton.getToggleState());
        updateWaveFormViewer();
    }
    else if (button == saveButton.get())
    {
        juce::PopupMenu menu;
        menu.addItem (1, "Save");
        menu.addItem (2, "Save as..");

        juce::WeakReference<TarvoConvReverbAudioProcessorEditor> self (this);
        // Dismissing the menu gives 0, which is still passed on so that the button's lit state is
        // cleared.
        menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (saveButton.get()), [self] (int result)
        {
            if (auto* editor = self.get())
                editor->handleSaveMenuResult (result);
        });
    }
    else if (button == &saveAsButton)
    {
        showSaveAsDialog();
    }
}

void TarvoConvReverbAudioProcessorEditor::handleSaveMenuResult (int result)
{
    if (result == 1)
    {
        const auto& file = processor.getCurrentPresetFile();

        // The extension test comes first and keeps a file that is not a preset from reaching the
        // save call; one error box covers both cases. The name is passed without its extension, as
        // from the save-as dialog.
        if (! file.hasFileExtension (IRPreset::presetFileExtension)
            || ! processor.saveCurrentPreset (file.getFileNameWithoutExtension()))
            PluginDialogs::showError (presetErrorTitle, "The preset file can not be saved.");
    }
    else if (result == 2)
    {
        showSaveAsDialog();
    }

    saveButton->setToggleState (false, juce::dontSendNotification);
}

// Characters are removed before the start is trimmed: " ..Big/Hall " becomes "..BigHall" and then
// "BigHall". A name such as "..." ends up empty, which the save-as callback refuses.
juce::String TarvoConvReverbAudioProcessorEditor::toPresetFileName (const juce::String& typed)
{
    // One plain, visible file name: no separators or other characters file systems refuse,
    // no leading dots (hidden files are not listed) or "~".
    return juce::File::createLegalFileName (typed.trim()).trimCharactersAtStart (".~ ").trim();
}

void TarvoConvReverbAudioProcessorEditor::showSaveAsDialog()
{
    const auto& current = processor.getCurrentPresetFile();
    saveAsDialog = std::make_unique<juce::AlertWindow> ("Save preset ...", "Type in the new name for this preset:",
                                                        juce::MessageBoxIconType::QuestionIcon, this);
    saveAsDialog->addTextEditor ("name", current != juce::File() ? current.getFileNameWithoutExtension()
                                                                 : juce::String ("New Preset"));
    saveAsDialog->addButton ("Ok", 1, juce::KeyPress (juce::KeyPress::returnKey));
    saveAsDialog->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    juce::WeakReference<TarvoConvReverbAudioProcessorEditor> self (this);
    // The final false keeps the window from being deleted when dismissed, because saveAsDialog
    // owns it.
    saveAsDialog->enterModalState (true, juce::ModalCallbackFunction::create ([self] (int result)
    {
        auto* editor = self.get();

        if (editor == nullptr || editor->saveAsDialog == nullptr)
            return;

        const auto typed = editor->saveAsDialog->getTextEditorContents ("name");
        // Hidden and not destroyed, as this callback belongs to the window. It stays owned until
        // another dialog replaces it or the editor ends.
        editor->saveAsDialog->setVisible (false);

        // Cancel or an empty field closes without a message, while text that cleans down to
        // nothing is reported as an error.
        if (result == 1 && typed.isNotEmpty())
        {
            const auto name = toPresetFileName (typed);

            if (name.isEmpty() || ! editor->processor.saveCurrentPreset (name))
                PluginDialogs::showError (presetErrorTitle, "The preset file could not be saved.");
        }
    }), false);
}

// Opens the file only to check that it can be read and that its channel count, length and sample
// rate fit the limits; the processor is then given the path, not the samples.
void TarvoConvReverbAudioProcessorEditor::loadIRFile (const juce::File& file)
{
    // The load itself runs in the background; a file no audio format reads is told here.
    juce::String error;
    auto reader = audioFiles.createReaderFor (file, error);

    if (reader == nullptr || ! IRPreset::fitsLimits ((int) reader->numChannels, reader->lengthInSamples, reader->sampleRate))
    {
        PluginDialogs::showError ("IR File Error", "The file \"" + file.getFileName() + "\" could not be loaded as an impulse response.");
        return;
    }

    // Closes the file before the processor is handed its path.
    reader.reset();
    processor.loadIR (file.getFullPathName());
}

// Gives done one file, the first chosen, or an empty one after a cancel. If the editor has gone by
// then, done is not called.
void TarvoConvReverbAudioProcessorEditor::launchFileChooser (const juce::String& title, const juce::File& folder,
                                                             const juce::String& patterns,
                                                             std::function<void (const juce::File&)> done)
{
    juce::Component::SafePointer<TarvoConvReverbAudioProcessorEditor> self (this);
    fileChooser = KVFileChooser::launch ({ title, folder, patterns, false, false },
                                         [self, done] (const juce::Array<juce::File>& chosen)
                                         {
                                             if (self != nullptr)
                                                 done (chosen.isEmpty() ? juce::File() : chosen.getFirst());
                                         });
}

void TarvoConvReverbAudioProcessorEditor::comboBoxChanged (juce::ComboBox* box)
{
    if (box != &presetBox)
        return;

    // Undoes the plus 1 of updatePresetPool. No selection, ID 0, becomes -1 and fails the range
    // test before files is indexed.
    const int index = presetBox.getSelectedId() - 1;
    const auto& files = processor.getKnownFiles();

    if (! juce::isPositiveAndBelow (index, files.size()) || ! processor.loadPreset (files[index]))
    {
        PluginDialogs::showError (presetErrorTitle, "The preset file could not be loaded.");
        updatePresetPool();
    }
}

void TarvoConvReverbAudioProcessorEditor::mouseDown (const juce::MouseEvent& event)
{
    // Events from the label carry its own coordinates, so they are converted before being compared
    // with bounds in the editor's.
    const auto where = event.getEventRelativeTo (this).getPosition();

    if (! fileNameLabel.getBounds().contains (where))
        return;

    if (presetBox.isPopupActive())
        presetBox.hidePopup();
    else
        presetBox.showPopup();
}

// Sends the whole envelope, not just the moved node, once a drag ends. Movement during the drag is
// not forwarded, which spares the processor an update for each step.
void TarvoConvReverbAudioProcessorEditor::nodeFinishedMoving (BezierCurveEditor* editor, int)
{
    if (editor != &envelope)
        return;

    juce::Array<juce::Point<float>> points;

    for (int i = 0; i < envelope.getNumNodes(); ++i)
        points.add (envelope.getNodePosition (i));

    processor.updateEnvelope (points);
}

void TarvoConvReverbAudioProcessorEditor::waveformStartOffsetChanged (float proportion, int)
{
    processor.setStartPoint (proportion);
}

void TarvoConvReverbAudioProcessorEditor::waveformEndOffsetChanged (float proportion, int)
{
    processor.setEndPoint (proportion);
}
