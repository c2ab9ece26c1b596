// The save menu, the import chooser, the waveform options menu (with the slicing of a single
// sample) and the portamento options menu. Each menu is built and answered apart and shown
// asynchronously: the plug-in runs inside hosts, where no modal loop may run.

#include "plugin/ui/editor/VirorovMainEditor.h"

#include "plugin/virorov/analysis/NoteDetector.h"
#include "plugin/virorov/analysis/OnsetDetector.h"
#include "plugin/virorov/import/KeyMapper.h"
#include "plugin/virorov/model/Sound.h"
#include "plugin/virorov/processor/VirorovAudioProcessor.h"
#include "platform/KVFileChooser.h"

namespace KVVirorov
{
    namespace
    {
        using Region = Preset::Region;

        // These values are the menu results that handleWaveformOptionsResult switches on. Zero
        // stays free, since JUCE reports it for a dismissed menu. The four loop items must stay
        // consecutive and in the order of Region::tLoopMode, because the mode is computed from the
        // distance to loopNoneItem.
        enum WaveformMenuIds
        {
            preserveLengthItem = 1, editAllItem = 2, loopNoneItem = 3, loopOneShotItem = 4, loopContinuousItem = 5,
            loopSustainItem = 6, lengthSliderItem = 7, zoomItem = 9, trackRegionsItem = 10, fullScreenItem = 11,
            reverseItem = 12, snapItem = 13, transposeItem = 14, sequentialItem = 15, harmonicItem = 16
        };
    }

    // The common way to open a menu here. It returns at once and calls done later with the chosen
    // ID, or 0 if nothing was chosen. An item height or visible item of 0 and a null skin each
    // mean that JUCE's default applies.
    void VirorovMainEditor::showMenu (juce::PopupMenu menu, juce::Component& target, std::function<void (int)> done, int itemHeight,
                                      juce::LookAndFeel* skin, int itemThatMustBeVisible)
    {
        if (skin != nullptr)
            menu.setLookAndFeel (skin);

        auto options = juce::PopupMenu::Options().withTargetComponent (&target);
        if (itemHeight > 0)
            options = options.withStandardItemHeight (itemHeight);
        if (itemThatMustBeVisible != 0)
            options = options.withItemThatMustBeVisible (itemThatMustBeVisible);

        juce::Component::SafePointer<VirorovMainEditor> self (this);
        // If the editor is gone when the menu closes, done is dropped. Handlers may therefore
        // capture the editor as a plain this.
        menu.showMenuAsync (options, [self, done] (int result)
        {
            if (self != nullptr)
                done (result);
        });
    }

    //==============================================================================
    juce::PopupMenu VirorovMainEditor::buildSaveMenu() const
    {
        juce::PopupMenu menu, preview;
        menu.addItem (1, "Save");
        menu.addItem (2, "Save as Sound");
        menu.addItem (3, "Save as Preset");
        // Sits in a submenu but shares the number space of the main menu, so its ID must differ
        // from 1 to 3; one handler answers them all.
        preview.addItem (4, "Options");
        menu.addSubMenu ("Preview Rendering", preview);
        return menu;
    }

    void VirorovMainEditor::handleSaveMenuResult (int result)
    {
        if (result == 1)
        {
            // Plain "Save" asks for no name, so the target is worked out from the current sound
            // file.
            const auto f = processor.getSoundFile();
            auto* sound = processor.getSound();
            // A sound with the old preset list that does not sit in a folder of its own name is
            // saved by name instead of back into its file. "Bass/Lead" takes this branch, while
            // "Lead/Lead" falls through to the next test.
            if (sound != nullptr && sound->hasLegacyPresetList && f.getParentDirectory().getFileName() != f.getFileNameWithoutExtension())
            {
                saveAudio (f.getFileNameWithoutExtension());
                sound->hasLegacyPresetList = false;
            }
            else if (f.hasFileExtension (Sound::fileExtension))
            {
                // The file already has the sound format, so it is written in place.
                saveAudio (f);
            }
            else
            {
                // The sound came from an import, so its source file must not be the target:
                // "kick.wav" is saved as a sound named "kick".
                saveAudio (f.getFileNameWithoutExtension());
            }
        }
        else if (result == 2)
        {
            saveAs (SaveType::sound, "Sound");
        }
        else if (result == 3)
        {
            saveAs (SaveType::preset, "Preset");
        }
        else if (result == 4)
        {
            processor.showPreviewRenderingOptions();
        }

        // Every real choice is reported to the processor, whereas a dismissed menu is not.
        if (result != 0)
            processor.smoothParameterChanged();
    }

