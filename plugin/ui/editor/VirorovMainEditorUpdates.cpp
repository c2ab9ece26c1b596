// The sampler editor's view updates: model values copied into the controls without change
// notifications, and the 40 ms timer that follows what the audio side and other views change.

#include "plugin/ui/editor/VirorovMainEditor.h"

#include "platform/KVFolderWalk.h"
#include "plugin/host/FXTree.h"
#include "plugin/presets/PresetFile.h"
#include "plugin/ui/editor/EffectParameterAccess.h"
#include "plugin/virorov/import/KeyMapper.h"
#include "plugin/virorov/model/Sample.h"
#include "plugin/virorov/model/Sound.h"
#include "plugin/virorov/processor/VirorovAudioProcessor.h"

#include <cmath>

namespace KVVirorov
{
    namespace
    {
        using Region = Preset::Region;
        // Shorthand passed to nearly all setters below: filling a control from the model must not
        // fire its listeners, which would take the copied value for a user edit.
        const auto dont = juce::dontSendNotification;

        /** A float parameter's normalised-to-value function; linear over its range when it
            has none of its own. */
        SliderWithValueDisplay::Conversion conversionOf (const TypedParamArray& params, int index)
        {
            auto own = params.getFromNormFunc<float> (index);
            if (own != nullptr)
                return own;
            // The lambda copies the range, so the conversion stays valid without the parameter
            // array. With a range of 2 to 10, an x of 0.25 gives 2 + 0.25 * 8 = 4.
            const auto range = params.getTypedParam<float> (index).getRange();
            return [range] (float x) { return range.getStart() + x * range.getLength(); };
        }

        float percent (float x)         { return TypedParam<float>::normToPercent (x); }
        // Maps 0..1 to -100..100 with the middle as zero: 0.5 gives 0 and 0.75 gives 50.
        float bipolarPercent (float x)  { return 200.0f * x - 100.0f; }

        // Wraps a conversion that yields a linear gain, so that the slider shows decibels. The
        // inner function is captured by value and lives as long as the wrapper.
        SliderWithValueDisplay::Conversion decibelsOver (SliderWithValueDisplay::Conversion own)
        {
            return [own] (float x)
            {
                const auto v = own (x);
                // A gain of 1 gives 0 dB and 0.1 gives -20 dB. Zero and negative gains have no
                // logarithm, so they take the floor of -100 dB, which also bounds very small
                // positive gains.
                return v > 0.0f ? juce::jmax (-100.0f, 20.0f * std::log10 (v)) : -100.0f;
            };
        }

        // Lets callers keep mixed sliders in one table of plain juce::Slider pointers. A slider of
        // another type, or a null pointer, fails the cast and is passed over.
        void setConversion (juce::Slider* slider, SliderWithValueDisplay::Conversion conversion)
        {
            if (auto* s = dynamic_cast<SliderWithValueDisplay*> (slider))
                s->setFromNormalizedFunc (std::move (conversion));
        }

        std::vector<int> toVector (const juce::Array<int>& a)  { return { a.begin(), a.end() }; }
    }

    //==============================================================================
    void VirorovMainEditor::updateAllContent()
    {
        // Has to come before updateSoundpool(), which builds the picker's items from the
        // knownSoundFiles list filled here.
        updateKnownFiles();
        updateSoundpool();
        updatePresetPool();
        updateSoundControls();
        // Finishes by calling updateSoundControls() itself, so the envelope and mode controls also
        // follow the region when this is called alone from the timer.
        updateWaveformControls();
        updateMidiKeyboard();
        updateAutomatableControls();
        updateFxControls();
        modWheelSlider->setValue (processor.getCurrentModWheelValue(), dont);
        updateSoundProperties();
        updateFilterEnvelopeDisplay();
        updateRegionSliderConversionFunctions();
        updatePresetSliderConversionFunctions();
        topBar.repaint();
        repaint();
    }

