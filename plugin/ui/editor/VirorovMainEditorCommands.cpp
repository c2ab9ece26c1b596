// What the sampler editor does when the user works its controls: buttons, sliders, pickers,
// mouse and keys, marker drags, the effect list's notices and the processor's notices.

#include "plugin/ui/editor/VirorovMainEditor.h"

#include "plugin/host/PluginsManager.h"
#include "plugin/presets/ContactsManager.h"
#include "plugin/presets/IpcClient.h"
#include "plugin/presets/PresetFile.h"
#include "plugin/ui/editor/EffectParameterAccess.h"
#include "plugin/virorov/processor/VirorovAudioProcessor.h"

namespace KVVirorov
{
    namespace
    {
        using Region = Preset::Region;
        const auto dont = juce::dontSendNotification;
    }

    //==============================================================================
    void VirorovMainEditor::buttonClicked (juce::Button* button)
    {
        // Checks the sender against the known buttons in turn, and the first match handles the
        // click. Branches that need a preset return at once when none is active, which also skips
        // smoothParameterChanged() at the end; a branch that runs to its end reaches that call.
        // The batch flag is read up front and goes along with the region writes of the pitch
        // envelope switches.
        const auto preset = processor.getActivePreset();
        const auto batch = preset != nullptr && preset->getParams().getParamValue<bool> (Preset::batchEdit);

        if (button == pitchEnvelopeOnButton.get())
        {
            if (preset == nullptr) return;
            preset->setRegionParam<bool> (Region::pitchEnvelopeOn, button->getToggleState(), batch);
        }
        else if (button == pitchReleaseButton.get())
        {
            if (preset == nullptr) return;
            preset->setRegionParam<bool> (Region::pitchEnvelopeReleaseEnabled, button->getToggleState(), batch);
        }
        else if (button == saveButton.get())
        {
            showMenu (buildSaveMenu(), *saveButton, [this] (int result) { handleSaveMenuResult (result); });
        }
        else if (button == importButton.get())
        {
            // The chooser's answer finishes the command (and skips its closing call when no
            // file could be used).
            runImportChooser();
            return;
        }
        else if (button == previousPresetButton.get() || button == nextPresetButton.get())
        {
            const auto step = button == previousPresetButton.get() ? -1 : 1;
            // Stops at the ends of the list instead of wrapping. With 10 items and id 10 selected,
            // next gives 11, cut back to 10; with id 1, previous gives 0, raised to 1. The inner
            // jmax keeps the upper limit at 1 for an empty list, as jlimit needs its limits in
            // order.
            const auto id = juce::jlimit (1, juce::jmax (1, soundPool->getNumItems()), soundPool->getSelectedId() + step);
            // The same id again still reloads: the notification is what loads the instrument.
            soundPool->setSelectedId (0, dont);
            soundPool->setSelectedId (id, juce::sendNotificationAsync);
        }
        else if (button == fxBypassButton.get())
        {
            if (preset == nullptr) return;
            const auto wasBypassed = preset->getParams().getParamValue<bool> (Preset::fxBypassed);
            fxContainer->setFxContainerBypassed (! wasBypassed);
            // Knobs of one size share a skin, so setting the flag on these two skins hides or
            // shows the value arcs of the six effect knobs together.
            fxSmallKnobSkin->hideValueArc = ! wasBypassed;
            fxLargeKnobSkin->hideValueArc = ! wasBypassed;
            preset->getParams().setParamValue<bool> (Preset::fxBypassed, button->getToggleState());
            updateFxControls();
        }
        else if (button == nextSampleButton.get() || button == prevSampleButton.get())
        {
            if (preset == nullptr || preset->getNumRegions() < 2) return;
            if (button == nextSampleButton.get())
                preset->incWaveformRegionIndex();
            else
                preset->decWaveformRegionIndex();
        }
        else if (button == waveformOptionsButton.get())
        {
            if (preset == nullptr) return;
            // The menu is built with a reference to this context, and the answer is handled with
            // the same object. The shared pointer held by the callback keeps it alive after this
            // method has returned.
            auto context = std::make_shared<WaveformMenuContext>();
            auto menu = buildWaveformOptionsMenu (*context);
            showMenu (std::move (menu), *waveformOptionsButton,
                      [this, context] (int result) { handleWaveformOptionsResult (result, *context); },
                      22, waveformOptionsSkin.get());
        }
        else if (lfo2SyncButtons.contains (dynamic_cast<juce::ToggleButton*> (button)))
        {
            if (preset == nullptr) return;
            // The index in the array is the sync type to store: 0 Freq, 1 Note, 2 Dott, 3 Trip.
            // For other kinds of button the cast gives null, which is not in the array, so they go
            // on to the next test.
            const auto i = lfo2SyncButtons.indexOf (dynamic_cast<juce::ToggleButton*> (button));
            auto& pp = preset->getParams();
            pp.setParamValue<int> (Preset::lfo2SyncType, i);
            if (pp.getParamValue<bool> (Preset::syncLfo1RateModeToLfo2RateMode))
                pp.setParamValue<int> (Preset::lfo1SyncType, i);
            updateSoundControls();
        }
        else if (button == spreadNoteButton.get() || button == spreadOctaveButton.get())
        {
            if (preset == nullptr) return;
            // Note and Octave share a radio group, and JUCE can report a click for the button
            // being switched off as well. Taking the value just from a button that is on stores 0
            // for Note or 1 for Octave, whichever notice comes first.
            if (button->getToggleState())
                preset->getParams().setParamValue<int> (Preset::spreadMode, button == spreadNoteButton.get() ? 0 : 1);
        }
        else if (button == closeFullScreenButton.get())
        {
            if (preset != nullptr)
                preset->getParams().setParamValue<bool> (Preset::waveformViewerIsFullScreen, false);
            needsFullUpdate.store (true);
            setWaveformViewerFullScreenModeEnabled (false);
        }
        else if (button == favouriteButton.get())
        {
            favouriteButtonClicked();
        }
        else if (button == shareButton.get())
        {
            if (auto* record = processor.getCurrentClientPresetFile())
                if (auto* contacts = ContactsManager::getInstance())
                    contacts->sharePreset (record->getID(), shareButton.get());
        }
        else if (button == portamentoOptionsButton.get())
        {
            if (preset == nullptr) return;
            auto routed = std::make_shared<bool> (false), palindrome = std::make_shared<bool> (false);
            auto menu = buildPortamentoOptionsMenu (*routed, *palindrome);
            showMenu (std::move (menu), *portamentoOptionsButton,
                      [this, routed, palindrome] (int result) { handlePortamentoOptionsResult (result, *routed, *palindrome); },
                      22, waveformOptionsSkin.get());
        }
        else if (button == browseButton.get())
        {
            toggleSidePanel();
        }
        else if (button == pitchModeButton.get())
        {
            if (preset == nullptr) return;
            preset->getParams().setParamValue<bool> (Preset::useEnvelopeControlsForPitch, button->getToggleState());
            updateSoundControls();
        }

        processor.smoothParameterChanged();
    }

