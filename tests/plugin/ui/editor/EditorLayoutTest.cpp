// The editor's frame and controls where a host shows them: the bars, the side panel, the
// top bar's boxes, every panel control as one table of bounds, the enlarged waveform and the
// side panel switched off. Screenshots go to the build folder for review.

#include "EditorFixture.h"
#include "support/plugin/CaptionChecks.h"

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace EditorLayoutTestFile
{

namespace
{
    using namespace editortest;

    // One expected control: its x is dx plus the layout offset, its y is taken as it stands. With
    // the offset at 208 the "Waveform Viewer" row (dx 14) means x = 222, and with the side panel
    // hidden (offset -3) it means x = 11. A row with sizeFixed false has its w and h ignored, so
    // those two numbers assert nothing.
    struct Bounds { const char* name; int dx, y, w, h; bool sizeFixed; };

    // x as the offset from the instrument panel (208 while the side panel shows).
    const Bounds panelControls[] = {
        { "Waveform Viewer", 14, 102, 225, 100, true },
        { "Filter Envelope Display", 14, 102, 225, 92, true },
        { "Amplitude Envelope Display", 14, 102, 225, 92, true },
        { "Pitch Envelope Display", 14, 102, 225, 92, true },
        { "Sample name", 26, 86, 150, 12, true },
        { "WaveformPrevSampleButton", 189, 90, 9, 8, true },
        { "WaveformNextSampleButton", 206, 90, 9, 8, true },
        { "Waveform options button", 223, 86, 13, 14, true },
        { "Close waveform viewer full screen mode button", 692, 62, 8, 8, true },
        { "AttackTimeSlider", 261, 88, 34, 34, true },
        { "AttackCurveSlider", 301, 88, 34, 34, true },
        { "DecayTimeSlider", 354, 88, 34, 34, true },
        { "DecayCurveSlider", 394, 88, 34, 34, true },
        { "SustainLevelSlider", 280, 146, 34, 34, true },
        { "ReleaseTimeSlider", 354, 146, 34, 34, true },
        { "ReleaseCurveSlider", 394, 146, 34, 34, true },
        { "FxContainerBypassButton", 682, 60, 23, 13, true },
        { "FxContainer", 449, 83, 104, 110, true },
        { "FX section knob1", 568, 84, 45, 45, true },
        { "FX section knob2", 568, 142, 45, 45, true },
        { "FX section knob3", 628, 89, 34, 34, true },
        { "FX section knob4", 672, 89, 34, 34, true },
        { "FX section knob5", 628, 150, 34, 34, true },
        { "FX section knob6", 672, 150, 34, 34, true },
        { "FX section label1", 568, 125, 45, 12, true },
        { "FX section label2", 568, 183, 45, 12, true },
        { "FX section label3", 624, 121, 45, 12, true },
        { "FX section label4", 668, 121, 45, 12, true },
        { "FX section label5", 624, 182, 45, 12, true },
        { "FX section label6", 668, 182, 45, 12, true },
        { "lfo1WaveformComboBox", 446, 211, 17, 17, true },
        { "lfo1LowRateSlider", 379, 232, 34, 34, true },
        { "lfo1LowDepthSlider", 423, 232, 34, 34, true },
        { "lfo1HighRateSlider", 379, 288, 34, 34, true },
        { "lfo1HighDepthSlider", 423, 288, 34, 34, true },
        { "lfo2WaveformComboBox", 594, 211, 17, 17, true },
        { "lfo2RateSlider", 478, 233, 45, 45, true },
        { "lfo2DepthSlider", 478, 291, 45, 45, true },
        { "Freq", 537, 240, 11, 11, true },
        { "Dott", 537, 295, 11, 11, true },
        { "Trip", 537, 323, 11, 11, true },
        { "VoiceSpreadSlider", 643, 234, 45, 45, true },
        { "Octave", 627, 328, 11, 11, true },
        { "FilterModeSlider", 24, 246, 26, 30, true },
        { "FilterCutoffSlider", 74, 233, 45, 45, true },
        { "FilterResonanceSlider", 128, 233, 45, 45, true },
        { "FilterSaturationSlider", 74, 291, 45, 45, true },
        { "FilterEnvAmountSlider", 128, 291, 45, 45, true },
        { "FilterGainSlider", 16, 291, 45, 45, true },
        { "FilterMixSlider", 22, 213, 16, 16, true },
        { "FilterAttackTimeSlider", 188, 212, 34, 34, true },
        { "FilterAttackCurveSlider", 228, 212, 34, 34, true },
        { "FilterDecayTimeSlider", 281, 212, 34, 34, true },
        { "FilterDecayCurveSlider", 321, 212, 34, 34, true },
        { "FilterSustainLevelSlider", 208, 277, 34, 34, true },
        { "FilterReleaseTimeSlider", 281, 277, 34, 34, true },
        { "FilterReleaseCurveSlider", 321, 277, 34, 34, true },
        // The toggles take their picture's size when painted: only their place is fixed.
        { "polyButton", 20, 368, 96, 24, false },
        { "monoButton", 87, 368, 96, 24, false },
        { "legatoButton", 157, 368, 96, 24, false },
        { "portamentoButton", 232, 368, 96, 24, false },
        { "portamentoFingeredButton", 329, 368, 96, 24, false },
        { "Time/Rate", 518, 368, 24, 10, true },
        { "monoControlsBlocker", 147, 359, 74, 31, true },
        { "portamentoControlsBlocker", 317, 359, 394, 31, true },
        { "Portamento options button", 455, 367, 13, 14, true },
        { "PitchBendSlider", 14, 386, 12, 42, true },
        { "ModWheelSlider", 40, 386, 12, 42, true },
        { "MidiKeyboard", 69, 391, 631, 49, true },
    };

    // Checks each row of the table against the live editor. The editor comes in as its own
    // argument because the fixture's members are protected and a free function can't reach them.
    // The function must return void, since the ASSERT below returns from it: a missing control
    // ends this walk through the table, but the calling test carries on after it.
    void expectPanelControlsAt (EditorTest& t, Editor& editor, int offset)
    {
        for (const auto& row : panelControls)
        {
            // Looked up directly instead of through the fixture's control(), which falls back to
            // the editor itself when a name is unknown; here a null has to be seen so that the row
            // is reported by name.
            auto* c = editor.findControl (row.name);
            ASSERT_NE (c, nullptr) << row.name;
            EXPECT_EQ (c->getPosition(), juce::Point<int> (offset + row.dx, row.y)) << row.name;
            // The position has been compared for every row by now; width and height follow only
            // where the table vouches for them.
            if (row.sizeFixed)
                EXPECT_EQ (c->getBounds().getWidth(), row.w) << row.name;
            if (row.sizeFixed)
                EXPECT_EQ (c->getBounds().getHeight(), row.h) << row.name;
        }
        juce::ignoreUnused (t);
    }

    // Pins the absolute geometry at the opening size. The other layout tests start from these
    // numbers, so a deliberate change of size or offset has to be carried through to them too.
    TEST_F (EditorTest, OpensAtItsSizeWithBarsSidePanelAndControlsInPlace)
    {
        EXPECT_EQ (editor->getName(), "VirorovMainEditor");
        EXPECT_EQ (editor->getBounds().getWidth(), 924);
        EXPECT_EQ (editor->getBounds().getHeight(), 496);
        EXPECT_EQ (editor->getTopBar().getBounds(), juce::Rectangle<int> (215, 2, 705, 51));
        EXPECT_EQ (editor->getBottomBar().getBounds(), juce::Rectangle<int> (215, 446, 705, 48));
        EXPECT_EQ (editor->getSidePanel().getBounds(), juce::Rectangle<int> (0, 2, 211, 496));
        EXPECT_EQ (editor->getSidePanel().getName(), "SidePanel");
        // The boxes are measured from the top bar's own left edge, not the editor's. Counted back
        // from the bar's width of 705, cloudBox starts at 705 - 46 = 659, presetBox 128 before it
        // at 531, and importBox 45 before that at 486.
        EXPECT_EQ (editor->getTopBar().soundBox, juce::Rectangle<float> (214, 7, 266, 37));
        EXPECT_EQ (editor->getTopBar().cloudBox.getX(), 659.0f);
        EXPECT_EQ (editor->getTopBar().presetBox.getX(), 531.0f);
        EXPECT_EQ (editor->getTopBar().importBox.getX(), 486.0f);
        EXPECT_EQ (control ("SoundPool").getBounds(), juce::Rectangle<int> (259, 13, 211, 24));
        EXPECT_EQ (control ("SaveButton").getBounds(), juce::Rectangle<int> (214, 17, 30, 28));
        EXPECT_EQ (control ("PresetPool").getBounds(), juce::Rectangle<int> (531, 17, 122, 17));

        expectPanelControlsAt (*this, *editor, 208);

        // The hidden pitch controls are never placed.
        for (auto* name : { "Pitch", "On", "Release Enabled", "Pitch Envelope Start Value" })
            EXPECT_EQ (control (name).getParentComponent(), nullptr) << name;

        // repaint() only marks the component as dirty and the painting comes later from the
        // message loop, so messages are pumped before the picture is taken. The check is that the
        // file exists; its pixels are not compared with anything.
        editor->repaint();
        kvtest::pumpFor (50);
        EXPECT_TRUE (kvtest::writeScreenshot (*editor, "VirorovMainEditor").existsAsFile());
    }

    // Resizes the bar alone, without the editor, to reach widths the editor doesn't give it here.
    // At 500 the expected boxes equal those at 705, so cloudBox starts at 659, beyond the bar's
    // own right edge.
    TEST_F (EditorTest, TopBarNarrowerThanBuiltIsLaidOutAsIfFullWidth)
    {
        auto& bar = editor->getTopBar();
        bar.setSize (500, 51);
        EXPECT_EQ (bar.cloudBox.getX(), 659.0f);
        EXPECT_EQ (bar.soundBox, juce::Rectangle<float> (214, 7, 266, 37));
        bar.setSize (1005, 51);
        // 300 more pixels: the sound box takes 80 % of the free room, centred in it.
        const auto free = (1005.0f - 46.0f - 128.0f - 45.0f) - 208.0f;
        // The cast drops the fraction: free is 786 - 208 = 578, 80 % of it is 462.4, and the box
        // is 462 wide. At a width of 705 the same share would be 222, while the box expected there
        // is 266 wide, so this rule alone doesn't describe the narrower bar.
        EXPECT_EQ (bar.soundBox.getWidth(), (float) (int) (free * 0.8f));
        // The room left over is halved on both sides: 208 + (578 - 462) / 2 = 266.
        EXPECT_FLOAT_EQ (bar.soundBox.getX(), 208.0f + (free - bar.soundBox.getWidth()) * 0.5f);
    }

    // Goes through the real button both ways, so it covers the click's wiring as well as the
    // layout. Each expected number is the opening one less the side panel's width of 211.
    TEST_F (EditorTest, HidingTheSidePanelNarrowsTheEditorAndMovesEverythingLeft)
    {
        auto& browse = button ("BrowseButton");
        browse.triggerClick();
        // triggerClick() delivers the click through the message loop, so nothing has changed when
        // it returns. The result of the wait is not looked at; if it ran out, the width check that
        // follows would fail.
        kvtest::pumpUntil ([&] { return ! editor->getSidePanel().isVisible(); });
        EXPECT_EQ (editor->getWidth(), 924 - 211);
        // The offset turns negative, -3, because the panel's origin at 208 lies 3 pixels inside
        // the 211 taken away. Code using the offset must not take it to be zero or more.
        EXPECT_EQ (editor->getLayoutOffsetX(), 208 - 211);
        EXPECT_EQ (editor->getTopBar().getX(), 215 - 211);
        EXPECT_EQ (editor->getBottomBar().getX(), 215 - 211);
        expectPanelControlsAt (*this, *editor, 208 - 211);
        EXPECT_TRUE (kvtest::writeScreenshot (*editor, "VirorovMainEditor-no-side-panel").existsAsFile());

        browse.triggerClick();
        kvtest::pumpUntil ([&] { return editor->getSidePanel().isVisible(); });
        EXPECT_EQ (editor->getWidth(), 924);
        EXPECT_EQ (editor->getSidePanel().getX(), 0);
        expectPanelControlsAt (*this, *editor, 208);
    }

    // Follows the enlarged mode in, through a repeated call, and out again. Positions are read
    // straight after each call with no pumping, so the setter has to lay the controls out before
    // it returns.
    TEST_F (EditorTest, EnlargedWaveformPlacementAndBack)
    {
        editor->setWaveformViewerFullScreenModeEnabled (true);
        EXPECT_EQ (control ("Waveform Viewer").getBounds(), juce::Rectangle<int> (216, 75, 705, 284));
        for (auto* name : { "Filter Envelope Display", "Amplitude Envelope Display", "Pitch Envelope Display" })
            EXPECT_EQ (control (name).getBounds(), juce::Rectangle<int> (216, 75, 705, 276)) << name;
        EXPECT_EQ (control ("Sample name").getBounds(), juce::Rectangle<int> (208 + 171, 55, 405, 19));
        EXPECT_EQ (control ("WaveformPrevSampleButton").getPosition(), juce::Point<int> (208 + 623, 62));
        EXPECT_EQ (control ("Waveform options button").getPosition(), juce::Point<int> (208 + 655, 59));
        EXPECT_TRUE (control ("Close waveform viewer full screen mode button").isVisible());
        EXPECT_FALSE (control ("FxContainerBypassButton").isVisible());

        // The displays lie above the viewer, the filter's on top.
        auto& children = editor->getChildren();
        // JUCE paints children in list order, so a higher index lies nearer the front.
        EXPECT_GT (children.indexOf (&control ("Filter Envelope Display")), children.indexOf (&control ("Waveform Viewer")));
        editor->repaint();
        kvtest::pumpFor (50);
        EXPECT_TRUE (kvtest::writeScreenshot (*editor, "VirorovMainEditor-enlarged-waveform").existsAsFile());

        // A second call with the same value changes nothing.
        control ("Waveform Viewer").setBounds (1, 1, 1, 1);
        // The 1, 1, 1, 1 bounds act as a marker: had this call laid the editor out again, they
        // would have been replaced by the enlarged 216, 75, 705, 284.
        editor->setWaveformViewerFullScreenModeEnabled (true);
        EXPECT_EQ (control ("Waveform Viewer").getBounds(), juce::Rectangle<int> (1, 1, 1, 1));

        editor->setWaveformViewerFullScreenModeEnabled (false);
        // Back at the table's place, 208 + 14 = 222, which also shows that leaving the mode does a
        // real layout and overwrites the marker bounds.
        EXPECT_EQ (control ("Waveform Viewer").getBounds(), juce::Rectangle<int> (222, 102, 225, 100));
        EXPECT_FALSE (control ("Close waveform viewer full screen mode button").isVisible());
        EXPECT_TRUE (control ("FxContainerBypassButton").isVisible());
    }

    // In JUCE a keyPressed() that returns false lets the key travel on to the parent component,
    // while true would end it at the picker. The selection is compared too, since a picker could
    // step to another entry and still return false.
    TEST_F (EditorTest, ArrowKeysInThePickersGoOnToTheEditor)
    {
        auto& pool = editor->getPresetPool();
        const auto before = pool.getSelectedId();
        EXPECT_FALSE (pool.keyPressed (juce::KeyPress (juce::KeyPress::leftKey)));
        EXPECT_FALSE (pool.keyPressed (juce::KeyPress (juce::KeyPress::rightKey)));
        EXPECT_EQ (pool.getSelectedId(), before);
    }
}

namespace
{
    using namespace editortest;

    // Uses no fixture, because EditorTest always loads an instrument first. The declaration order
    // matters: locals are destroyed in reverse, so the sandbox outlives the processor, and the
    // processor outlives its editor.
    TEST (VirorovMainEditorWithoutSound, OpensTicksAndClosesOverAFreshProcessor)
    {
        proc::Sandbox sandbox;
        proc::Processor processor { false };
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
        // A cast to a reference throws std::bad_cast on a wrong type, so the test can't go on with
        // a null editor.
        auto& sampler = dynamic_cast<Editor&> (*editor);
        editor->addToDesktop (0);
        editor->setVisible (true);
        for (int i = 0; i < 3; ++i)
        {
            sampler.timerCallback();
            kvtest::pumpFor (10);
        }
        EXPECT_EQ (editor->getWidth(), 924);
        EXPECT_FALSE (sampler.findControl ("FX section knob1")->isEnabled());
        sampler.toggleSidePanel();
        // Called directly instead of by a click, the toggle takes effect at once: 924 - 211 = 713.
        EXPECT_EQ (editor->getWidth(), 713);
        closeModalWindows();
        editor.reset();
    }
}

namespace
{
    using namespace editortest;

    // Gathers the controls by type from the editor instead of from a list of names, so a control
    // added later without a caption fails here with no change to the test.
    TEST_F (EditorTest, EveryControlOfThePanelHasACaptionAndATooltipWithItsValue)
    {
        auto& captions = editor->getCaptions();

        // The panel's own controls: the editor's children, the effect knobs aside (their
        // labels name the assigned effect parameter) and the wheels' keyboard.
        std::vector<juce::Component*> controls;
        // getChildren() gives direct children only; controls nested in the bars or the side panel
        // are not visited.
        for (auto* child : editor->getChildren())
        {
            const bool isControl = dynamic_cast<juce::Slider*> (child) != nullptr || dynamic_cast<juce::ToggleButton*> (child) != nullptr
                                || dynamic_cast<juce::ComboBox*> (child) != nullptr;
            bool isFxKnob = false;
            for (int i = 0; i < 6; ++i)
                isFxKnob = isFxKnob || child == &editor->getFxKnob (i);
            if (isControl && ! isFxKnob && child->isVisible())
                controls.push_back (child);
        }
        // Guards the loop below, which would pass without checking anything if the filter above
        // matched nothing.
        ASSERT_GE (controls.size(), 40u);

        for (auto* c : controls)
        {
            SCOPED_TRACE (c->getName().toStdString());
            const auto caption = captions.getCaption (*c);
            EXPECT_TRUE (caption.isNotEmpty());
            const auto area = captions.getCaptionArea (*c);
            EXPECT_TRUE (editor->getLocalBounds().contains (area));
        }

        // Host parameters carry the host's names; the tooltip tells the value.
        EXPECT_EQ (captions.getCaption (slider ("FilterCutoffSlider")), "Cutoff");
        EXPECT_EQ (captions.getCaption (slider ("FilterSustainLevelSlider")), "Filter Sustain Time");
        EXPECT_EQ (captions.getCaption (slider ("lfo1LowRateSlider")), "LFO 1 Low Rate");
        // The value is set silently, so no listener hears of it, and refreshTooltips() has to be
        // called by hand before the tooltip is read.
        slider ("FilterCutoffSlider").setValue (0.5, juce::dontSendNotification);
        captions.refreshTooltips();
        auto& cutoff = slider ("FilterCutoffSlider");
        // The expected text is built from the slider's own value and formatting, so it holds even
        // if the slider adjusts the 0.5 to its range.
        EXPECT_EQ (cutoff.getTooltip(), "Cutoff: " + cutoff.getTextFromValue (cutoff.getValue()));
        auto& poly = dynamic_cast<juce::ToggleButton&> (control ("polyButton"));
        // Either state is accepted because the test doesn't set the voice mode; what counts is the
        // form, caption then value.
        EXPECT_TRUE (poly.getTooltip() == "Poly: On" || poly.getTooltip() == "Poly: Off") << poly.getTooltip();

        // With an effect chosen in the list, each of its knobs shows the effect parameter's
        // name under it, inside the panel.
        preset()->getParams().setParamValue<int> (Preset::selectedFXSlot, 0);
        tick();
        int captioned = 0;
        for (int i = 0; i < 6; ++i)
        {
            // A disabled knob is passed over without a check, which is why the count after the
            // loop is needed: with all six disabled the loop would prove nothing.
            if (! editor->getFxKnob (i).isEnabled())
                continue;
            auto& label = editor->getFxLabel (i);
            SCOPED_TRACE (i);
            EXPECT_TRUE (label.getText().isNotEmpty());
            EXPECT_TRUE (label.isVisible());
            EXPECT_TRUE (editor->getLocalBounds().contains (label.getBounds()));
            ++captioned;
        }
        EXPECT_GE (captioned, 3);

        editor->repaint();
        kvtest::pumpFor (50);
        EXPECT_TRUE (kvtest::writeScreenshot (*editor, "VirorovMainEditor-captions").existsAsFile());
    }
}

namespace
{
    using namespace editortest;

    // At the size a host opens it, with the side panel and without: every caption is read
    // whole, apart from the others and from the other controls.
    TEST_F (EditorTest, CaptionsFitAndStandApartAtTheDefaultSize)
    {
        editor->repaint();
        kvtest::pumpFor (50);     // the toggles take their pictures' sizes when painted
        EXPECT_EQ (editor->getWidth(), 924);
        // The helper returns a number that must reach 45, so captions that went missing altogether
        // would fail the test as well as unreadable ones.
        EXPECT_GE (captiontest::expectReadableCaptions (*editor), 45u);

        editor->toggleSidePanel();
        editor->repaint();
        kvtest::pumpFor (50);
        EXPECT_GE (captiontest::expectReadableCaptions (*editor), 45u);
        editor->toggleSidePanel();
    }

    // Tests the captions on a bare panel with two sliders, so the numbers follow from the bounds
    // set here. The captions object is declared last and thus destroyed first, while the panel and
    // sliders it was given still exist.
    TEST (ControlCaptions, AreLaidOutWordByWordAndTellWhenTheyDoNotFit)
    {
        juce::Component panel;
        panel.setSize (300, 200);
        juce::Slider a, b;
        panel.addAndMakeVisible (a);
        panel.addAndMakeVisible (b);
        a.setBounds (10, 10, 34, 34);
        b.setBounds (100, 10, 34, 34);
        ControlCaptions captions (panel, juce::Font (9.0f));
        const auto& font = captions.getFont();

        // Two words that do not go on one line of the knob's width take two lines.
        captions.add (a, "Attack Time");
        // A precondition on the font: if the whole text were narrower than this, it might go on
        // one line and the two-line expectations below would mean nothing.
        ASSERT_GT (font.getStringWidthFloat ("Attack Time"), 40.0f);
        auto layout = captions.getLayout (a);
        EXPECT_TRUE (layout.fits);
        EXPECT_EQ (layout.lines.joinIntoString ("|"), "Attack|Time");
        EXPECT_FLOAT_EQ (layout.text.getHeight(), 2.0f * font.getHeight());
        // The text is as wide as its widest line, "Attack".
        EXPECT_FLOAT_EQ (layout.text.getWidth(), font.getStringWidthFloat ("Attack"));
        EXPECT_FLOAT_EQ (layout.text.getCentreX(), 27.0f);
        // The knob spans x 10 to 44 and ends at y = 44, so the text is centred on 27 and starts
        // one pixel below, at 45.
        EXPECT_FLOAT_EQ (layout.text.getY(), 45.0f);

        // One line at most, or a word wider than the area: it does not fit.
        captions.add (a, "Attack Time", ControlCaptions::Place::below, 0, 1);
        // Adding a caption for the same slider again replaces the earlier one: the text that just
        // fitted on two lines is now refused.
        EXPECT_FALSE (captions.getLayout (a).fits);
        captions.add (b, "Supercalifragilistic");
        EXPECT_FALSE (captions.getLayout (b).fits);

        // Beside the control it is centred on the control's middle, and moves with it.
        captions.add (b, "Note", ControlCaptions::Place::right);
        layout = captions.getLayout (b);
        EXPECT_TRUE (layout.fits);
        // The slider's right edge is 100 + 34 = 134 and the text starts 3 pixels further on. After
        // the move to 120 the same sum gives 154 + 3 = 157, with no call to tell the captions
        // about it.
        EXPECT_FLOAT_EQ (layout.text.getX(), 137.0f);
        b.setTopLeftPosition (120, 10);
        EXPECT_FLOAT_EQ (captions.getLayout (b).text.getX(), 157.0f);

        // The tooltip tells the value as the panel gives it.
        captions.setValueText (b, [] { return juce::String ("5 kHz"); });
        // The tooltip is already up to date here without refreshTooltips(), so setting the value
        // text must renew it by itself.
        EXPECT_EQ (b.getTooltip(), "Note: 5 kHz");

        EXPECT_EQ (ControlCaptions::within (panel), std::vector<ControlCaptions*> { &captions });
    }
}

} // namespace EditorLayoutTestFile