    void VirorovMainEditor::timerCallback()
    {
        // Taken before the busy check below, so a message can appear while a file job is still
        // running. An empty title means there is nothing to show.
        const auto notice = processor.takeNotice();

        if (notice.title.isNotEmpty())
            showAlert (juce::MessageBoxIconType::WarningIcon, notice.title, notice.message);

        // These four run on each tick, ahead of the busy check, so the knobs, wheel and playhead
        // keep moving during a file job.
        updateAutomatableControls();
        updateFxControls();
        updatePitchWheel();
        updateSamplePlaybackPlayhead();

        // While a file job runs on its thread the sound may be being written (saving renames
        // its samples): every refresh that reads it waits until the job has handed back, the
        // full one and the displayed region's alike.
        if (ioTask.isBusy())
            return;

        // The flag is read only once the job is done and is left set until then, so a full update
        // requested during a job is postponed, not lost.
        if (needsFullUpdate.load())
        {
            updateAllContent();
            needsFullUpdate.store (false);
            // The full update has already covered the region and preset refreshes below. The
            // remembered region and preset are not touched here, so the next tick can still run
            // those narrower refreshes once.
            return;
        }

        const auto preset = processor.getActivePreset();
        if (preset == nullptr)
            return;

        // Catches a change of displayed region made elsewhere, including a change to no region at
        // all, in which case updateWaveformControls() empties the viewer and hides the sample's
        // controls. The conversions are renewed too, because they are built from the region's own
        // parameters.
        if (preset->getDisplayedRegion() != lastDisplayedRegion.get())
        {
            updateWaveformControls();
            updateRegionSliderConversionFunctions();
            lastDisplayedRegion = preset->getDisplayedRegion();
        }

        // The last preset is held weakly, so remembering it does not keep it alive. If it has been
        // deleted, lock() gives null, which differs from the current preset and triggers the
        // refresh.
        if (lastActivePreset.lock() != preset)
        {
            updatePresetSliderConversionFunctions();
            lastActivePreset = preset;
        }
    }

    //==============================================================================
    void VirorovMainEditor::updateKnownFiles()
    {
        // The local and shared paths may be unset, missing or the same folder. Only existing
        // folders are kept, and each one once, so that no folder is walked twice.
        juce::Array<juce::File> folders;
        for (const auto& folder : { processor.getLocalInstrumentsPath(), processor.getSharedInstrumentsPath() })
            if (folder != juce::File() && folder.exists())
                folders.addIfNotAlreadyThere (folder);

        knownSoundFiles.clear();
        for (const auto& folder : folders)
            for (const auto& file : KVFolderWalk::allBelow (folder, juce::File::findFiles, juce::String ("*") + Sound::fileExtension))
                knownSoundFiles.push_back (file);

        // Directory order differs between machines: the picker lists the files by path.
        std::sort (knownSoundFiles.begin(), knownSoundFiles.end());

        // The current file may lie outside both folders, or be an empty File for a sound not yet
        // saved. It is added after the sort, so it then stands last in the picker, and
        // updateSoundpool() can still find an entry to select.
        const auto& current = processor.getSoundFile();
        if (std::find (knownSoundFiles.begin(), knownSoundFiles.end(), current) == knownSoundFiles.end())
            knownSoundFiles.push_back (current);

        // Removes repeats, which arise when one instrument folder lies inside the other. The first
        // of each is kept, so the sorted order survives: A, A, B becomes A, B.
        std::vector<juce::File> unique;
        for (const auto& f : knownSoundFiles)
            if (std::find (unique.begin(), unique.end(), f) == unique.end())
                unique.push_back (f);
        knownSoundFiles = std::move (unique);
    }

    void VirorovMainEditor::updateSoundpool()
    {
        soundPool->clear (dont);
        // Item ids are the list index plus one, because a JUCE combo box reserves id 0 for
        // "nothing selected". The file at index 0 has id 1, and 0 stays as the result if no file
        // matches.
        int selected = 0;
        for (size_t i = 0; i < knownSoundFiles.size(); ++i)
        {
            const auto& f = knownSoundFiles[i];
            // An instrument, an imported SFZ or audio file alike: the file's name alone.
            const auto text = f == juce::File() ? juce::String ("New Sound") : f.getFileNameWithoutExtension();
            soundPool->addItem (text, (int) i + 1);
            if (f == processor.getSoundFile())
                selected = (int) i + 1;
        }
        soundPool->setSelectedId (selected, dont);
        // Copies the text of the selected item, so it has to follow setSelectedId().
        soundPool->setTooltip (soundPool->getText());
    }