    void VirorovMainEditor::buttonStateChanged (juce::Button* button)
    {
        // JUCE calls this for hovering and pressing as well as for toggling, so the branches must
        // bear being called with nothing new. The mode and portamento branches compare with the
        // preset and leave early; the others write the same value again.
        const auto preset = processor.getActivePreset();
        if (preset == nullptr || preset->getDisplayedRegion() == nullptr)
            return;

        auto& pp = preset->getParams();
        if (button == monoButton.get() || button == polyButton.get())
        {
            // As one button of the pair goes on, the radio group switches the other off. The one
            // going off is ignored, so the button now on decides the mode.
            if (! button->getToggleState())
                return;
            const bool poly = button == polyButton.get();
            if (pp.getParamValue<bool> (Preset::polyphony) == poly)
                return;     // a state change of the button that is already the preset's mode
            pp.setParamValue<bool> (Preset::polyphony, poly);
            updateSoundControls();
        }
        else if (button == legatoButton.get())
        {
            pp.setParamValue<bool> (Preset::legato, button->getToggleState());
        }
        else if (button == portamentoButton.get())
        {
            // Without this test, moving the mouse over the button would refresh the sound controls
            // and repaint the filter group again and again.
            if (pp.getParamValue<bool> (Preset::portamento) == button->getToggleState())
                return;
            pp.setParamValue<bool> (Preset::portamento, button->getToggleState());
            updateSoundControls();
            repaintFilterGroup();
        }
        else if (button == timeRateButton.get())
        {
            // The switch reads the other way round from the parameter: on means rate, so fixed
            // time is stored when it is off.
            pp.setParamValue<bool> (Preset::portamentoIsFixedTime, ! button->getToggleState());
        }
        else if (button == portamentoFingeredButton.get())
        {
            pp.setParamValue<bool> (Preset::portamentoFingered, button->getToggleState());
        }
    }