    //==============================================================================
    void VirorovMainEditor::runImportChooser()
    {
        juce::Component::SafePointer<VirorovMainEditor> self (this);
        // The chooser is kept in a member, as the call returns while the dialog is still open. The
        // callback comes later, so it checks that the editor still exists and that something was
        // picked.
        importChooser = KVFileChooser::launch ({ "Import a file", {}, "*.aif; *.aiff; *.mp3; *.sfz; *.wav;", false, true },
                                               [self] (const juce::Array<juce::File>& chosen)
                                               {
                                                   if (self != nullptr && ! chosen.isEmpty())
                                                       self->handleImportChoice (chosen);
                                               });
    }

    // Keeps the files the processor accepts and loads them in the order chosen, which matters
    // because loadAudios goes by the first one. Unsuitable files are skipped without a message as
    // long as at least one remains.
    void VirorovMainEditor::handleImportChoice (const juce::Array<juce::File>& chosen)
    {
        if (chosen.isEmpty())
            return;

        std::vector<juce::File> collected;
        for (const auto& f : chosen)
            if (processor.isValidFileExtension (f.getFileExtension()))
                collected.push_back (f);

        if (collected.empty())
        {
            // Nothing usable was chosen. The popup names the first file only, standing for the
            // whole selection.
            fileIOErrorPopup (chosen.getFirst(), true);
            return;
        }

        loadAudios (collected);
        processor.smoothParameterChanged();
    }