    void VirorovMainEditor::updatePresetPool()
    {
        auto* sound = processor.getSound();
        // Returning before clear() leaves the previous list standing when there is no sound.
        if (sound == nullptr)
            return;

        presetPool->clear (dont);
        // The same id rule as in the sound picker: preset index 2 becomes item id 3, and the
        // active index is shifted by one in the same way.
        for (int i = 0; i < sound->getNumPresets(); ++i)
            presetPool->addItem (sound->getPreset (i)->getName(), i + 1);
        if (sound->getNumPresets() > 0)
            presetPool->setSelectedId (sound->getActivePresetIndex() + 1, dont);
    }

    void VirorovMainEditor::setFilterInactive (bool inactive)
    {
        filterOff = inactive;
        // The skins hold plain flags, and changing one tells no slider about it. The group is
        // therefore repainted by hand to show or hide the value arcs.
        filterKnobSkin->hideValueArc = inactive;
        filterEnvKnobSkin->hideValueArc = inactive;
        repaintFilterGroup();
    }

    void VirorovMainEditor::updateSoundControls()
    {
        saveButton->setAlpha (saveButton->isEnabled() ? 1.0f : 0.5f);

        const auto preset = processor.getActivePreset();
        auto* region = preset != nullptr ? preset->getDisplayedRegion() : nullptr;

        // Without a region only the filter group is reset: its mode slider goes to 1, the off
        // position in the mapping further down, and its arcs are hidden. The other controls keep
        // what they last showed.
        if (region == nullptr)
        {
            filterModeSlider->setValue (1.0, juce::sendNotificationAsync);
            setFilterInactive (true);
            return;
        }

        // Two parameter sets feed the controls. The amplitude and pitch envelopes belong to the
        // displayed region, while the LFO, filter, voice and portamento settings belong to the
        // preset and are shared by its regions.
        auto& pp = preset->getParams();
        auto& rp = region->getParams();

        pitchModeButton->setToggleState (false, dont);
        pitchEnvelopeOnButton->setToggleState (rp.getParamValue<bool> (Region::pitchEnvelopeOn), dont);
        pitchReleaseButton->setToggleState (rp.getParamValue<bool> (Region::pitchEnvelopeReleaseEnabled), dont);
        // The slider holds the normalised value. The readable figure comes from the conversion
        // installed by updateRegionSliderConversionFunctions(), so setting a value in real units
        // here would show a wrong position.
        pitchEnvelopeStartValue->setValue (rp.getNormalizedParamValue<float> (Region::startingPitchOctaveValue), dont);

        const std::pair<juce::Slider*, int> ampKnobs[] = {
            { attackTimeSlider.get(), Region::attackTime_sec }, { attackCurveSlider.get(), Region::attackCurve },
            { decayTimeSlider.get(), Region::decayTime_sec }, { decayCurveSlider.get(), Region::decayCurve },
            { sustainLevelSlider.get(), Region::sustainLevel }, { releaseTimeSlider.get(), Region::releaseTime_sec },
            { releaseCurveSlider.get(), Region::releaseCurve } };
        for (auto [knob, index] : ampKnobs)
        {
            knob->setLookAndFeel (ampKnobSkin.get());
            knob->setValue (rp.getNormalizedParamValue<float> (index), dont);
        }

        // Stored waveforms count from 0 and combo box ids from 1, so waveform 0 selects id 1.
        lfo1WaveformComboBox->setSelectedId (pp.getParamValue<int> (Preset::lfoWaveForm) + 1, dont);
        lfo2WaveformComboBox->setSelectedId (pp.getParamValue<int> (Preset::lfo2Waveform) + 1, dont);

        // While LFO 1 is synced its rate knobs are locked, and updateAutomatableControls() makes
        // them mirror the rate of LFO 2.
        const bool lfo1Free = ! pp.getParamValue<bool> (Preset::syncLfo1FrequencyToLfo2Frequency);
        lfo1HighRateSlider->setEnabled (lfo1Free);
        lfo1LowRateSlider->setEnabled (lfo1Free);

        const auto syncType = pp.getParamValue<int> (Preset::lfo2SyncType);
        // A stored value outside the button array leaves the buttons as they are instead of
        // indexing past the end.
        if (juce::isPositiveAndBelow (syncType, lfo2SyncButtons.size()))
            lfo2SyncButtons[syncType]->setToggleState (true, dont);

        const auto spreadMode = pp.getParamValue<int> (Preset::spreadMode);
        if (spreadMode == 1)
            spreadOctaveButton->setToggleState (true, dont);
        else if (spreadMode == 0)
            spreadNoteButton->setToggleState (true, dont);

        const auto mode = pp.getParamValue<int> (Preset::filterMode);
        // The slider's order differs from the stored one: mode 2 sits at position 0, mode 1 at
        // position 2, and anything else at position 1 in the middle, which counts as filter off.
        // Code that turns the slider back into a mode must use the same mapping.
        filterModeSlider->setValue (mode == 2 ? 0.0 : (mode == 1 ? 2.0 : 1.0), dont);
        setFilterInactive (mode != 2 && mode != 1);

        const bool poly = pp.getParamValue<bool> (Preset::polyphony);
        monoButton->setToggleState (! poly, dont);
        polyButton->setToggleState (poly, dont);
        // This refresh also writes to the model: a polyphonic preset cannot keep legato on. It has
        // to happen before the legato button is read from the same parameter just below.
        if (poly)
            pp.setParamValue<bool> (Preset::legato, false);

        legatoButton->setToggleState (pp.getParamValue<bool> (Preset::legato), dont);
        legatoButton->setEnabled (! poly);
        monoControlsBlocker->setVisible (poly);

        const bool portamento = pp.getParamValue<bool> (Preset::portamento);
        portamentoButton->setToggleState (portamento, dont);
        portamentoFingeredButton->setToggleState (pp.getParamValue<bool> (Preset::portamentoFingered), dont);
        // The button shows the opposite of the stored flag: it is lit when portamento does not use
        // a fixed time.
        timeRateButton->setToggleState (! pp.getParamValue<bool> (Preset::portamentoIsFixedTime), dont);
        showPortamentoVoiceControls (portamento);

        crossfadeSlider->setValue (pp.getNormalizedParamValue<float> (Preset::crossfadeAmount), dont);
        fadeOutSlider->setValue (pp.getNormalizedParamValue<float> (Preset::fadeOutAmount), dont);
        // Unlike the two sliders above, this one takes the parameter's plain value, not the
        // normalised one.
        transposeOctaveSlider->setValue (pp.getParamValue<float> (Preset::transposeOctave), dont);
    }