    //==============================================================================
    void VirorovMainEditor::sliderValueChanged (juce::Slider* slider)
    {
        // Finds the control that moved and sends its value where it is kept: the region for the
        // amplitude envelope and pitch start, the host parameter for the automatable knobs, the
        // preset for the filter mode and menu sliders, or the effect in the selected slot. The
        // first match returns. Without an active preset nothing is passed on, the wheels included.
        const auto preset = processor.getActivePreset();
        if (preset == nullptr)
            return;

        auto& pp = preset->getParams();
        const auto batch = pp.getParamValue<bool> (Preset::batchEdit);
        const auto value = (float) slider->getValue();

        // The order must follow the region's parameter numbers from attackTime_sec upwards,
        // because the index is added to that number. Sustain has index 4 and so writes
        // attackTime_sec + 4; a moved entry would send its knob to another parameter.
        const juce::Slider* ampKnobs[] = { attackTimeSlider.get(), attackCurveSlider.get(), decayTimeSlider.get(), decayCurveSlider.get(),
                                           sustainLevelSlider.get(), releaseTimeSlider.get(), releaseCurveSlider.get() };
        for (int i = 0; i < 7; ++i)
        {
            if (slider == ampKnobs[i])
            {
                preset->setRegionFloatParamWithNormalizedValue (Region::attackTime_sec + i, value, batch);
                if (slider == sustainLevelSlider.get())
                    processor.smoothParameterChanged();
                updateAmplitudeEnvelopeDisplay();
                return;
            }
        }

        if (slider == pitchEnvelopeStartValue.get())
        {
            preset->setRegionFloatParamWithNormalizedValue (Region::startingPitchOctaveValue, value, batch);
            return;
        }

        for (auto& attachment : automatableAttachments)
        {
            if (&attachment->getSlider() != slider)
                continue;

            const auto h = attachment->getParameterIndex();
            if (auto* parameter = processor.getParameters()[h])
                parameter->setValueNotifyingHost (value);

            // Both tables have twenty entries, one per host parameter in the order of
            // createAttachments(); a new attachment needs an entry in each, or h reads past the
            // end. For example h 1, the filter envelope amount, is true here and false below, so
            // it leaves the envelope picture alone.
            static constexpr bool smooths[] = { false, true, false, true, true, false, false, false, false, false,
                                                false, false, true, true, true, false, true, false, true, false };
            // True for 2 to 5 and 15 to 17, which are the filter envelope's times, sustain and
            // curves: the values that shape the drawn envelope.
            static constexpr bool redrawsEnvelope[] = { false, false, true, true, true, true, false, false, false, false,
                                                        false, false, false, false, false, true, true, true, false, false };
            if (smooths[h])
                processor.smoothParameterChanged();
            if (redrawsEnvelope[h])
                updateFilterEnvelopeDisplay();

            // With this option on, the attack and release knobs of the filter envelope also act on
            // portamento, after the host parameter has been set. The decay and sustain knobs do
            // not trigger it.
            if (pp.getParamValue<bool> (Preset::routePortamentoControlsToFilterEnvelope)
                && (slider == filterAttackTimeSlider.get() || slider == filterAttackCurveSlider.get()
                    || slider == filterReleaseTimeSlider.get() || slider == filterReleaseCurveSlider.get()))
                routeFilterEnvelopeToPortamento();
            return;
        }

        if (slider == filterModeSlider.get())
        {
            const auto position = juce::roundToInt (value);
            // Switch positions and stored modes are numbered differently: position 0 stores mode
            // 2, position 1 stores 0 and position 2 stores 1. The middle position is therefore the
            // one treated as filter off.
            const auto mode = position == 0 ? 2 : (position == 2 ? 1 : 0);
            pp.setParamValue<int> (Preset::filterMode, mode);
            const bool inactive = mode == 0;
            filterKnobSkin->hideValueArc = inactive;
            filterEnvKnobSkin->hideValueArc = inactive;
            if (inactive != filterOff)
            {
                filterOff = inactive;
                repaintFilterGroup();
            }
            processor.smoothParameterChanged();
            return;
        }

        if (slider == modWheelSlider.get())
        {
            processor.setCurrentModWheelValue (value);
            return;
        }

        if (slider == pitchBendSlider.get())
        {
            // The bend is kept in a member of the Preset class, not of one instance, so it is not
            // tied to the active preset.
            Preset::pitchWheelValue.store ((int) slider->getValue());
            return;
        }

        if (slider == crossfadeSlider.get() || slider == fadeOutSlider.get())
        {
            pp.setParamWithNormalizedValue<float> (slider == crossfadeSlider.get() ? Preset::crossfadeAmount : Preset::fadeOutAmount, value);
            return;
        }

        if (slider == transposeOctaveSlider.get())
        {
            pp.setParamValue<float> (Preset::transposeOctave, value);
            return;
        }

        const std::pair<juce::Slider*, int> portamentoSliders[] = {
            { portamentoRiseTimeSlider.get(), Preset::portamentoAttackTime }, { portamentoRiseCurveSlider.get(), Preset::portamentoAttackCurve },
            { portamentoFallTimeSlider.get(), Preset::portamentoReleaseTime }, { portamentoFallCurveSlider.get(), Preset::portamentoReleaseCurve } };
        for (auto [s, index] : portamentoSliders)
        {
            if (slider == s)
            {
                pp.setParamWithNormalizedValue<float> (index, value);
                return;
            }
        }

        for (int c = 0; c < 6; ++c)
        {
            if (slider != fxKnobs[(size_t) c].get())
                continue;

            const auto slot = pp.getParamValue<int> (Preset::selectedFXSlot);
            auto* effect = getFxAudioProcessor (slot);
            if (effect == nullptr)
                return;

            const auto n = EffectParameterAccess::count (*effect);
            const auto a = preset->getFxAssignedParameter (slot, c);
            // An assigned parameter wins; an unassigned knob falls back to the parameter with its
            // own number if the effect has one. With an effect of 4 parameters, unassigned knob 2
            // drives parameter 2, while unassigned knob 5 gets -1 and does nothing.
            const auto m = (c < n && a == -1) ? c : a;
            if (m == -1)
                return;

            EffectParameterAccess::setValue (*effect, m, value);
            // Several knobs may be assigned to one parameter, so the others follow the one that
            // moved. They are set without a notice, which would bring them back into this method
            // to write the value again.
            for (int other = 0; other < 6; ++other)
                if (other != c && preset->getFxAssignedParameter (slot, other) == m)
                    fxKnobs[(size_t) other]->setValue (value, dont);
            return;
        }
    }