    //==============================================================================
    juce::PopupMenu VirorovMainEditor::buildWaveformOptionsMenu (WaveformMenuContext& context)
    {
        // Returned empty when there is no active preset; in that case the context is left as the
        // caller set it up.
        juce::PopupMenu menu;
        const auto preset = processor.getActivePreset();
        if (preset == nullptr)
            return menu;

        auto& pp = preset->getParams();
        auto* region = preset->getDisplayedRegion();
        context.hadRegion = region != nullptr;
        // The handler gets this count back through the context, so slicing is judged by what the
        // menu showed. Without a sound it is 0, which disables the slicing entry.
        context.numSamples = processor.getSound() != nullptr ? processor.getSound()->getNumSamples() : 0;

        // Ticks for region options read as off when no region is displayed.
        const auto regionFlag = [region] (int index) { return region != nullptr && region->getParams().getParamValue<bool> (index); };

        menu.addSectionHeader ("Preset Options");
        menu.addItem (preserveLengthItem, "Preserve Length Across Pitches", true, pp.getParamValue<bool> (Preset::preserveSampleLength));
        menu.addItem (editAllItem, "Edit All Regions", true, pp.getParamValue<bool> (Preset::batchEdit));
        menu.addItem (trackRegionsItem, "Track Regions", true, pp.getParamValue<bool> (Preset::trackCurrentRegionsInViewer));
        menu.addItem (fullScreenItem, "Full Screen", true, pp.getParamValue<bool> (Preset::waveformViewerIsFullScreen));

        menu.addSectionHeader ("Region Options");
        menu.addItem (reverseItem, "Reverse Sample", true, regionFlag (Region::reversePlayback));

        menu.addSectionHeader ("Region Loop Options");
        menu.addItem (snapItem, "Snap to Zero-Crossings", true, regionFlag (Region::searchZeroCrossings));
        if (region != nullptr)
        {
            juce::PopupMenu loopModes;
            const auto mode = region->getParams().getParamValue<int> (Region::loopMode);
            const char* names[] = { "None", "One Shot", "Continuous", "Sustain" };
            // Walks the names in the order of the loop mode values: m = 2 adds "Continuous" with
            // ID 5 and ticks it when the region's mode is 2.
            for (int m = 0; m < 4; ++m)
                loopModes.addItem (loopNoneItem + m, names[m], true, mode == m);
            // A submenu is a menu of its own and gets the skin separately.
            loopModes.setLookAndFeel (waveformOptionsSkin.get());
            menu.addSubMenu ("Loop Mode", loopModes);
        }

        // A disabled item serves as the caption for the slider in the next row. Both share one ID,
        // which the handler ignores, because the slider applies its own value.
        menu.addItem (lengthSliderItem, "Crossfade Length", false, true);
        // The slider belongs to the editor and is only lent to the menu. The false at the end
        // keeps the menu open while the user drags.
        menu.addCustomItem (lengthSliderItem, *crossfadeSlider, 80, 24, false);
        menu.addItem (lengthSliderItem, "Fade Out Length", false, true);
        menu.addCustomItem (lengthSliderItem, *fadeOutSlider, 80, 24, false);

        menu.addSectionHeader ("Commands");
        // Zooming needs the markers of a displayed region, so the entry is greyed out without one.
        menu.addItem (zoomItem, "Zoom to Region Markers", region != nullptr, region != nullptr);
        juce::PopupMenu slicing;
        slicing.addSectionHeader ("Choose Key Mapping Mode");
        slicing.addItem (sequentialItem, "Sequential Mapping");
        slicing.addItem (harmonicItem, "Harmonic Mapping");
        slicing.setLookAndFeel (waveformOptionsSkin.get());
        // Slicing is offered only for a sound with exactly one sample.
        menu.addSubMenu ("Slice Sample", slicing, context.numSamples == 1);

        menu.addSectionHeader ("Transpose Option");
        menu.addItem (transposeItem, "Transpose", true, true);
        // Unlike the two length sliders, this one passes true, so a click on it also closes the
        // menu with transposeItem as the result.
        menu.addCustomItem (transposeItem, *transposeOctaveSlider, 80, 24, true);

        // The batch flag as it was when the menu opened decides where region choices go.
        context.batch = pp.getParamValue<bool> (Preset::batchEdit);
        return menu;
    }