    void VirorovMainEditor::showPortamentoVoiceControls (bool on)
    {
        timeRateButton->setEnabled (on);
        portamentoFingeredButton->setEnabled (on);
        portamentoOptionsButton->setEnabled (on);
        portamentoControlsBlocker->setVisible (! on);
    }

    void VirorovMainEditor::repaintFilterGroup()
    {
        for (auto* s : { filterCutoffSlider.get(), filterResonanceSlider.get(), filterEnvAmountSlider.get(),
                         filterAttackTimeSlider.get(), filterAttackCurveSlider.get(), filterDecayTimeSlider.get(),
                         filterDecayCurveSlider.get(), filterSustainLevelSlider.get(), filterReleaseTimeSlider.get(),
                         filterReleaseCurveSlider.get(), filterSaturationSlider.get(), filterGainSlider.get(), filterMixSlider.get() })
            s->repaint();
    }

    void VirorovMainEditor::updateWaveformControls()
    {
        // Clearing first means that a missing region, a missing sample or one with no frames
        // leaves an empty viewer, not the previous waveform.
        innerViewer->clear();

        const auto preset = processor.getActivePreset();
        auto* region = preset != nullptr ? preset->getDisplayedRegion() : nullptr;
        auto* sample = region != nullptr ? region->getSample() : nullptr;

        if (sample != nullptr && sample->getNumFrames() > 0)
        {
            auto& rp = region->getParams();
            const auto n = (float) sample->getNumFrames();
            // Markers are stored as frame numbers, while the viewer takes fractions of the
            // sample's length: in a sample of 48000 frames, a loop start at 12000 becomes 0.25.
            // The frame count was checked above, so this never divides by zero.
            const auto at = [&] (int marker) { return (float) rp.getParamValue<unsigned int> (marker) / n; };
            const auto& buffer = rp.getParamValue<bool> (Region::reversePlayback) ? sample->getReversedData() : sample->getData();
            const auto index = preset->getRegions().indexOf (region);

            innerViewer->setCurrentSample (buffer, sample->getSampleRate(), index, yellowColour,
                                           at (Region::start), at (Region::end), at (Region::loopStart), at (Region::loopEnd));
            updateAmplitudeEnvelopeDisplay();
            // Zoom and scroll position are stored with the region, so coming back to a region
            // restores the view it was left in.
            waveformViewer->setHorizontalZoomFactor (rp.getParamValue<float> (Region::waveformViewerZoomFactor));
            waveformViewer->setWaveformHorizontalPositionInViewport (rp.getParamValue<float> (Region::waveformViewerZoomXPositionProportion));
            innerViewer->setLoopMasksVisible (region->isLooping());

            midiKeyboard->setCurrentRegionRange (rp.getParamValue<unsigned char> (Region::keyLow), rp.getParamValue<unsigned char> (Region::keyHigh));
            midiKeyboard->setCurrentRegionRootNote (rp.getParamValue<unsigned char> (Region::rootKey));

            // The sample's own name (kept when its instrument is saved), else its path's.
            auto name = sample->getName().isNotEmpty() ? sample->getName() : Sample::nameFromPath (sample->getPath());
            auto caption = name.isNotEmpty() ? name : "Region " + sample->getPath();
            // The number is how many further regions the preset has besides the one shown: with
            // three regions a sample named Kick reads "Kick(2)", and a single region gives "(0)".
            if (preset->getNumRegions() >= 1)
                caption << "(" << (preset->getNumRegions() - 1) << ")";
            sampleName->setText (caption, dont);
            sampleName->setTooltip (caption);
            for (auto* c : std::initializer_list<juce::Component*> { sampleName.get(), prevSampleButton.get(), nextSampleButton.get(),
                                                                     waveformOptionsButton.get() })
                c->setVisible (true);
        }
        else
        {
            for (auto* c : std::initializer_list<juce::Component*> { sampleName.get(), prevSampleButton.get(), nextSampleButton.get(),
                                                                     waveformOptionsButton.get() })
                c->setVisible (false);
        }

        // Runs with or without a sample, since the region's controls have to follow the selection
        // even when there is no waveform to draw.
        updateSoundControls();
    }