    //==============================================================================
    void VirorovMainEditor::comboBoxChanged (juce::ComboBox* box)
    {
        if (box == soundPool.get())
        {
            // Item ids start at 1, as JUCE keeps 0 for no selection, so the index is one less. No
            // selection gives -1, which the range test turns away like an index past the end. The
            // pool is refreshed either way.
            const auto index = soundPool->getSelectedId() - 1;
            if (juce::isPositiveAndBelow (index, (int) knownSoundFiles.size()))
                loadAudio (knownSoundFiles[(size_t) index], nullptr);
            updateSoundpool();
            return;
        }

        if (box == presetPool.get())
        {
            processor.setActivePreset (presetPool->getSelectedId() - 1);
            return;
        }

        if (box == lfo1WaveformComboBox.get() || box == lfo2WaveformComboBox.get())
        {
            if (const auto preset = processor.getActivePreset())
                preset->getParams().setParamValue<int> (box == lfo1WaveformComboBox.get() ? Preset::lfoWaveForm : Preset::lfo2Waveform,
                                                        box->getSelectedId() - 1);
            // The panel paints the waveform's name beside the picker, so the new choice needs a
            // repaint to show.
            repaint();
        }
    }

    //==============================================================================
    void VirorovMainEditor::mouseDown (const juce::MouseEvent& e)
    {
        // Noted before the modifier test, because an ordinary drag of the wheel leaves the method
        // there and mouseUp() has to know that a bend is ending.
        if (e.eventComponent == pitchBendSlider.get())
            pitchBendDragging = true;

        if (! (e.mods.isPopupMenu() || e.mods.isCtrlDown()))
            return;

        auto* c = e.eventComponent;
        // The LFO knobs tested here also stand in sliderForParam, so these source tests must come
        // before the parameterForSlider() lookup; in the other order the knobs would open the
        // target list.
        if (c == modWheelSlider.get())
            return displayModSourceMappingList (Preset::ModWheel, *c);
        if (c == lfo1LowRateSlider.get() || c == lfo1LowDepthSlider.get() || c == lfo1HighRateSlider.get() || c == lfo1HighDepthSlider.get())
            return displayModSourceMappingList (Preset::LFO1, *c);
        if (c == lfo2RateSlider.get() || c == lfo2DepthSlider.get())
            return displayModSourceMappingList (Preset::LFO2, *c);

        const auto parameter = parameterForSlider (c);
        if (parameter >= 0)
            return displayModTargetMappingList (parameter);

        for (int i = 0; i < 6; ++i)
            if (c == fxKnobs[(size_t) i].get())
                return displayFxParametersList (i);
    }

