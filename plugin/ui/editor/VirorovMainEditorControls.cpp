// The sampler editor's controls: the top bar's pickers and buttons, and the instrument
// panel's sections, with their names, bounds, skins and ranges, and the tables that tie
// sliders to preset and host parameters.

#include "plugin/ui/editor/VirorovMainEditor.h"

#include "plugin/ui/editor/skins/VirorovSkinImages.h"
#include "plugin/virorov/processor/VirorovAudioProcessor.h"

#include <algorithm>
#include <map>

namespace KVVirorov
{
    namespace
    {
        // Tints for two top bar buttons that stay switched on. They become the overlay of the
        // pressed picture, which JUCE also shows while a button is on.
        const juce::Colour COLOUR_SHARED_BUTTON_ACTIVE (150, 221, 68);
        const juce::Colour COLOUR_FAVOURITE_BUTTON_ACTIVE (223, 78, 59);
        const juce::Font FONT_FX_CONTROL_LABELS ("Arial", 10.0f, juce::Font::plain);

        std::unique_ptr<juce::ImageButton> imageButton (const juce::String& name, const juce::String& image, bool preserveProportions,
                                                        juce::Colour downOverlay = juce::Colours::transparentBlack)
        {
            // One picture serves three states: full strength at rest, half opacity under the
            // mouse, and full strength with downOverlay when pressed. The first two false
            // arguments leave the button's size alone and draw the picture at its own size. The
            // default overlay is transparent, which JUCE takes as no tint.
            auto button = std::make_unique<juce::ImageButton> (name);
            const auto picture = VirorovSkinImages::get (image);
            button->setImages (false, false, preserveProportions, picture, 1.0f, {}, picture, 0.5f, {}, picture, 1.0f, downOverlay);
            return button;
        }

        void styleKnob (juce::Slider& knob)
        {
            // Shared by addKnob() and the plain effect knobs. A knob that is to have other colours
            // must get them after this call.
            knob.setSliderStyle (juce::Slider::RotaryVerticalDrag);
            knob.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
            knob.setColour (juce::Slider::rotarySliderFillColourId, juce::Colour (0x7fa2daa7));
            knob.setColour (juce::Slider::rotarySliderOutlineColourId, juce::Colour (0x669fa3a2));
        }

        void stylePicker (juce::ComboBox& box, const juce::String& id, const juce::String& nothing)
        {
            box.setComponentID (id);
            box.setJustificationType (juce::Justification::centred);
            box.setTextWhenNoChoicesAvailable (nothing);
            for (auto colour : { juce::ComboBox::backgroundColourId, juce::ComboBox::outlineColourId, juce::ComboBox::arrowColourId,
                                 juce::ComboBox::buttonColourId })
                box.setColour (colour, juce::Colours::transparentBlack);
            box.setColour (juce::ComboBox::textColourId, juce::Colours::white);
        }
    }

    //==============================================================================
    void VirorovMainEditor::buildTopBarControls()
    {
        // Makes the top bar's controls as children of topBar, with the editor as listener, so
        // clicks arrive in buttonClicked() and choices in comboBoxChanged(). The editor's own size
        // is set on the way, but the controls get no bounds here.
        ratingComponent = std::make_unique<PresetRatingComponent> (0, false, nullptr);
        ratingComponent->setName ("RatingComponent");
        topBar.addAndMakeVisible (*ratingComponent);

        favouriteButton = std::make_unique<juce::ImageButton> ("Favourite button");
        shareButton = std::make_unique<juce::ImageButton> ("Share button");
        for (auto [button, image, overlay] : { std::make_tuple (favouriteButton.get(), "virorov_favorite_icon_png", COLOUR_FAVOURITE_BUTTON_ACTIVE),
                                               std::make_tuple (shareButton.get(), "vstShareIcon_2_png", COLOUR_SHARED_BUTTON_ACTIVE) })
        {
            button->setButtonText (TRANS (button->getName()));
            button->setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
            // With toggling on, JUCE keeps drawing the pressed picture while the button is on, so
            // the overlay colour stays visible as the sign of that state.
            button->setClickingTogglesState (true);
            const auto picture = VirorovSkinImages::get (image);
            button->setImages (false, false, true, picture, 1.0f, {}, picture, 0.5f, {}, picture, 1.0f, overlay);
            button->addListener (this);
            topBar.addAndMakeVisible (*button);
        }

        // Registering a format a second time trips a JUCE assertion, so this method must run once
        // per editor. buildWaveformSection() hands the same manager to the waveform view.
        formatManager.registerBasicFormats();
        // The editor is the panel image plus a margin: with layoutOffsetX 0, a 700 by 440 image
        // gives 703 by 491. A change of size calls resized() at once, before the buttons and
        // pickers below are made, so code there cannot count on them.
        setSize (layoutOffsetX + panelImage.getWidth() + 3, panelImage.getHeight() + 51);

        browseButton = imageButton ("BrowseButton", "vstBrowse_png", false, juce::Colours::lightgrey);
        saveButton = imageButton ("SaveButton", "vstSaveIcon_2_png", false, juce::Colours::lightgrey);
        for (auto* b : { browseButton.get(), saveButton.get() })
        {
            b->addListener (this);
            topBar.addAndMakeVisible (*b);
        }

        soundPool = std::make_unique<ComboBoxWithCustomKeyPressEvents> ("SoundPool");
        stylePicker (*soundPool, "Sound pool combobox | useCustomColours", "- No Sounds -");
        presetPool = std::make_unique<ComboBoxWithCustomKeyPressEvents> ("PresetPool");
        stylePicker (*presetPool, "Preset pool ComboBox | useCustomColours", "- No Presets -");
        for (auto* box : { soundPool.get(), presetPool.get() })
        {
            box->addListener (this);
            topBar.addAndMakeVisible (*box);
        }

        previousPresetButton = std::make_unique<juce::ImageButton> ("Previous Preset Button");
        nextPresetButton = std::make_unique<juce::ImageButton> ("Next Preset Button");
        for (auto [button, image] : { std::make_pair (previousPresetButton.get(), "kit_header_previous_btn_png"),
                                      std::make_pair (nextPresetButton.get(), "kit_header_next_btn_png") })
        {
            button->setButtonText (TRANS ("new button"));
            // Here the picture is scaled to the button with its proportions kept. The empty
            // pictures for hovering and pressing make JUCE fall back to the normal one.
            button->setImages (false, true, true, VirorovSkinImages::get (image), 1.0f, {}, {}, 1.0f, {}, {}, 1.0f, {});
            button->addListener (this);
            topBar.addAndMakeVisible (*button);
        }

        importButton = imageButton ("ImportButton", "vstImport_png", false, juce::Colours::lightgrey);
        importButton->setTooltip ("Import");
        importButton->addListener (this);
        topBar.addAndMakeVisible (*importButton);

        cloudAnimation = std::make_unique<CloudImageAnimation> (1000);
        cloudAnimation->addMouseListener (&topBar, false);
        topBar.addAndMakeVisible (*cloudAnimation);
    }