    void VirorovMainEditor::updateMidiKeyboard()
    {
        const auto preset = processor.getActivePreset();
        if (preset == nullptr)
            return;

        juce::Array<int> active;
        KeyMapper::findAndAddAllActiveNotes (*preset, active);
        auto activeNotes = toVector (active);
        auto roots = toVector (KeyMapper::getRootNotesOfAllRegions (*preset));
        midiKeyboard->setActiveNotes (activeNotes);
        midiKeyboard->setRootNotes (roots);
    }

    void VirorovMainEditor::updateAutomatableControls()
    {
        for (auto& attachment : automatableAttachments)
            attachment->getSlider().setValue (processor.getHostParameterValue (attachment->getParameterIndex()), dont);

        const auto preset = processor.getActivePreset();
        // Comes after the loop above, so that with sync on the rate of LFO 2 replaces whatever the
        // loop put into the two LFO 1 knobs.
        if (preset != nullptr && preset->getParams().getParamValue<bool> (Preset::syncLfo1FrequencyToLfo2Frequency))
        {
            lfo1HighRateSlider->setValue (lfo2RateSlider->getValue(), dont);
            lfo1LowRateSlider->setValue (lfo2RateSlider->getValue(), dont);
        }
    }

    juce::AudioProcessor* VirorovMainEditor::getFxAudioProcessor (int slot) const
    {
        // A slot outside the tree gives an invalid child, and looking for a child of that gives
        // another invalid tree. Neither call fails, so the checks can wait until both are made.
        const auto child = processor.getFxChainTree().getChild (slot);
        const auto plugin = child.getChildWithName (FX::Ids::plugin);
        if (! child.isValid() || ! plugin.isValid() || plugin[FX::Ids::name].toString().isEmpty())
            return nullptr;
        // The id is stored as a signed int and cast back bit for bit, so large unsigned ids, held
        // as negative numbers, are recovered: -1 becomes 4294967295.
        return VirorovAudioProcessor::getPluginProcessorForId ((unsigned) (int) child[FX::Ids::uid], processor.getGraph());
    }