    // Fetches the preset and region afresh, since either may have changed while the menu was open;
    // only the batch flag and the sample count come from the time it was built.
    void VirorovMainEditor::handleWaveformOptionsResult (int result, const WaveformMenuContext& context)
    {
        const auto preset = processor.getActivePreset();
        if (preset == nullptr || result == 0)
            return;

        auto& pp = preset->getParams();
        auto* region = preset->getDisplayedRegion();
        // Flips a flag from its present value in the preset, not from the tick that was shown.
        const auto toggle = [&pp] (int index) { pp.setParamValue<bool> (index, ! pp.getParamValue<bool> (index)); };

        switch (result)
        {
            case preserveLengthItem:
            case editAllItem:
                toggle (result == preserveLengthItem ? Preset::preserveSampleLength : Preset::batchEdit);
                // Both flags share this follow-up, which lets the processor bring its Ztx
                // instances in line with the new setting.
                processor.createOrDestroyZtxInstancesIfNeeded();
                break;

            case loopNoneItem: case loopOneShotItem: case loopContinuousItem: case loopSustainItem:
            {
                // The inverse of the numbering in the menu: result 5 minus loopNoneItem, 3, gives
                // mode 2.
                const auto mode = (Region::tLoopMode) (result - loopNoneItem);
                if (pp.getParamValue<bool> (Preset::batchEdit))
                {
                    // With batch editing on, all regions get the mode, even when no region is
                    // displayed.
                    for (auto* r : preset->getRegions())
                        r->setLoopMode (mode);
                }
                else if (region != nullptr)
                {
                    region->setLoopMode (mode);
                }
                updateWaveformControls();
                break;
            }

            case zoomItem:
                if (region != nullptr)
                {
                    region->updateWaveformZoomInfo();
                    updateWaveformControls();
                }
                break;

            case trackRegionsItem:
                toggle (Preset::trackCurrentRegionsInViewer);
                break;

            case fullScreenItem:
                // The viewer is switched first and the preset then stores the editor's own flag,
                // so the saved value is the mode the editor really ended up in.
                setWaveformViewerFullScreenModeEnabled (! pp.getParamValue<bool> (Preset::waveformViewerIsFullScreen));
                pp.setParamValue<bool> (Preset::waveformViewerIsFullScreen, waveformViewerFullScreen);
                needsFullUpdate.store (true);
                break;

            case reverseItem:
                if (region != nullptr)
                {
                    // The new value is worked out from the displayed region alone. In batch mode
                    // one value is passed on for all, so regions that differed before end up alike
                    // instead of each being flipped.
                    preset->setRegionParam<bool> (Region::reversePlayback, ! region->getParams().getParamValue<bool> (Region::reversePlayback),
                                                  context.batch);
                    needsFullUpdate.store (true);
                }
                break;

            case snapItem:
                if (region != nullptr)
                {
                    preset->setRegionParam<bool> (Region::searchZeroCrossings,
                                                  ! region->getParams().getParamValue<bool> (Region::searchZeroCrossings), context.batch);
                    // Read again after the change: markers move only when snapping was just turned
                    // on. Turning it off leaves them where they are.
                    if (region->getParams().getParamValue<bool> (Region::searchZeroCrossings))
                    {
                        const auto snap = [] (Region& r)
                        {
                            r.setSampleMarkerParamToNearestZeroCrossing (Region::loopStart);
                            r.setSampleMarkerParamToNearestZeroCrossing (Region::loopEnd);
                        };
                        // Moves the loop points of the same regions the flag was meant for, so
                        // that flag and markers agree.
                        if (context.batch)
                            for (auto* r : preset->getRegions())
                                snap (*r);
                        else
                            snap (*region);
                    }
                    needsFullUpdate.store (true);
                }
                break;

            case sequentialItem:
            case harmonicItem:
                // The result doubles as the mapping mode, which is why mapSingleSample compares it
                // with sequentialItem.
                mapSingleSample (result, context.numSamples);
                break;

            default:
                break;
        }

        // Reached by each result except 0, including the default case, so a click on the transpose
        // slider is reported as well.
        processor.smoothParameterChanged();
    }

    // Slices the only sample of the sound into regions across the keyboard, at onsets for
    // sequential mapping or at detected notes for harmonic mapping. It runs to the end on the
    // calling thread, without the file task or its overlay.
    void VirorovMainEditor::mapSingleSample (int mode, int numSamplesWhenBuilt)
    {
        if (numSamplesWhenBuilt != 1)
            return;

        const auto preset = processor.getActivePreset();
        if (preset == nullptr)
            return;

        const bool sequential = mode == sequentialItem;
        OnsetDetector onsets;
        NoteDetector notes;
        // Binds whichever detector is needed to their common base, so the install check is written
        // once. The cast gives both branches the same reference type, so no detector is copied.
        const ChildProcessUser& detector = sequential ? static_cast<const ChildProcessUser&> (onsets) : notes;
        // Checked before processing is suspended, so this early return has nothing to restore.
        if (! detector.isInstalled())
        {
            detector.showMissingDependanciesErrorWindow();
            return;
        }

        const bool wasSuspended = processor.isSuspended();
        // The regions of the active preset are about to be replaced, and audio must not be
        // rendered from them meanwhile.
        processor.suspendProcessing (true);

        const bool ok = sequential ? KeyMapper::sliceSampleToOnsets (*preset, onsets) : KeyMapper::sliceSampleToRegions (*preset, notes);
        if (ok)
        {
            // Order matters: the gaps between the new key ranges are closed first, then the synth
            // is updated from the finished regions, all before processing resumes.
            KeyMapper::fillInPlayableRangeKeyboardGaps (*preset);
            processor.updateSynth();
        }
        else
        {
            showAlert (juce::MessageBoxIconType::WarningIcon, "Slice Sample",
                       sequential ? "Failed to process sample for sequential key mapping."
                                  : "Failed to process sample for harmonic key mapping.");
        }

        // Success and failure both come through here, so the earlier state is restored in either
        // case.
        processor.suspendProcessing (wasSuspended);
        updateWaveformControls();
        needsFullUpdate.store (true);
    }