    void VirorovMainEditor::buildSkins()
    {
        // The skins must exist before the section builders run, because those hand them to the
        // controls. JUCE does not own a look and feel, so they also have to outlive the controls
        // that wear them. A group of knobs shares one skin: setting hideValueArc on filterKnobSkin
        // changes the big filter knobs together.
        squareToggleSkin = std::make_unique<VirorovSquareToggleLookAndFeel>();
        horizontalToggleSkin = std::make_unique<VirorovHorizontalToggleLookAndFeel>();
        ampKnobSkin = std::make_unique<VirorovSmallKnobLookAndFeel> (yellowColour.getARGB());
        fxSmallKnobSkin = std::make_unique<VirorovSmallKnobLookAndFeel> (blueColour.getARGB());
        fxSmallKnobSkin->setThickness (2.0f, 2.0f);
        fxLargeKnobSkin = std::make_unique<VirorovLargeKnobLookAndFeel> (blueColour.getARGB());
        fxLargeKnobSkin->setThickness (2.0f, 2.0f);
        lfo1KnobSkin = std::make_unique<VirorovSmallKnobLookAndFeel> (greenColour.getARGB());
        lfo1KnobSkin->adapter = this;
        lfo2KnobSkin = std::make_unique<VirorovLargeKnobLookAndFeel> (greenColour.getARGB());
        lfo2KnobSkin->adapter = this;
        filterEnvKnobSkin = std::make_unique<VirorovSmallKnobLookAndFeel> (greenColour.getARGB());
        filterEnvKnobSkin->adapter = this;
        filterKnobSkin = std::make_unique<VirorovLargeKnobLookAndFeel> (greenColour.getARGB());
        filterKnobSkin->adapter = this;
        filterMixSkin = std::make_unique<VirorovFilterMixLookAndFeel> (greenColour.getARGB());
        filterMixSkin->adapter = this;
        portamentoSliderSkin = std::make_unique<VirorovHorizontalSliderLookAndFeel>();
        portamentoSliderSkin->adapter = this;
        waveformEditorSkin = std::make_unique<VirorovWaveformEditorLookAndFeel>();
        filterModeSkin = std::make_unique<Virorov3WayToggleLookAndFeel>();
        wheelSkin = std::make_unique<VirorovKeyboardKnobLookAndFeel>();
        waveformOptionsSkin = std::make_unique<VirorovWaveformOptionsLookAndFeel> (VirorovSkinImages::get ("virorov_menu_checkbox_off_png"),
                                                                                   VirorovSkinImages::get ("virorov_menu_checkbox_on_png"));
        popupMenuSkin = std::make_unique<VirorovPopupMenuLookAndFeel>();
    }

    //==============================================================================
    SliderWithValueDisplay& VirorovMainEditor::addKnob (std::unique_ptr<SliderWithValueDisplay>& holder, const juce::String& name,
                                                        int dx, int y, int size, const juce::String& suffix, double doubleClick,
                                                        juce::LookAndFeel& skin)
    {
        // A holder that is already filled is kept, which is how addRateKnob() gets its tempo
        // synced kind in; an empty one gets a plain SliderWithValueDisplay. The steps below treat
        // both alike.
        if (holder == nullptr)
            holder = std::make_unique<SliderWithValueDisplay> (name);
        auto& knob = *holder;
        styleKnob (knob);
        knob.setTextValueSuffix (suffix);
        // A negative value stands for no double click reset, as with the LFO 2 knobs, which pass
        // -1.0. Zero is a real reset value, so the test includes it.
        if (doubleClick >= 0.0)
            knob.setDoubleClickReturnValue (true, doubleClick);
        knob.setLookAndFeel (&skin);
        knob.addListener (this);
        addAndMakeVisible (knob);
        place (knob, dx, y, size, size);
        return knob;
    }

    SliderWithValueDisplay& VirorovMainEditor::addRateKnob (std::unique_ptr<SliderWithValueDisplay>& holder, const juce::String& name,
                                                            int syncType, int dx, int y, int size, const juce::String& suffix,
                                                            double doubleClick, juce::LookAndFeel& skin)
    {
        // The slider must be in the holder before addKnob() looks there. syncType is the number of
        // a preset parameter, not a mode: both LFO 1 rate knobs pass lfo1SyncType.
        holder = std::make_unique<TempoSyncedSliderWithDisplay> (name, processor, syncType);
        return addKnob (holder, name, dx, y, size, suffix, doubleClick, skin);
    }