    void VirorovMainEditor::updateFxControls()
    {
        // Each knob's final state is worked out first and set once, so a knob being dragged is
        // not switched off and on under the mouse on every tick.
        struct KnobState { bool enabled = false; double value = 0.0; juce::String label, text; double interval = 0.0; bool ranged = false; };
        // The defaults describe an unused knob: disabled, at zero and without a label. Each early
        // exit below calls apply() with these untouched, which blanks all six knobs when there is
        // no preset, slot or effect.
        std::array<KnobState, 6> states;

        const auto apply = [&]
        {
            for (size_t i = 0; i < 6; ++i)
            {
                auto& knob = *fxKnobs[i];
                // The range goes in before the value, because the slider constrains a value to the
                // range and interval it has at that moment. Unused knobs keep their old range.
                if (states[i].ranged)
                    knob.setRange (0.0, 1.0, states[i].interval);
                knob.setValue (states[i].value, dont);
                if (knob.isEnabled() != states[i].enabled)
                    knob.setEnabled (states[i].enabled);
                fxLabels[i]->setText (states[i].label, dont);

                // The label under the knob is its caption; the tooltip names the effect's
                // parameter and its value as the effect shows it.
                if (fxKnobTips == nullptr)
                    continue;

                if (states[i].label.isEmpty())
                {
                    fxKnobTips->remove (knob);
                    knob.setTooltip ({});
                }
                else
                {
                    fxKnobTips->add (knob, states[i].label);
                    // The text is copied into the lambda, because states is local to this call and
                    // the tooltip may ask for its text later.
                    fxKnobTips->setValueText (knob, [text = states[i].text] { return text; });
                }
            }
        };

        const auto preset = processor.getActivePreset();
        if (preset == nullptr)
            return apply();

        auto& pp = preset->getParams();
        const bool bypassed = pp.getParamValue<bool> (Preset::fxBypassed);
        fxBypassButton->setToggleState (bypassed, dont);
        if (fxContainer->isFxContainerBypassed() != bypassed)
            fxContainer->setFxContainerBypassed (bypassed);

        const auto slot = pp.getParamValue<int> (Preset::selectedFXSlot);
        // A stored slot of -1 means that none is selected.
        if (slot == -1)
            return apply();

        // Selects the row only if it is not already the sole selection, so the timer does not
        // reselect it on each tick.
        if (! fxContainer->isRowSelected (slot) || fxContainer->getNumSelectedRows() != 1)
            fxContainer->selectRow (slot, false, true);

        auto* effect = getFxAudioProcessor (slot);
        if (effect == nullptr)
            return apply();

        const auto n = EffectParameterAccess::count (*effect);
        int skip = 0;
        for (int i = 0; i < 6; ++i)
        {
            const auto f = preset->getFxAssignedParameter (slot, i);
            // An assignment of -1 means none was made, and knob i then falls back to parameter i
            // if the effect has one. With four parameters and no assignments, knobs 0 to 3 show
            // parameters 0 to 3, while knobs 4 and 5 stay at -1 and are left blank.
            auto p = (f == -1 && i < n) ? i : f;
            if (p == -1)
                continue;

            if (EffectParameterAccess::name (*effect, p).isEmpty())
            {
                while (p + skip < n && EffectParameterAccess::name (*effect, p + skip).isEmpty())
                    ++skip;
                if (p + skip < n)
                {
                    p += skip;
                    preset->setFxAssignedParameter (slot, i, p);
                }
            }

            const auto steps = EffectParameterAccess::numSteps (*effect, p);
            auto& s = states[(size_t) i];
            s.ranged = true;
            // JUCE's default step count stands for a continuous parameter, so it gets interval 0,
            // which means no snapping. Counts of zero or less are treated alike, which also keeps
            // them out of the division.
            s.interval = steps == juce::AudioProcessor::getDefaultNumParameterSteps() || steps <= 0 ? 0.0 : 1.0 / steps;
            s.value = EffectParameterAccess::value (*effect, p);
            s.enabled = true;
            s.label = EffectParameterAccess::name (*effect, p);
            s.text = EffectParameterAccess::text (*effect, p);
        }

        // Bypassing only hides the value arcs. The knobs stay enabled and keep showing the
        // effect's values.
        fxLargeKnobSkin->hideValueArc = bypassed;
        fxSmallKnobSkin->hideValueArc = bypassed;
        apply();
    }