    void VirorovMainEditor::mouseUp (const juce::MouseEvent&)
    {
        // The bend springs back when the drag ends: 8192 is the middle of the wheel's 0 to 16383
        // range and means no bend. The flag keeps the release of other controls from touching it.
        if (pitchBendDragging)
        {
            pitchBendDragging = false;
            Preset::pitchWheelValue.store (8192);
        }
    }

    void VirorovMainEditor::mouseDoubleClick (const juce::MouseEvent& e)
    {
        if (e.eventComponent != innerViewer)
            return;

        setWaveformViewerFullScreenModeEnabled (! waveformViewerFullScreen);
        // The member is read after the call above, so the preset stores the mode the view ended up
        // in, not the one it left.
        if (const auto preset = processor.getActivePreset())
            preset->getParams().setParamValue<bool> (Preset::waveformViewerIsFullScreen, waveformViewerFullScreen);
        needsFullUpdate.store (true);
    }

    //==============================================================================
    void VirorovMainEditor::favouriteButtonClicked()
    {
        // The record is changed first and then asked for its state, so the client hears the new
        // value. Without a plugin manager or a connection the like stays on the record alone;
        // getInstanceWithoutCreating() avoids starting a manager just for this.
        auto* record = processor.getCurrentClientPresetFile();
        if (record == nullptr)
            return;

        record->Like (! record->isFaved());
        if (auto* manager = PluginsManager::getInstanceWithoutCreating())
            if (auto* client = manager->getInterProcessConnection())
                client->likePreset (record->getID(), record->isFaved());
    }

    bool VirorovMainEditor::keyPressed (const juce::KeyPress& key)
    {
        // The editor is also a key listener for the effect list and the waveform pickers, so keys
        // from there and its own run through the same code.
        return keyPressed (key, this);
    }

    bool VirorovMainEditor::keyPressed (const juce::KeyPress& key, juce::Component*)
    {
        if (key == juce::KeyPress::upKey || key == juce::KeyPress::downKey)
        {
            soundPool->keyPressed (key);
            return true;
        }

        // A key press can carry a key code but no text character. For codes 1 to 127 the code then
        // serves as the character: code 70 without text becomes 'F', and 'f' once lowered below.
        auto typed = key.getTextCharacter();
        if (typed == 0 && key.getKeyCode() > 0 && key.getKeyCode() < 128)
            typed = (juce::juce_wchar) key.getKeyCode();
        const auto character = juce::CharacterFunctions::toLowerCase (typed);
        if (key == juce::KeyPress::leftKey || key == juce::KeyPress::rightKey || character == 't')
        {
            sidePanel->keyPressed (key);
            return true;
        }

        if (character == 'f')
        {
            favouriteButtonClicked();
            // A mouse click flips the button by itself, so a key has to do it here. A notice would
            // reach buttonClicked() and reverse the like just made.
            favouriteButton->setToggleState (! favouriteButton->getToggleState(), dont);
            return true;
        }

        if (character >= '1' && character <= '5')
        {
            // As a click on the stars: the record takes the rating and the desktop client hears it.
            ratingComponent->setRating (character - '0', juce::sendNotification);
            ratingComponent->repaint();
            return false;
        }

        return false;
    }

    //==============================================================================
    void VirorovMainEditor::waveformStartOffsetChanged (float position, int regionIndex) { setRegionSampleParam (Region::start, position, regionIndex); }
    void VirorovMainEditor::waveformEndOffsetChanged (float position, int regionIndex)   { setRegionSampleParam (Region::end, position, regionIndex); }
    void VirorovMainEditor::waveformStartLoopChanged (float position, int regionIndex)   { setRegionSampleParam (Region::loopStart, position, regionIndex); }
    void VirorovMainEditor::waveformEndLoopChanged (float position, int regionIndex)     { setRegionSampleParam (Region::loopEnd, position, regionIndex); }