    std::unique_ptr<juce::ToggleButton> VirorovMainEditor::makeToggle (const juce::String& name, int dx, int y, int w, int h, int radioGroup)
    {
        // The name doubles as the button's text. The listener calls compare senders with the
        // editor's members, so the caller must store the returned button in the matching member or
        // its clicks are not recognised.
        auto toggle = std::make_unique<juce::ToggleButton> (name);
        toggle->setButtonText (name);
        // Group 0 means no group in JUCE. Buttons of one group switch each other off only under
        // the same parent, which here is the editor.
        if (radioGroup != 0)
            toggle->setRadioGroupId (radioGroup);
        toggle->setLookAndFeel (squareToggleSkin.get());
        toggle->addListener (this);
        addAndMakeVisible (*toggle);
        place (*toggle, dx, y, w, h);
        return toggle;
    }

    void VirorovMainEditor::buildAmplitudeSection()
    {
        // A double click takes times back to 0, curves to 0.5 and sustain to 1.0.
        // sliderValueChanged() ties these seven knobs to consecutive region parameters in the same
        // order as they are built here.
        addKnob (attackTimeSlider, "AttackTimeSlider", 261, 88, 34, "S", 0.0, *ampKnobSkin);
        addKnob (attackCurveSlider, "AttackCurveSlider", 301, 88, 34, "%", 0.5, *ampKnobSkin);
        addKnob (decayTimeSlider, "DecayTimeSlider", 354, 88, 34, "S", 0.0, *ampKnobSkin);
        addKnob (decayCurveSlider, "DecayCurveSlider", 394, 88, 34, "%", 0.5, *ampKnobSkin);
        addKnob (sustainLevelSlider, "SustainLevelSlider", 280, 146, 34, "%", 1.0, *ampKnobSkin);
        addKnob (releaseTimeSlider, "ReleaseTimeSlider", 354, 146, 34, "S", 0.0, *ampKnobSkin);
        addKnob (releaseCurveSlider, "ReleaseCurveSlider", 394, 146, 34, "%", 0.5, *ampKnobSkin);

        // The attack knob alone keeps the default rotary colours, with a white track.
        attackTimeSlider->removeColour (juce::Slider::rotarySliderFillColourId);
        // addKnob() has just set both colours through styleKnob(), so the removal has to come
        // after it.
        attackTimeSlider->removeColour (juce::Slider::rotarySliderOutlineColourId);
        attackTimeSlider->setColour (juce::Slider::trackColourId, juce::Colours::white);
    }

    void VirorovMainEditor::buildEffectSection()
    {
        fxBypassButton = std::make_unique<juce::ImageButton> ("FxContainerBypassButton");
        const auto off = VirorovSkinImages::get ("virorov_bypass_fxlist_off_png");
        // The pressed picture is the "on" image. JUCE also draws it while the button is toggled
        // on, so the switch shows its state without further code.
        fxBypassButton->setImages (false, true, true, off, 1.0f, {}, off, 1.0f, {},
                                   VirorovSkinImages::get ("virorov_bypass_fxlist_on_png"), 1.0f, {});
        fxBypassButton->setClickingTogglesState (true);
        fxBypassButton->addListener (this);
        addAndMakeVisible (*fxBypassButton);
        place (*fxBypassButton, 682, 60, 23, 13);

        fxContainer = std::make_unique<FxListBox> (processor.getFxChainTree());
        fxContainer->setName ("FxContainer");
        fxContainer->setRowHeight (22);
        fxContainer->setFont (FONT_FX_CONTROL_LABELS);
        fxContainer->setBypassButtonImages (VirorovSkinImages::get ("virorov_bypass_off_png"), VirorovSkinImages::get ("virorov_bypass_on_png"));
        fxContainer->setFxButtonImage (VirorovSkinImages::get ("fx_btn_off_png"));
        // Keys pressed while the list has the focus reach the editor's keyPressed(), so the
        // shortcuts work from there too.
        fxContainer->addKeyListener (this);
        fxContainer->addListener (this);
        // The list starts in the state the processor is already in; later clicks on the bypass
        // button change it in buttonClicked().
        fxContainer->setFxContainerBypassed (processor.isFxGraphBypassed());
        addAndMakeVisible (*fxContainer);
        place (*fxContainer, 449, 83, 104, 110);

        // Knob and label belong together by index, which is also the knob number in the preset's
        // parameter assignments. The first two knobs are 45 pixels wide and the other four 34,
        // matching the skin chosen in the loop.
        const juce::Rectangle<int> knobBounds[] = { { 568, 84, 45, 45 }, { 568, 142, 45, 45 }, { 628, 89, 34, 34 },
                                                    { 672, 89, 34, 34 }, { 628, 150, 34, 34 }, { 672, 150, 34, 34 } };
        const juce::Rectangle<int> labelBounds[] = { { 568, 125, 45, 12 }, { 568, 183, 45, 12 }, { 624, 121, 45, 12 },
                                                     { 668, 121, 45, 12 }, { 624, 182, 45, 12 }, { 668, 182, 45, 12 } };
        for (size_t i = 0; i < 6; ++i)
        {
            auto& knob = fxKnobs[i];
            knob = std::make_unique<juce::Slider> ("FX section knob" + juce::String ((int) i + 1));
            styleKnob (*knob);
            // Starts disabled, since what a knob controls depends on the effect in the selected
            // slot.
            knob->setEnabled (false);
            knob->addListener (this);
            knob->addMouseListener (this, false);
            // The two skins are of different types, so one side needs the cast to their common
            // base for the conditional to compile.
            knob->setLookAndFeel (i < 2 ? static_cast<juce::LookAndFeel*> (fxLargeKnobSkin.get()) : fxSmallKnobSkin.get());
            addAndMakeVisible (*knob);
            place (*knob, knobBounds[i].getX(), knobBounds[i].getY(), knobBounds[i].getWidth(), knobBounds[i].getHeight());

            auto& label = fxLabels[i];
            label = std::make_unique<juce::Label> ("FX section label" + juce::String ((int) i + 1), juce::String());
            label->setFont (FONT_FX_CONTROL_LABELS);
            label->setJustificationType (juce::Justification::centred);
            label->setEditable (false, false, false);
            label->setColour (juce::Label::textColourId, juce::Colours::white);
            label->setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
            addAndMakeVisible (*label);
            place (*label, labelBounds[i].getX(), labelBounds[i].getY(), labelBounds[i].getWidth(), labelBounds[i].getHeight());
        }
    }

