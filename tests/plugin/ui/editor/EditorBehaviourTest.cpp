// The editor following the model (one timer tick refreshes it) and the model following the
// editor's commands: marker drags, the filter mode, the pickers' arrows, keys, modulation.

#include "EditorFixture.h"

#include "plugin/presets/PresetFile.h"
#include "support/CountingAllocator.h"

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace EditorBehaviourTestFile
{

namespace
{
    using namespace editortest;
    using uint = unsigned int;

    // Drives an open editor from both sides and checks that the other side follows. Some tests
    // write parameters into the processor's presets, call tick() and read the controls; others
    // move a slider, press a key or call an editor handler and read the parameters back. The
    // EditorTest fixture supplies the processor, the active preset through preset(), and the
    // controls looked up by component name. After a model change the tick has to come before the
    // controls are read, since the tick carries the change to them. The menu tests build an item
    // list, search it by text and hand result ids to the editor's handlers.
    TEST_F (EditorTest, AnotherPresetRefreshesEveryControlWithinOneTick)
    {
        // These values go into the preset at index 1 before it is made active, so the switch and
        // the single tick after it have to bring all of them to the controls.
        auto& second = processor().getSound()->getPreset (1)->getParams();
        second.setParamValue<int> (Preset::filterMode, 2);
        second.setParamValue<int> (Preset::lfoWaveForm, 3);
        second.setParamValue<int> (Preset::lfo2Waveform, 3);
        second.setParamValue<bool> (Preset::polyphony, false);
        second.setParamWithNormalizedValue<float> (Preset::filterCutoff, 0.25f);
        second.setParamValue<int> (Preset::spreadMode, 0);

        // Mode 0 first: the filter knobs are drawn inactive.
        preset()->getParams().setParamValue<int> (Preset::filterMode, 0);
        // Refreshes the controls directly, without a tick, so that the filter knobs start out
        // inactive and the later checks see a real change.
        editor->updateSoundControls();
        EXPECT_TRUE (editor->isFilterOff());

        ASSERT_TRUE (processor().setActivePreset (1));
        tick();

        // Picker ids are the preset index plus one, because a JUCE ComboBox uses id 0 for "nothing
        // selected": index 1 shows as id 2.
        EXPECT_EQ (editor->getPresetPool().getSelectedId(), 2);
        // Slider position 0 stands for filter mode 2, not for mode 0, so this reading goes
        // together with a filter that is on.
        EXPECT_EQ (slider ("FilterModeSlider").getValue(), 0.0);
        EXPECT_FALSE (editor->isFilterOff());
        EXPECT_FALSE (editor->getFilterKnobSkin().hideValueArc);
        EXPECT_NEAR (slider ("FilterCutoffSlider").getValue(), 0.25, 1.0e-5);
        // Polyphony off has to reach four controls at once: the mono and poly buttons swap, legato
        // becomes available, and the blocker over the mono controls goes away.
        EXPECT_TRUE (button ("monoButton").getToggleState());
        EXPECT_FALSE (button ("polyButton").getToggleState());
        EXPECT_TRUE (button ("legatoButton").isEnabled());
        EXPECT_FALSE (control ("monoControlsBlocker").isVisible());
        // Both LFOs hold waveform 3, but each has its own caption text for it.
        EXPECT_EQ (editor->getLfoCaption (1), "SQR.");
        EXPECT_EQ (editor->getLfoCaption (2), "SQUARE");
        EXPECT_EQ (control ("Sample name").isVisible(), true);
        EXPECT_EQ (dynamic_cast<juce::Label&> (control ("Sample name")).getText(), "Region 0(0)");
        EXPECT_TRUE (editor->getKeyboard().marksFor (69).isRegionRoot);
    }

    TEST_F (EditorTest, EffectKnobsFollowTheSelectedSlot)
    {
        // All six knobs start disabled, so an enabled knob in the loop below is the result of
        // selecting a slot.
        for (int i = 0; i < 6; ++i)
            EXPECT_FALSE (editor->getFxKnob (i).isEnabled());

        // The default chain holds two effects in its first slots.
        juce::StringArray names;
        for (int slot = 0; slot < 2; ++slot)
        {
            // The selected slot is itself a preset parameter; the editor learns of the new choice
            // at the tick.
            preset()->getParams().setParamValue<int> (Preset::selectedFXSlot, slot);
            tick();
            auto* effect = editor->getFxAudioProcessor (slot);
            // Stops the test on a missing effect, since its name is read through this pointer
            // further down.
            ASSERT_NE (effect, nullptr) << slot;
            EXPECT_TRUE (editor->getFxKnob (0).isEnabled());
            EXPECT_TRUE (editor->getFxContainer().isRowSelected (slot));
            EXPECT_FALSE (editor->getFxLabel (0).getText().isEmpty());
            // The knob's tooltip names the effect's parameter and tells its value.
            const auto tip = editor->getFxKnob (0).getTooltip();
            EXPECT_TRUE (tip.startsWith (editor->getFxLabel (0).getText() + ": ")) << tip;
            // The 2 is the length of ": ", so a value text has to follow the separator. A label of
            // 3 characters, for example, needs a tooltip of at least 6.
            EXPECT_GT (tip.length(), editor->getFxLabel (0).getText().length() + 2) << tip;
            // Label and effect name are joined so that the two entries differ when either part
            // does; equal entries would mean the knobs stayed on the first slot's effect.
            names.add (editor->getFxLabel (0).getText() + "|" + effect->getName());
        }
        EXPECT_NE (names[0], names[1]);

        // A knob moved by the user writes its effect parameter; the next tick shows that value.
        auto* effect = editor->getFxAudioProcessor (1);
        // Slot 1 is still selected from the loop's last pass, so knob 0 belongs to parameter 0 of
        // the effect fetched above.
        auto& knob = editor->getFxKnob (0);
        // Synchronous notification runs the slider's listeners inside setValue, so the effect
        // parameter is written before the tick reads it back.
        knob.setValue (0.75, juce::sendNotificationSync);
        tick();
        JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
        EXPECT_NEAR (knob.getValue(), effect->getParameter (0), 1.0e-4);
        JUCE_END_IGNORE_WARNINGS_GCC_LIKE

        preset()->getParams().setParamValue<int> (Preset::selectedFXSlot, 4);
        // Slot 4 lies past the two filled slots, so this tick has to clear what slot 1 left
        // behind: the knob's enabled state, its label and its tooltip.
        tick();
        EXPECT_FALSE (editor->getFxKnob (0).isEnabled());
        EXPECT_TRUE (editor->getFxLabel (0).getText().isEmpty());
        EXPECT_TRUE (editor->getFxKnob (0).getTooltip().isEmpty());
    }

    // The marker handlers take a fraction of the sample's length and a region index. The fraction
    // becomes a frame number by rounding n times the fraction, and the last valid frame is n - 1.
    TEST_F (EditorTest, MarkerDragsWriteRegionsAndStopAtTheLastSample)
    {
        const auto n = (uint) preset()->getRegion (0)->getSample()->getNumFrames();
        processor().suspendProcessing (true);
        // The second region uses the first one's sample, so one frame count n serves for the
        // expected values of both.
        preset()->addRegion (sampler::regionFor (preset()->getRegion (0)->getSample(), 72));
        processor().suspendProcessing (false);
        auto& pp = preset()->getParams();

        // Batch edit: every region gets the same fraction.
        pp.setParamValue<bool> (Preset::batchEdit, true);
        // Index 0 is passed, yet region 1 must change too. With 44100 frames, for example, both
        // starts become 11025.
        editor->waveformStartOffsetChanged (0.25f, 0);
        for (auto* r : preset()->getRegions())
            EXPECT_EQ (r->getParams().getParamValue<uint> (Region::start), (uint) juce::roundToInt ((float) n * 0.25f));

        // Past the end: the last sample.
        editor->waveformEndOffsetChanged (1.5f, 0);
        // An end of 1.5 would be frame 1500 of a 1000-frame sample; it is held at 999 instead.
        for (auto* r : preset()->getRegions())
            EXPECT_EQ (r->getParams().getParamValue<uint> (Region::end), n - 1);

        // One region only without batch edit.
        pp.setParamValue<bool> (Preset::batchEdit, false);
        // Region 0 must keep the 0.25 start from the batch step, which shows that the index now
        // picks the one region to write.
        editor->waveformStartOffsetChanged (0.1f, 1);
        EXPECT_EQ (preset()->getRegion (1)->getParams().getParamValue<uint> (Region::start), (uint) juce::roundToInt ((float) n * 0.1f));
        EXPECT_EQ (preset()->getRegion (0)->getParams().getParamValue<uint> (Region::start), (uint) juce::roundToInt ((float) n * 0.25f));

        // Loop markers snap only while the region searches zero crossings; start never does.
        auto& r0 = preset()->getRegion (0)->getParams();
        // A 100-frame sine crosses zero every 50 frames. With 44100 frames, for example, this
        // fraction gives 22055.7, rounded to 22056, six frames past the crossing at 22050.
        const auto odd = 0.50013f;      // lands between zero crossings of the 100-frame sine
        const auto exact = (uint) juce::roundToInt ((float) n * odd);
        r0.setParamValue<bool> (Region::searchZeroCrossings, false);
        editor->waveformStartLoopChanged (odd, 0);
        EXPECT_EQ (r0.getParamValue<uint> (Region::loopStart), exact);
        r0.setParamValue<bool> (Region::searchZeroCrossings, true);
        // The same call with only the flag changed: a result other than the exact frame can come
        // only from snapping. The check leaves open which crossing is chosen.
        editor->waveformStartLoopChanged (odd, 0);
        EXPECT_NE (r0.getParamValue<uint> (Region::loopStart), exact);
        // The zero-crossing flag is still on here, so the exact frame shows that the start marker
        // ignores it.
        editor->waveformStartOffsetChanged (odd, 0);
        EXPECT_EQ (r0.getParamValue<uint> (Region::start), exact);
    }

    // Moves the slider through its three positions and reads the mode back without a tick, because
    // the synchronous notification both writes the parameter and updates the look of the filter
    // knobs.
    TEST_F (EditorTest, FilterModePositionsMapToModes)
    {
        auto& mode = slider ("FilterModeSlider");
        // The mode is (position + 2) modulo 3: position 0 gives 2, position 1 gives 0 (filter
        // off), position 2 gives 1.
        const std::pair<double, int> table[] = { { 0.0, 2 }, { 1.0, 0 }, { 2.0, 1 } };
        for (auto [position, expected] : table)
        {
            mode.setValue (position, juce::sendNotificationSync);
            EXPECT_EQ (preset()->getParams().getParamValue<int> (Preset::filterMode), expected) << position;
            EXPECT_EQ (editor->isFilterOff(), expected == 0) << position;
            EXPECT_EQ (editor->getFilterKnobSkin().hideValueArc, expected == 0) << position;
        }
    }

    TEST_F (EditorTest, PreviousAndNextInstrumentStopAtTheEnds)
    {
        // The new instrument sorts ahead of the loaded one and pushes it to the last place, where
        // "next" has nowhere to go.
        const auto other = proc::writeInstrument (loaded->sandbox.instruments.getChildFile ("Another/Another.sound"), { "Only" });
        editor->audioProcessorChanged (&processor());
        tick();
        ASSERT_EQ (editor->getSoundPool().getNumItems(), 2);
        EXPECT_EQ (editor->getSoundPool().getSelectedId(), 2);     // "Sine" after "Another"

        // Waits for the load to finish, leaves 20 ms for its completion to be delivered, then
        // ticks so that the picker shows the result. An earlier tick could still show the old
        // instrument.
        const auto settle = [&] { kvtest::pumpUntil ([&] { return ! editor->getIoTask().isBusy(); }); kvtest::pumpFor (20); tick(); };

        // triggerClick only posts the click. The pump after it lets the click arrive; without
        // that, settle() could find the task idle before any load had begun.
        button ("Next Preset Button").triggerClick();
        kvtest::pumpFor (20);
        settle();
        EXPECT_EQ (processor().getSoundFile(), loaded->file);
        EXPECT_EQ (editor->getSoundPool().getSelectedId(), 2);

        button ("Previous Preset Button").triggerClick();
        kvtest::pumpFor (20);
        settle();
        EXPECT_EQ (processor().getSoundFile(), other);
        EXPECT_EQ (editor->getSoundPool().getSelectedId(), 1);

        // The selection is already at id 1, so this click must leave it there, and processing must
        // not stay suspended.
        button ("Previous Preset Button").triggerClick();
        kvtest::pumpFor (20);
        settle();
        EXPECT_EQ (editor->getSoundPool().getSelectedId(), 1);
        EXPECT_FALSE (processor().isSuspended());
    }

    TEST_F (EditorTest, FavouriteAndRatingKeysGoThroughTheButtonsPaths)
    {
        auto record = std::make_shared<PresetFile> (loaded->file, juce::Array<const juce::PluginDescription*>(), false);
        record->setID (12);
        // Loading through the record ties the processor's sound to this very object, so the effect
        // of the keys can be read from it.
        ASSERT_TRUE (processor().loadSound (record));
        editor->audioProcessorChanged (&processor());
        tick();

        EXPECT_FALSE (record->isFaved());
        EXPECT_TRUE (editor->keyPressed (juce::KeyPress ('f'), editor.get()));
        EXPECT_TRUE (record->isFaved());
        EXPECT_TRUE (button ("Favourite button").getToggleState());

        // The digit sets the rating but is reported as not consumed, unlike 'f', so JUCE goes on
        // offering the key to other handlers.
        EXPECT_FALSE (editor->keyPressed (juce::KeyPress ('3'), editor.get()));
        EXPECT_EQ ((int) record->getRating(), 3);
        EXPECT_EQ (editor->getRatingComponent().getRating(), 3);
        // The digits '0' and '6' are ignored, and the rating stays at the 3 set before.
        for (auto key : { '0', '6' })
        {
            editor->keyPressed (juce::KeyPress (key), editor.get());
            EXPECT_EQ ((int) record->getRating(), 3) << key;
        }
    }

    TEST_F (EditorTest, OneModulationSourcePerParameterAndLearnOnlyForHostParameters)
    {
        // An output of the list builder: it receives the parameter's host index, which is 0 for
        // the filter cutoff.
        int host = -1;
        auto items = itemsOf (editor->buildModTargetMappingList (Preset::filterCutoff, host));
        EXPECT_EQ (host, 0);
        ASSERT_NE (findItem (items, "MIDI Learn"), nullptr);

        editor->handleModTargetMappingResult (Preset::filterCutoff, 1, host);      // mod wheel
        EXPECT_TRUE (preset()->isParameterRouted (Preset::filterCutoff, Preset::ModWheel));
        EXPECT_TRUE (editor->isRouted (&slider ("FilterCutoffSlider")));

        // Routing to LFO 2 from the source menu takes it from the mod wheel.
        editor->handleModSourceMappingResult (Preset::LFO2, Preset::filterCutoff + 1, -1, false, false);
        // The source menu's result was the parameter number plus one, as JUCE menus return 0 when
        // dismissed. The list is rebuilt because the earlier items hold the old ticks.
        items = itemsOf (editor->buildModTargetMappingList (Preset::filterCutoff, host));
        // Ids 1 to 4 are the modulation sources; a count of two would mean the mod wheel kept its
        // route.
        int ticked = 0;
        for (const auto& item : items)
            if (item.id >= 1 && item.id <= 4 && item.ticked)
                ++ticked;
        EXPECT_EQ (ticked, 1);
        EXPECT_TRUE (findItem (items, "LFO 2")->ticked);

        // Host parameters 0..19 only can be learnt.
        for (int p = 0; p < Preset::numRoutableParams; ++p)
        {
            // The edge is between 19, which still offers the entry, and 20, which does not.
            items = itemsOf (editor->buildModTargetMappingList (p, host));
            EXPECT_EQ (findItem (items, "MIDI Learn") != nullptr, p < 20) << p;
        }

        // The LFO 1 options show for the rate knobs only.
        items = itemsOf (editor->buildModSourceMappingList (Preset::LFO1, slider ("lfo1LowDepthSlider"), host));
        EXPECT_EQ (findItem (items, "LFO 1 Options"), nullptr);
        EXPECT_EQ (findItem (items, "Route LFO 1 to...") != nullptr, true);
        // The same source gives a different menu depending on the slider it was opened from.
        items = itemsOf (editor->buildModSourceMappingList (Preset::LFO1, slider ("lfo1LowRateSlider"), host));
        EXPECT_NE (findItem (items, "Sync Rate to LFO 2's Rate"), nullptr);

        // The pitch-bend wheel stands for parameter 23; the crossfade slider is found as 20.
        EXPECT_EQ (editor->parameterForSlider (&slider ("PitchBendSlider")), 23);
        EXPECT_EQ (editor->parameterForSlider (&editor->getCrossfadeSlider()), 20);
        EXPECT_EQ (editor->parameterForSlider (&editor->getFadeOutSlider()), 21);
    }

    TEST_F (EditorTest, LfoLinksExcludeEachOther)
    {
        auto& pp = preset()->getParams();
        pp.setParamValue<int> (Preset::lfo2SyncType, 2);
        // Result 5112 links the rate modes and copies LFO 2's sync type, 2, to LFO 1 at once, with
        // no tick between.
        editor->handleModSourceMappingResult (Preset::LFO1, 5112, -1, false, false);
        EXPECT_TRUE (pp.getParamValue<bool> (Preset::syncLfo1RateModeToLfo2RateMode));
        EXPECT_EQ (pp.getParamValue<int> (Preset::lfo1SyncType), 2);

        // Result 5111 links the frequencies and drops the rate mode link: LFO 1's sync type goes
        // from 2 back to 0, and its rate knob is disabled.
        editor->handleModSourceMappingResult (Preset::LFO1, 5111, -1, false, true);
        EXPECT_TRUE (pp.getParamValue<bool> (Preset::syncLfo1FrequencyToLfo2Frequency));
        EXPECT_FALSE (pp.getParamValue<bool> (Preset::syncLfo1RateModeToLfo2RateMode));
        EXPECT_EQ (pp.getParamValue<int> (Preset::lfo1SyncType), 0);
        EXPECT_FALSE (slider ("lfo1LowRateSlider").isEnabled());
    }

    TEST_F (EditorTest, ProcessBlockAllocatesNothingWithTheEditorOpen)
    {
        // A routed and raised mod wheel and a moved pitch bend keep modulation at work during the
        // render that is measured.
        preset()->setParameterRouted (Preset::filterCutoff, Preset::ModWheel, true);
        slider ("ModWheelSlider").setValue (0.5, juce::sendNotificationSync);
        slider ("PitchBendSlider").setValue (12000.0, juce::sendNotificationSync);
        for (int i = 0; i < 5; ++i)
            tick();

        juce::MidiBuffer events;
        sampler::noteOn (events, 0, 60);
        // The second note starts while the first is held, and the first ends at 3000, so starting,
        // overlapping and releasing all fall inside the 8192 counted frames.
        sampler::noteOn (events, 700, 64);
        sampler::noteOff (events, 3000, 60);
        // Built before the counter exists, so memory taken while setting up the render is not
        // counted.
        proc::HostRender render (processor(), 8192, events);
        size_t allocations = 0;
        {
            // The counter has a scope of its own and its result is copied out, which keeps the
            // test macros below outside the measured stretch.
            kvtest::AllocationCounter counter;
            render.run();
            allocations = counter.count();
        }
        EXPECT_EQ (allocations, 0u);
        // A silent render could pass the allocation check without playing a note, so some output
        // is required.
        EXPECT_GT (render.out.getMagnitude (0, 0, 8192), 0.0f);
        tick();
    }
}

} // namespace EditorBehaviourTestFile