    void VirorovMainEditor::setRegionSampleParam (Region::Params marker, float position, int regionIndex)
    {
        // Turns a marker position, given as a fraction of the sample's length, into a frame
        // number. With batch editing on, the same fraction goes to the regions of the whole preset
        // and regionIndex is not used: 0.5 is frame 500 in a sample of 1000 frames and frame 2000
        // in one of 4000.
        const auto preset = processor.getActivePreset();
        if (preset == nullptr || preset->getNumRegions() < 1)
            return;

        const auto apply = [&] (Region& region)
        {
            auto* sample = region.getSample();
            if (sample == nullptr)
                return;
            const auto n = sample->getNumFrames();
            // The last valid frame is n - 1, so with 1000 frames position 1.0 gives 1000 and is
            // cut to 999. An empty sample gives -1 here; the jmax in the next line raises it to 0
            // before the unsigned cast, which would otherwise make it a huge number.
            const auto p = juce::jmin ((juce::int64) juce::roundToInt ((float) n * position), (juce::int64) n - 1);
            region.getParams().setParamValue<unsigned int> (marker, (unsigned int) juce::jmax ((juce::int64) 0, p));
            // Loop markers may snap to a zero crossing, while start and end stay where they were
            // dropped. The bounds check comes last because the snap can move the marker again.
            if ((marker == Region::loopStart || marker == Region::loopEnd)
                && region.getParams().getParamValue<bool> (Region::searchZeroCrossings))
                region.setSampleMarkerParamToNearestZeroCrossing (marker);
            region.checkSampleBounds();
        };

        if (preset->getParams().getParamValue<bool> (Preset::batchEdit))
        {
            for (auto* region : preset->getRegions())
                apply (*region);
        }
        else if (auto* region = preset->getRegion (regionIndex))
        {
            apply (*region);
        }
        updateWaveformControls();
    }

    //==============================================================================
    void VirorovMainEditor::fxListPluginAdded (int slot)
    {
        const auto preset = processor.getActivePreset();
        auto* effect = getFxAudioProcessor (slot);
        if (preset == nullptr || effect == nullptr)
            return;

        // Gives the knobs the effect's first parameters in order. An effect with 4 parameters puts
        // 0 to 3 on the first four knobs and -1, meaning no assignment, on the last two.
        const auto n = EffectParameterAccess::count (*effect);
        for (int c = 0; c < 6; ++c)
            preset->setFxAssignedParameter (slot, c, c < n ? c : -1);
    }

    void VirorovMainEditor::fxListPluginRemoved (int slot)
    {
        if (const auto preset = processor.getActivePreset())
            for (int c = 0; c < 6; ++c)
                preset->setFxAssignedParameter (slot, c, -1);
    }

    void VirorovMainEditor::fxListSelectedRowsChanged (int row)
    {
        // sliderValueChanged() reads this slot to find the effect that the knobs act on.
        if (const auto preset = processor.getActivePreset())
            preset->getParams().setParamValue<int> (Preset::selectedFXSlot, row);
    }

    void VirorovMainEditor::audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&)
    {
        // JUCE calls this on whichever thread made the change, so it just raises a flag and leaves
        // the work on the controls for later.
        needsFullUpdate.store (true);
    }

    //==============================================================================
    int VirorovMainEditor::getNumRows()
    {
        const auto preset = processor.getActivePreset();
        return preset != nullptr ? preset->getNumRegions() : 0;
    }

    void VirorovMainEditor::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
    {
        g.fillAll (juce::Colours::white.withAlpha (row % 2 == 0 ? 0.4f : 0.2f));

        const auto preset = processor.getActivePreset();
        if (auto* region = preset != nullptr ? preset->getRegion (row) : nullptr)
        {
            const auto& rp = region->getParams();
            // The cast to int prints keys and velocities as numbers, so a region can read "P
            // 36...48  /  V 0...127".
            const auto v = [&] (int index) { return juce::String ((int) rp.getParamValue<unsigned char> (index)); };
            g.setColour (juce::Colours::white);
            g.drawText ("P " + v (Region::keyLow) + "..." + v (Region::keyHigh) + "  /  V " + v (Region::velocityLow) + "..."
                            + v (Region::velocityHigh),
                        0, 0, width, height, juce::Justification::centred, false);
        }

        if (selected)
            g.fillAll (juce::Colours::yellow.withAlpha (0.3f));
    }
}