    void VirorovMainEditor::buildLfoAndSpreadSections()
    {
        const auto makeWaveformBox = [this] (const juce::String& name, const juce::String& id, const juce::String& nothing, int dx)
        {
            // Background and outline are transparent, so the white arrow is what stands out in the
            // 17 pixel square. The key listener lets the editor's shortcuts work while a picker
            // has the focus.
            auto box = std::make_unique<juce::ComboBox> (name);
            box->setComponentID (id);
            box->setTextWhenNoChoicesAvailable (nothing);
            box->setColour (juce::ComboBox::backgroundColourId, juce::Colours::transparentBlack);
            box->setColour (juce::ComboBox::outlineColourId, juce::Colours::transparentBlack);
            box->setColour (juce::ComboBox::arrowColourId, juce::Colours::white);
            // Ids start at 1 because JUCE keeps 0 for no selection. comboBoxChanged() takes one
            // off, storing Sine as 0 and Square as 3.
            box->addItemList ({ "Sine", "Tri", "Saw", "Square" }, 1);
            box->addListener (this);
            box->addKeyListener (this);
            addAndMakeVisible (*box);
            place (*box, dx, 211, 17, 17);
            return box;
        };

        lfo2WaveformComboBox = makeWaveformBox ("lfo2WaveformComboBox", "TremoloCombobox | useCustomColours", "LFO Waveform", 594);
        addRateKnob (lfo2RateSlider, "lfo2RateSlider", Preset::lfo2SyncType, 478, 233, 45, {}, -1.0, *lfo2KnobSkin);
        addKnob (lfo2DepthSlider, "lfo2DepthSlider", 478, 291, 45, "%", -1.0, *lfo2KnobSkin);

        // The order is the sync type number: buttonClicked() stores the button's index, so Freq is
        // 0 and Trip is 3. The words in buildCaptions() follow the same order.
        const char* names[] = { "Freq", "Note", "Dott", "Trip" };
        const char* tips[] = { "Set the rate in hertz, regardless of host tempo", "Sync to the host tempo with note length",
                               "Sync to the host tempo with dotted note length", "Sync to the host tempo with triplet note length" };
        for (int i = 0; i < 4; ++i)
        {
            // The cast cuts off the fraction, which puts the rows at 240, 267, 295 and 323.
            auto toggle = makeToggle (names[i], 537, (int) (240 + 27.75 * i), 11, 11, 4);
            toggle->setTooltip (tips[i]);
            // A click does not light the button by itself. buttonClicked() stores the type in the
            // preset and then calls updateSoundControls().
            toggle->setClickingTogglesState (false);
            lfo2SyncButtons.add (toggle.release());
        }

        addKnob (voiceSpreadSlider, "VoiceSpreadSlider", 643, 234, 45, "%", -1.0, *lfo2KnobSkin);
        // Note and Octave share a group number of their own. It must differ from the 4 of the sync
        // buttons and the 1 of Poly and Mono, which have the same parent, or the pairs would
        // switch each other off.
        spreadNoteButton = makeToggle ("Note", 627, 306, 11, 11, 594387);
        spreadNoteButton->setTooltip ("Pans the voices according to note");
        spreadNoteButton->setConnectedEdges (juce::Button::ConnectedOnRight);
        spreadNoteButton->setClickingTogglesState (true);
        spreadOctaveButton = makeToggle ("Octave", 627, 328, 11, 11, 594387);
        spreadOctaveButton->setTooltip ("Pans the voices according to octave");
        spreadOctaveButton->setConnectedEdges (juce::Button::ConnectedOnLeft);
        spreadOctaveButton->setClickingTogglesState (true);

        lfo1WaveformComboBox = makeWaveformBox ("lfo1WaveformComboBox", "LfoCombobox | useCustomColours", "LFO waveform", 446);
        lfo1WaveformComboBox->setLookAndFeel (popupMenuSkin.get());
        lfo2WaveformComboBox->setLookAndFeel (popupMenuSkin.get());     // the same arrow on both pickers
        // LFO 1's box belongs with its knobs, which lie above the waveform view: it is added
        // again there, which puts it in that place of the stacking order.
        removeChildComponent (lfo1WaveformComboBox.get());
    }