    void VirorovMainEditor::updateSoundProperties()
    {
        auto* record = processor.getCurrentClientPresetFile();
        if (record == nullptr)
            return;

        favouriteButton->setToggleState (record->isFaved(), dont);
        shareButton->setToggleState (record->isShared(), dont);
        ratingComponent->setRating ((int) record->getRating(), dont);
        ratingComponent->repaint();
    }

    void VirorovMainEditor::updatePitchWheel()
    {
        if (processor.getActivePreset() == nullptr)
            return;

        // One atomic value shared by all presets, loaded once so that the comparison and the
        // slider use the same number. The slider is set only when the wheel has moved, so it is
        // not overwritten on each tick.
        const auto wheel = Preset::pitchWheelValue.load();
        if (wheel != lastPitchWheelValue)
        {
            lastPitchWheelValue = wheel;
            pitchBendSlider->setValue (wheel, dont);
        }
    }

    void VirorovMainEditor::updateSamplePlaybackPlayhead()
    {
        innerViewer->setPlayheadPosition (processor.getDisplayedPlaybackPosition());
    }

    void VirorovMainEditor::updateFilterEnvelopeDisplay()
    {
        const auto preset = processor.getActivePreset();
        if (preset == nullptr)
            return;

        const auto& pp = preset->getParams();
        const auto v = [&] (int index) { return pp.getParamValue<float> (index); };
        // The curve takes its seven values in a fixed order: time and curve of the attack, time
        // and curve of the decay, the sustain level, then time and curve of the release.
        filterEnvelopeDisplay->calculateAndPaintCurve (v (Preset::filterAttackTime), v (Preset::filterAttackCurve), v (Preset::filterDecayTime),
                                                       v (Preset::filterDecayCurve), v (Preset::filterSustainLevel),
                                                       v (Preset::filterReleaseTime), v (Preset::filterReleaseCurve));
    }

    void VirorovMainEditor::updateAmplitudeEnvelopeDisplay()
    {
        const auto preset = processor.getActivePreset();
        auto* region = preset != nullptr ? preset->getDisplayedRegion() : nullptr;
        if (region == nullptr)
            return;

        const auto& rp = region->getParams();
        // Reads seven parameters by offset from the first, so each envelope's entries in the
        // Region enum must stay consecutive and in the order attack, decay, sustain, release, with
        // each curve right after its time. Offset 4 is the sustain level. Inserting or moving an
        // entry would draw the wrong shape without any compile error.
        const auto draw = [&] (EnvelopeDisplay& display, int first)
        {
            const auto v = [&] (int offset) { return rp.getParamValue<float> (first + offset); };
            display.calculateAndPaintCurve (v (0), v (1), v (2), v (3), v (4), v (5), v (6));
        };
        draw (*amplitudeEnvelopeDisplay, Region::attackTime_sec);
        draw (*pitchEnvelopeDisplay, Region::pitchAttackTime_sec);
    }