    //==============================================================================
    juce::PopupMenu VirorovMainEditor::buildPortamentoOptionsMenu (bool& routedWhenBuilt, bool& palindromeWhenBuilt)
    {
        // Without a preset the menu is empty and the two output flags are not written, so the
        // caller must give them a starting value.
        juce::PopupMenu menu;
        const auto preset = processor.getActivePreset();
        if (preset == nullptr)
            return menu;

        auto& pp = preset->getParams();
        // Both flags go back to the handler, which sets the opposite of what the ticks showed.
        palindromeWhenBuilt = pp.getParamValue<bool> (Preset::portamentoPalindrome);
        routedWhenBuilt = pp.getParamValue<bool> (Preset::routePortamentoControlsToFilterEnvelope);

        menu.addSectionHeader ("Portamento Options");
        menu.addItem (1, "Palindrome", true, palindromeWhenBuilt);
        menu.addItem (2, "Route to Filter Envelope Controls", true, routedWhenBuilt);

        // While portamento follows the filter envelope controls, its own timing sliders are left
        // out of the menu.
        if (! routedWhenBuilt)
        {
            menu.addSectionHeader ("Portamento Timing Controls");
            // Ties each caption to its slider and parameter. The sliders say rise and fall where
            // the parameters say attack and release.
            const std::tuple<const char*, juce::Slider*, int> pairs[] = {
                { "Rise Time", portamentoRiseTimeSlider.get(), Preset::portamentoAttackTime },
                { "Rise Curve", portamentoRiseCurveSlider.get(), Preset::portamentoAttackCurve },
                { "Fall Time", portamentoFallTimeSlider.get(), Preset::portamentoReleaseTime },
                { "Fall Curve", portamentoFallCurveSlider.get(), Preset::portamentoReleaseCurve } };
            for (auto [text, slider, index] : pairs)
            {
                menu.addItem (-1, text, false, true);
                // The slider works in normalised values. It is set without notification, so that
                // opening the menu does not write the value back as if the user had moved it.
                slider->setValue (pp.getNormalizedParamValue<float> (index), juce::dontSendNotification);
                // The shared ID of -1 is no choice: the caption is disabled and the slider does
                // not trigger the item.
                menu.addCustomItem (-1, *slider, 80, 24, false);
            }
        }
        return menu;
    }

    void VirorovMainEditor::handlePortamentoOptionsResult (int result, bool routedWhenBuilt, bool palindromeWhenBuilt)
    {
        const auto preset = processor.getActivePreset();
        if (preset == nullptr)
            return;

        auto& pp = preset->getParams();
        if (result == 1)
        {
            pp.setParamValue<bool> (Preset::portamentoPalindrome, ! palindromeWhenBuilt);
        }
        else if (result == 2)
        {
            pp.setParamValue<bool> (Preset::routePortamentoControlsToFilterEnvelope, ! routedWhenBuilt);
            // Only switching the routing on copies the filter envelope values over; switching it
            // off leaves the portamento values as they last were.
            if (! routedWhenBuilt)
                routeFilterEnvelopeToPortamento();
        }

        if (result != 0)
            processor.smoothParameterChanged();
    }
}