    void VirorovMainEditor::buildWaveformSection()
    {
        // The plain pointer is taken before release(), which empties the local one as the viewer
        // goes to the scrolling wrapper. innerViewer serves for the settings below and for the
        // test in mouseDoubleClick().
        auto viewer = std::make_unique<WaveformViewerWithPlayhead> (formatManager);
        innerViewer = viewer.get();
        waveformViewer = std::make_unique<WaveformViewerWithViewport> (viewer.release());
        waveformViewer->setName ("Waveform Viewer");
        innerViewer->addListener (this);
        innerViewer->setLoopMasksVisible (true);
        innerViewer->setEdgeLineColourFromHex (0xff292929);
        innerViewer->setLoopLineColourFromHex (0xffffffff);
        innerViewer->setLoopLineThickness (1);
        innerViewer->setDrawDragImgs (true);
        waveformViewer->setLookAndFeel (waveformEditorSkin.get());
        // The true asks for the events of nested components as well; without it, double clicks on
        // the inner view would not arrive.
        waveformViewer->addMouseListener (this, true);
        addAndMakeVisible (*waveformViewer);
        place (*waveformViewer, 14, 102, 225, 100);

        const auto makeDisplay = [this] (std::unique_ptr<EnvelopeDisplay>& d, const juce::String& name, juce::Colour colour)
        {
            // The three displays share the same bounds over the waveform view: both start at y
            // 102, and 92 pixels against its 100 leave the last 8 uncovered. They are added after
            // the view and so lie on top of it, with the pitch display uppermost.
            d = std::make_unique<EnvelopeDisplay>();
            d->setName (name);
            d->setColors (colour.withAlpha (0.2f), colour.withAlpha (0.2f));
            addAndMakeVisible (*d);
            place (*d, 14, 102, 225, 92);
        };
        makeDisplay (filterEnvelopeDisplay, "Filter Envelope Display", greenColour);
        makeDisplay (amplitudeEnvelopeDisplay, "Amplitude Envelope Display", yellowColour);
        makeDisplay (pitchEnvelopeDisplay, "Pitch Envelope Display", blueColour);

        sampleName = std::make_unique<juce::Label> ("Sample name", "(EMPTY)");
        sampleName->setTooltip ("(EMPTY)");
        sampleName->setJustificationType (juce::Justification::centred);
        // A scale of 1.0 stops the label from squeezing a long name; it is cut short instead.
        sampleName->setMinimumHorizontalScale (1.0f);
        sampleName->setEditable (false, false, false);
        sampleName->setFont (juce::Font ("Arial", 13.0f, juce::Font::plain));
        // addChildComponent() does not make a component visible. The sample name, the arrows, the
        // options button and the close button stay hidden until they are shown from elsewhere.
        addChildComponent (*sampleName);
        place (*sampleName, 26, 86, 150, 12);

        // JUCE measures an arrow's direction in turns clockwise from the right, so 0.5 points left
        // and 0.0 points right.
        prevSampleButton = std::make_unique<juce::ArrowButton> ("Waveform previous sample button", 0.5f, juce::Colours::white);
        prevSampleButton->setName ("WaveformPrevSampleButton");
        nextSampleButton = std::make_unique<juce::ArrowButton> ("Waveform next sample button", 0.0f, juce::Colours::white);
        nextSampleButton->setName ("WaveformNextSampleButton");
        for (auto* b : { prevSampleButton.get(), nextSampleButton.get() })
        {
            b->addListener (this);
            addChildComponent (*b);
        }
        place (*prevSampleButton, 189, 90, 9, 8);
        place (*nextSampleButton, 206, 90, 9, 8);

        waveformOptionsButton = std::make_unique<juce::ImageButton> ("Waveform options button");
        const auto options = VirorovSkinImages::get ("virorov_options_button_png");
        waveformOptionsButton->setImages (false, true, true, options, 1.0f, juce::Colours::lightgrey, options, 1.0f,
                                          juce::Colours::lightgrey.darker (0.4f), options, 1.0f, {});
        waveformOptionsButton->addListener (this);
        addChildComponent (*waveformOptionsButton);
        place (*waveformOptionsButton, 223, 86, 13, 14);

        closeFullScreenButton = imageButton ("Close waveform viewer full screen mode button", "close_icon_png", true);
        closeFullScreenButton->addListener (this);
        addChildComponent (*closeFullScreenButton);
        place (*closeFullScreenButton, 692, 62, 8, 8);
    }

    void VirorovMainEditor::buildLfo1Section()
    {
        // The picker must already have been made by buildLfoAndSpreadSections(). It kept its
        // bounds and listeners while off the editor, so adding it again is enough.
        addAndMakeVisible (*lfo1WaveformComboBox);
        addRateKnob (lfo1LowRateSlider, "lfo1LowRateSlider", Preset::lfo1SyncType, 379, 232, 34, "Hz", 0.5, *lfo1KnobSkin);
        addKnob (lfo1LowDepthSlider, "lfo1LowDepthSlider", 423, 232, 34, "%", 0.0, *lfo1KnobSkin);
        addRateKnob (lfo1HighRateSlider, "lfo1HighRateSlider", Preset::lfo1SyncType, 379, 288, 34, "Hz", 0.5, *lfo1KnobSkin);
        addKnob (lfo1HighDepthSlider, "lfo1HighDepthSlider", 423, 288, 34, "%", 0.0, *lfo1KnobSkin);
    }

    void VirorovMainEditor::buildFilterSection()
    {
        filterModeSlider = std::make_unique<juce::Slider> ("FilterModeSlider");
        // Three whole positions, which are not the stored filter modes: sliderValueChanged() maps
        // 0, 1 and 2 to modes 2, 0 and 1.
        filterModeSlider->setRange (0.0, 2.0, 1.0);
        filterModeSlider->setSliderStyle (juce::Slider::RotaryVerticalDrag);
        filterModeSlider->setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
        filterModeSlider->setLookAndFeel (filterModeSkin.get());
        filterModeSlider->addListener (this);
        addAndMakeVisible (*filterModeSlider);
        place (*filterModeSlider, 24, 246, 26, 30);

        // The skin also decides what changes when the filter goes off: sliderValueChanged() then
        // hides the value arcs of both these skins, while the mix knob has a skin of its own and
        // is not touched by that.
        auto& big = *filterKnobSkin;
        auto& env = *filterEnvKnobSkin;
        addKnob (filterCutoffSlider, "FilterCutoffSlider", 74, 233, 45, "Hz", 0.5, big);
        addKnob (filterResonanceSlider, "FilterResonanceSlider", 128, 233, 45, "%", 0.0, big);
        addKnob (filterSaturationSlider, "FilterSaturationSlider", 74, 291, 45, "%", 0.0, big);
        addKnob (filterEnvAmountSlider, "FilterEnvAmountSlider", 128, 291, 45, "%", 0.5, big);
        addKnob (filterGainSlider, "FilterGainSlider", 16, 291, 45, "dB", 0.0, big);
        addKnob (filterMixSlider, "FilterMixSlider", 22, 213, 16, "%", 0.5, *filterMixSkin);
        addKnob (filterAttackTimeSlider, "FilterAttackTimeSlider", 188, 212, 34, "S", 0.0, env);
        addKnob (filterAttackCurveSlider, "FilterAttackCurveSlider", 228, 212, 34, "%", 0.5, env);
        addKnob (filterDecayTimeSlider, "FilterDecayTimeSlider", 281, 212, 34, "S", 0.0, env);
        addKnob (filterDecayCurveSlider, "FilterDecayCurveSlider", 321, 212, 34, "%", 0.5, env);
        addKnob (filterSustainLevelSlider, "FilterSustainLevelSlider", 208, 277, 34, "%", 1.0, env);
        addKnob (filterReleaseTimeSlider, "FilterReleaseTimeSlider", 281, 277, 34, "S", 0.0, env);
        addKnob (filterReleaseCurveSlider, "FilterReleaseCurveSlider", 321, 277, 34, "%", 0.5, env);
    }