    void VirorovMainEditor::updateRegionSliderConversionFunctions()
    {
        const auto preset = processor.getActivePreset();
        auto* region = preset != nullptr ? preset->getDisplayedRegion() : nullptr;
        if (region == nullptr)
            return;

        const auto& rp = region->getParams();
        // These conversions come from the region's parameters, so they are installed again
        // whenever another region is displayed. With no region the sliders keep the previous ones.
        attackTimeSlider->setFromNormalizedFunc (conversionOf (rp, Region::attackTime_sec));
        decayTimeSlider->setFromNormalizedFunc (conversionOf (rp, Region::decayTime_sec));
        releaseTimeSlider->setFromNormalizedFunc (conversionOf (rp, Region::releaseTime_sec));
        sustainLevelSlider->setFromNormalizedFunc (percent);
        // A curve's normalised middle, 0.5, reads as 0, with bends to either side shown as
        // negative or positive percentages.
        for (auto* s : { attackCurveSlider.get(), decayCurveSlider.get(), releaseCurveSlider.get() })
            s->setFromNormalizedFunc (bipolarPercent);
        pitchEnvelopeStartValue->setFromNormalizedFunc (conversionOf (rp, Region::startingPitchOctaveValue));
    }

    void VirorovMainEditor::updatePresetSliderConversionFunctions()
    {
        const auto preset = processor.getActivePreset();
        if (preset == nullptr)
            return;

        const auto& pp = preset->getParams();
        // Sliders whose reading comes from the parameter's own conversion, or from its linear
        // range if it has none. A slider and its index must stay paired, or it would show another
        // parameter's units.
        const std::pair<juce::Slider*, int> own[] = {
            { filterCutoffSlider.get(), Preset::filterCutoff }, { filterAttackTimeSlider.get(), Preset::filterAttackTime },
            { filterDecayTimeSlider.get(), Preset::filterDecayTime }, { filterReleaseTimeSlider.get(), Preset::filterReleaseTime },
            { lfo1LowRateSlider.get(), Preset::lfo1LowRate }, { lfo1HighRateSlider.get(), Preset::lfo1HighRate },
            { crossfadeSlider.get(), Preset::crossfadeAmount }, { fadeOutSlider.get(), Preset::fadeOutAmount },
            { portamentoRiseTimeSlider.get(), Preset::portamentoAttackTime }, { portamentoRiseCurveSlider.get(), Preset::portamentoAttackCurve },
            { portamentoFallTimeSlider.get(), Preset::portamentoReleaseTime }, { portamentoFallCurveSlider.get(), Preset::portamentoReleaseCurve },
            { lfo2RateSlider.get(), Preset::lfo2Rate } };
        for (auto [slider, index] : own)
            setConversion (slider, conversionOf (pp, index));

        // These read as plain percentages, the filter's curves included, unlike the amplitude
        // envelope's curves, which read from -100 to 100.
        for (auto* s : { filterResonanceSlider.get(), filterSaturationSlider.get(), filterSustainLevelSlider.get(), filterMixSlider.get(),
                         filterAttackCurveSlider.get(), filterDecayCurveSlider.get(), filterReleaseCurveSlider.get(),
                         lfo1LowDepthSlider.get(), lfo1HighDepthSlider.get(), lfo2DepthSlider.get(), voiceSpreadSlider.get() })
            s->setFromNormalizedFunc (percent);

        filterEnvAmountSlider->setFromNormalizedFunc (bipolarPercent);
        // The parameter's own conversion runs first and gives a linear gain, which the wrapper
        // then turns into decibels.
        filterGainSlider->setFromNormalizedFunc (decibelsOver (conversionOf (pp, Preset::filterGain)));
    }
}