    void VirorovMainEditor::buildVoiceModeSection()
    {
        // The buttons are wider than their spacing: Poly spans 20 to 116, while Mono begins at 87.
        // The one added later lies on top and takes clicks in the shared strip, so the order of
        // these lines matters. Poly and Mono form radio group 1; the others switch on their own.
        polyButton = makeToggle ("polyButton", 20, 368, 96, 24, 1);
        monoButton = makeToggle ("monoButton", 87, 368, 96, 24, 1);
        legatoButton = makeToggle ("legatoButton", 157, 368, 96, 24, 0);
        portamentoButton = makeToggle ("portamentoButton", 232, 368, 96, 24, 0);
        portamentoFingeredButton = makeToggle ("portamentoFingeredButton", 329, 368, 96, 24, 0);
        timeRateButton = makeToggle ("Time/Rate", 518, 368, 24, 10, 0);
        timeRateButton->setLookAndFeel (horizontalToggleSkin.get());
        for (auto* b : { polyButton.get(), monoButton.get(), legatoButton.get(), portamentoButton.get(),
                         portamentoFingeredButton.get(), timeRateButton.get() })
            b->setClickingTogglesState (true);

        const auto makeBlocker = [this] (std::unique_ptr<juce::DrawableRectangle>& blocker, const juce::String& name,
                                         juce::Rectangle<float> r)
        {
            // A drawable takes its bounds from its shape, so the shape stands where it shows.
            blocker = std::make_unique<juce::DrawableRectangle>();
            blocker->setName (name);
            // The first byte of the colour, 0x77, is its alpha, so this is a translucent grey and
            // the controls under it still show.
            blocker->setFill (juce::FillType (juce::Colour (0x77595959)));
            blocker->setStrokeThickness (0.0f);
            blocker->setRectangle (juce::Parallelogram<float> (r.translated ((float) layoutOffsetX, 0.0f)));
            addAndMakeVisible (*blocker);
        };
        // The first cover spans x 147 to 221, over the start of the Legato switch; the second
        // spans 317 to 711, over the Fingered and Time/Rate switches. They have to be added after
        // those switches to be drawn on top.
        makeBlocker (monoControlsBlocker, "monoControlsBlocker", { 147, 359, 74, 31 });
        makeBlocker (portamentoControlsBlocker, "portamentoControlsBlocker", { 317, 359, 394, 31 });

        portamentoOptionsButton = std::make_unique<juce::ImageButton> ("Portamento options button");
        const auto options = VirorovSkinImages::get ("virorov_options_button_png");
        portamentoOptionsButton->setImages (false, true, true, options, 1.0f, juce::Colours::lightgrey, options, 0.5f, {}, options, 1.0f, {});
        portamentoOptionsButton->addListener (this);
        // Added after the covers, so the button at x 455 is drawn above the second one and is not
        // greyed by it.
        addAndMakeVisible (*portamentoOptionsButton);
        place (*portamentoOptionsButton, 455, 367, 13, 14);
    }

    void VirorovMainEditor::buildWheelsAndKeyboard()
    {
        pitchBendSlider = std::make_unique<SliderWithValueDisplay> (juce::Slider::LinearVertical, juce::Slider::NoTextBox);
        pitchBendSlider->setName ("PitchBendSlider");
        // The 14 bit range of a MIDI pitch wheel. Interval 0 means no steps, and
        // sliderValueChanged() cuts the value to a whole number.
        pitchBendSlider->setRange (0.0, 16383.0, 0.0);
        modWheelSlider = std::make_unique<SliderWithValueDisplay> (juce::Slider::LinearVertical, juce::Slider::NoTextBox);
        modWheelSlider->setName ("ModWheelSlider");
        // The interval is 1/128 of the range.
        modWheelSlider->setRange (0.0, 1.0, 0.0078125);
        for (auto* wheel : { pitchBendSlider.get(), modWheelSlider.get() })
        {
            wheel->setLookAndFeel (wheelSkin.get());
            wheel->addListener (this);
            // The slider listener hears values; the mouse listener is needed for the right click
            // lists and for the release that ends a pitch bend.
            wheel->addMouseListener (this, false);
            addAndMakeVisible (*wheel);
        }
        place (*pitchBendSlider, 14, 386, 12, 42);
        place (*modWheelSlider, 40, 386, 12, 42);

        midiKeyboard = std::make_unique<PianoKeyboardComponent> (processor.getKeyboardState(), juce::MidiKeyboardComponent::horizontalKeyboard);
        midiKeyboard->setName ("MidiKeyboard");
        addAndMakeVisible (*midiKeyboard);
        // Notes 21 to 108 are the 88 keys of a piano, 52 of them white. At 17 pixels each those
        // need 884 pixels and the keyboard has 631, so about 37 white keys show at once, starting
        // from the lowest.
        midiKeyboard->setAvailableRange (21, 108);
        midiKeyboard->setLowestVisibleKey (21);
        midiKeyboard->setKeyWidth (17.0f);
        place (*midiKeyboard, 69, 391, 631, 49);
    }

    void VirorovMainEditor::buildMenuSliders()
    {
        const auto make = [this] (std::unique_ptr<SliderWithValueDisplay>& s, const juce::String& name, const juce::String& suffix)
        {
            // These sliders get no parent here, but they have their listener from the start, so
            // sliderValueChanged() hears them wherever they are shown. fillSliderForParam() uses
            // three of them and must run later.
            s = std::make_unique<SliderWithValueDisplay> (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
            s->setName (name);
            s->setTextValueSuffix (suffix);
            s->setLookAndFeel (portamentoSliderSkin.get());
            s->setColour (juce::Slider::trackColourId, juce::Colours::darkgrey);
            s->addListener (this);
        };
        make (portamentoRiseTimeSlider, "Portamento Rise Time Slider", "S");
        make (portamentoRiseCurveSlider, "Portamento Rise Curve Slider", {});
        make (portamentoFallTimeSlider, "Portamento Fall Time Slider", "S");
        make (portamentoFallCurveSlider, "Portamento Fall Curve Slider", {});
        make (crossfadeSlider, {}, {});
        make (fadeOutSlider, {}, {});
        make (transposeOctaveSlider, {}, {});
        // Whole octaves, three down to three up. sliderValueChanged() stores this value as it is,
        // while the other sliders made here go through a normalised setter.
        transposeOctaveSlider->setRange (-3.0, 3.0, 1.0);
    }

    void VirorovMainEditor::buildHiddenPitchControls()
    {
        const auto make = [this] (std::unique_ptr<juce::TextButton>& b, const juce::String& text, juce::Rectangle<int> r)
        {
            // These buttons, and the knob below, get bounds and a listener but no parent, so this
            // method does not put them on screen. Their changes still reach buttonClicked() and
            // sliderValueChanged().
            b = std::make_unique<juce::TextButton> (text);
            b->setClickingTogglesState (true);
            b->setBounds (r);
            b->addListener (this);
        };
        make (pitchModeButton, "Pitch", { 555, 50, 38, 28 });
        make (pitchEnvelopeOnButton, "On", { 587, 54, 25, 25 });
        make (pitchReleaseButton, "Release Enabled", { 540, 71, 50, 22 });

        pitchEnvelopeStartValue = std::make_unique<SliderWithValueDisplay> ("Pitch Envelope Start Value");
        styleKnob (*pitchEnvelopeStartValue);
        pitchEnvelopeStartValue->setTextValueSuffix ("Semitones (Relative)");
        pitchEnvelopeStartValue->setDoubleClickReturnValue (true, 0.0);
        pitchEnvelopeStartValue->setColour (juce::Slider::trackColourId, juce::Colours::white);
        pitchEnvelopeStartValue->setLookAndFeel (fxSmallKnobSkin.get());
        pitchEnvelopeStartValue->setBounds (607, 50, 34, 34);
        pitchEnvelopeStartValue->addListener (this);
    }

    //==============================================================================
    void VirorovMainEditor::fillSliderForParam()
    {
        // The position in this array is the sound parameter number: lfo1LowRateSlider is 0,
        // filterCutoffSlider 4 and pitchBendSlider 23. An entry put in the middle would shift the
        // numbers after it. The LFO, filter, wheel and menu slider builders must have run, because
        // the pointers are copied now and used below.
        juce::Slider* sliders[] = {
            lfo1LowRateSlider.get(), lfo1LowDepthSlider.get(), lfo1HighRateSlider.get(), lfo1HighDepthSlider.get(),
            filterCutoffSlider.get(), filterResonanceSlider.get(), filterEnvAmountSlider.get(),
            filterAttackTimeSlider.get(), filterAttackCurveSlider.get(), filterDecayTimeSlider.get(), filterDecayCurveSlider.get(),
            filterSustainLevelSlider.get(), filterReleaseTimeSlider.get(), filterReleaseCurveSlider.get(),
            filterSaturationSlider.get(), filterGainSlider.get(), filterMixSlider.get(),
            lfo2RateSlider.get(), lfo2DepthSlider.get(), voiceSpreadSlider.get(),
            crossfadeSlider.get(), fadeOutSlider.get(), transposeOctaveSlider.get(),
            pitchBendSlider.get()
        };
        for (int p = 0; p < (int) std::size (sliders); ++p)
            sliderForParam[p] = sliders[p];

        // Lets mouseDown() see right clicks on these sliders, where parameterForSlider() turns the
        // slider back into its number.
        for (auto& entry : sliderForParam)
            entry.second->addMouseListener (this, false);
    }

    void VirorovMainEditor::buildCaptions()
    {
        // Needs the controls built and sliderForParam filled. With an empty table the loop over
        // host parameters would find no sliders and leave out their captions without a sign.
        captions = std::make_unique<ControlCaptions> (*this, juce::Font (9.0f));
        fxKnobTips = std::make_unique<ControlCaptions> (*this);
        // The effect knobs have labels of their own on the panel, so this second set is not
        // painted.
        fxKnobTips->setPainted (false);
        using Place = ControlCaptions::Place;

        // The knobs of host parameters say what a host calls them. The captions below a knob
        // are as wide as the room beside it; the filter's long names go on one line where the
        // row has room for them, the filter envelope's on three.
        const std::map<juce::Component*, int> widths = {
            { filterResonanceSlider.get(), 62 }, { filterSaturationSlider.get(), 58 },
            { lfo1LowRateSlider.get(), 44 }, { lfo1LowDepthSlider.get(), 44 },
            { lfo1HighRateSlider.get(), 44 }, { lfo1HighDepthSlider.get(), 44 },
        };
        const juce::Component* threeLines[] = { filterAttackTimeSlider.get(), filterAttackCurveSlider.get(),
                                                filterDecayTimeSlider.get(), filterDecayCurveSlider.get(),
                                                filterSustainLevelSlider.get(), filterReleaseTimeSlider.get(),
                                                filterReleaseCurveSlider.get() };

        for (int h = 0; h < VirorovAudioProcessor::numHostParameters; ++h)
        {
            // Goes from the host's number to the sound parameter number and then to the slider, as
            // the two orders differ: the cutoff is 0 in createAttachments() and 4 in
            // sliderForParam.
            auto* slider = sliderForParameter (VirorovAudioProcessor::getSoundParamForAutomatableParam (h));

            if (slider == nullptr)
                continue;

            const auto caption = ControlCaptions::words (VirorovAudioProcessor::getHostParameterName (h));
            // Sliders not listed above pass 0. The 44 pixels given to the LFO 1 captions equal the
            // distance between its two columns, at x 379 and 423.
            const auto width = widths.count (slider) != 0 ? widths.at (slider) : 0;
            const auto lines = std::find (std::begin (threeLines), std::end (threeLines), slider) != std::end (threeLines) ? 3 : 0;

            if (slider == filterMixSlider.get())
                captions->add (*slider, caption, Place::right);
            else
                captions->add (*slider, caption, Place::below, width, lines);
        }

        const std::pair<juce::Component*, const char*> others[] = {
            { attackTimeSlider.get(), "Attack Time" }, { attackCurveSlider.get(), "Attack Curve" },
            { decayTimeSlider.get(), "Decay Time" }, { decayCurveSlider.get(), "Decay Curve" },
            { sustainLevelSlider.get(), "Sustain Level" }, { releaseTimeSlider.get(), "Release Time" },
            { releaseCurveSlider.get(), "Release Curve" },
        };

        for (const auto& [control, caption] : others)
            captions->add (*control, caption);

        captions->add (*filterModeSlider, "Filter Mode", Place::below, 46);
        captions->add (*pitchBendSlider, "Pitch", Place::below, 24, 1);
        captions->add (*modWheelSlider, "Mod", Place::below, 24, 1);

        // The waveform pickers' words stand before the waveform's name the panel paints.
        const auto lfoArea = [this] (int dx, int width) { return juce::Rectangle<int> (layoutOffsetX + dx, 211, width, 18); };
        // The LFO 1 caption ends at 374 + 44 = 418 and its picker starts at 446; for LFO 2 the
        // figures are 538 and 594. The painted name has the gap between them.
        captions->addInArea (*lfo1WaveformComboBox, "LFO 1 Waveform", lfoArea (374, 44), juce::Justification::centredRight);
        captions->addInArea (*lfo2WaveformComboBox, "LFO 2 Waveform", lfoArea (494, 44), juce::Justification::centredRight);
        captions->add (*fxBypassButton, "Effects", Place::left, 40);

        // The switches carry their words beside them.
        const std::pair<juce::Button*, const char*> switches[] = {
            { polyButton.get(), "Poly" }, { monoButton.get(), "Mono" }, { legatoButton.get(), "Legato" },
            { portamentoButton.get(), "Portamento" }, { portamentoFingeredButton.get(), "Fingered" },
            { timeRateButton.get(), "Time/Rate" }, { spreadNoteButton.get(), "Note" }, { spreadOctaveButton.get(), "Octave" },
        };

        for (const auto& [button, caption] : switches)
            captions->add (*button, caption, Place::right);

        // The words must follow the order of lfo2SyncButtons and be at least as many, since the
        // loop counts the buttons and indexes this array.
        const char* syncCaptions[] = { "Freq", "Note", "Dotted", "Triplet" };

        for (int i = 0; i < lfo2SyncButtons.size(); ++i)
            captions->add (*lfo2SyncButtons[i], syncCaptions[i], Place::right);
    }

    void VirorovMainEditor::createAttachments()
    {
        // The order is the host's parameter numbering, not that of sliderForParam. The index goes
        // into the attachment and comes back in sliderValueChanged(), where it picks the host
        // parameter and indexes two tables of twenty entries. A slider added here needs an entry
        // in both.
        juce::Slider* byHostIndex[] = {
            filterCutoffSlider.get(), filterEnvAmountSlider.get(), filterAttackTimeSlider.get(), filterDecayTimeSlider.get(),
            filterSustainLevelSlider.get(), filterReleaseTimeSlider.get(), lfo1LowRateSlider.get(), lfo1LowDepthSlider.get(),
            lfo1HighRateSlider.get(), lfo1HighDepthSlider.get(), lfo2RateSlider.get(), lfo2DepthSlider.get(),
            voiceSpreadSlider.get(), filterResonanceSlider.get(), filterSaturationSlider.get(), filterAttackCurveSlider.get(),
            filterDecayCurveSlider.get(), filterReleaseCurveSlider.get(), filterGainSlider.get(), filterMixSlider.get()
        };
        for (int h = 0; h < (int) std::size (byHostIndex); ++h)
            automatableAttachments.push_back (std::make_unique<AutomatableSliderAttachment> (*byHostIndex[h], h, processor));
    }

    int VirorovMainEditor::parameterForSlider (const juce::Component* slider) const
    {
        // Searches the table from slider to number. -1 means the control has none, and mouseDown()
        // then goes on to try the effect knobs.
        for (const auto& entry : sliderForParam)
            if (entry.second == slider)
                return entry.first;
        return -1;
    }

    juce::Slider* VirorovMainEditor::sliderForParameter (int parameter) const
    {
        // find() leaves the table as it is for an unknown number, where [] would add an empty
        // entry. A null result means no slider has that number, so callers must test for it.
        const auto found = sliderForParam.find (parameter);
        return found == sliderForParam.end() ? nullptr : found->second;
    }
}
