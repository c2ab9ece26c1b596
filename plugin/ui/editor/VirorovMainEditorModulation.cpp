// Right-click menus of the sampler editor: modulation routing by source and by target, the
// parameter choice of the effect knobs, MIDI learn for each, and the answers the knob skins
// ask for while painting.

#include "plugin/ui/editor/VirorovMainEditor.h"

#include "plugin/ui/editor/EffectParameterAccess.h"
#include "plugin/virorov/processor/VirorovAudioProcessor.h"

namespace KVVirorov
{
    namespace
    {
        // Kept well above the routing entries, which number from 1. The handlers test these IDs
        // first, so a routing list long enough to reach 3001 would have that entry taken for MIDI
        // learn.
        enum ModMenuIds { midiLearnItem = 3001, syncRateItem = 5111, syncRateModeItem = 5112 };

        // The entry reads "Unlearn" once a mapping exists, but the handlers call ShowMappings in
        // both cases.
        juce::String learnText (bool mapped)
        {
            return TRANS (mapped ? "MIDI Unlearn" : "MIDI Learn");
        }
    }

    //==============================================================================
    juce::PopupMenu VirorovMainEditor::buildModSourceMappingList (Preset::ModSource source, juce::Component& control, int& hostParameter)
    {
        // Lists all routable parameters for one modulation source, with a tick on those already
        // routed. The host parameter it finds goes back to the caller, because the handler needs
        // it for MIDI learn.
        juce::PopupMenu menu;
        hostParameter = -1;
        const auto preset = processor.getActivePreset();
        if (preset == nullptr)
            return menu;

        auto& pp = preset->getParams();
        // The sync options belong to the rate of LFO 1, so they appear only when the menu is
        // opened from one of its two rate sliders.
        if (&control == lfo1HighRateSlider.get() || &control == lfo1LowRateSlider.get())
        {
            menu.addSectionHeader ("LFO 1 Options");
            menu.addItem (syncRateItem, "Sync Rate to LFO 2's Rate", true, pp.getParamValue<bool> (Preset::syncLfo1FrequencyToLfo2Frequency));
            menu.addItem (syncRateModeItem, "Sync Rate Mode to LFO 2's Rate Mode", true, pp.getParamValue<bool> (Preset::syncLfo1RateModeToLfo2RateMode));
        }

        menu.addSectionHeader ("Route " + Preset::getModSourceName (source) + " to...");
        // IDs are shifted by one, since 0 means dismissed: parameter 0 has ID 1, and the handler
        // subtracts the one again.
        for (int p = 0; p < Preset::numRoutableParams; ++p)
            menu.addItem (p + 1, pp.getParam (p)->getName(), true, preset->isParameterRouted (p, source));

        // A control that stands for no sound parameter, or one the host cannot automate, leaves -1
        // here and gets no MIDI learn entry.
        const auto parameter = parameterForSlider (&control);
        hostParameter = parameter >= 0 ? VirorovAudioProcessor::getAutomatableParamForSoundParam (parameter) : -1;
        if (hostParameter >= 0)
        {
            menu.addSeparator();
            menu.addItem (midiLearnItem, learnText (processor.getGraph().midiLearn.IsMappingExist (&processor, hostParameter)));
        }
        return menu;
    }

    // Here f and m are the states of the rate sync and the rate mode sync at the time the menu
    // opened; the sync branches set the opposite of these.
    void VirorovMainEditor::handleModSourceMappingResult (Preset::ModSource source, int result, int hostParameter, bool f, bool m)
    {
        const auto preset = processor.getActivePreset();
        if (preset == nullptr || result == 0)
            return;

        auto& pp = preset->getParams();
        if (result == syncRateModeItem)
        {
            // The two sync options exclude each other. Turning on mode sync (m false) copies the
            // sync type of LFO 2 and, if rate sync was on (f true), turns that off. Turning it off
            // sets the type of LFO 1 back to 0.
            pp.setParamValue<bool> (Preset::syncLfo1RateModeToLfo2RateMode, ! m);
            if (m)
            {
                pp.setParamValue<int> (Preset::lfo1SyncType, 0);
            }
            else
            {
                pp.setParamValue<int> (Preset::lfo1SyncType, pp.getParamValue<int> (Preset::lfo2SyncType));
                if (f)
                    pp.setParamValue<bool> (Preset::syncLfo1FrequencyToLfo2Frequency, false);
            }
            updateSoundControls();
        }
        else if (result == syncRateItem)
        {
            pp.setParamValue<bool> (Preset::syncLfo1FrequencyToLfo2Frequency, ! f);
            // The sync type of LFO 1 is reset whether rate sync goes on or off.
            pp.setParamValue<int> (Preset::lfo1SyncType, 0);
            // The other half of the exclusion: with f false and m true, rate sync comes on and
            // mode sync goes off.
            if (! f && m)
                pp.setParamValue<bool> (Preset::syncLfo1RateModeToLfo2RateMode, false);
            updateSoundControls();
        }
        else if (result == midiLearnItem)
        {
            if (hostParameter >= 0)
                processor.getGraph().midiLearn.ShowMappings (&processor, hostParameter, nullptr);
        }
        else if (result >= 1 && result <= Preset::numRoutableParams)
        {
            // Undoes the shift from the menu, so result 1 is parameter 0, and then flips the route
            // from its present state.
            const auto p = result - 1;
            preset->setParameterRouted (p, source, ! preset->isParameterRouted (p, source));
            // The knob skin shows whether a parameter is routed, so the target's slider has to be
            // painted again. A parameter without a slider is skipped.
            if (auto* slider = sliderForParameter (p))
                slider->repaint();
            // The next audio block applies the mod wheel's assignments again.
            processor.setCurrentModWheelValue (processor.getCurrentModWheelValue());
        }
    }

    void VirorovMainEditor::displayModSourceMappingList (Preset::ModSource source, juce::Component& control)
    {
        const auto preset = processor.getActivePreset();
        if (preset == nullptr)
            return;

        // Read before the menu is shown and carried into the callback, so the answer refers to the
        // ticks the user saw.
        const auto f = preset->getParams().getParamValue<bool> (Preset::syncLfo1FrequencyToLfo2Frequency);
        const auto m = preset->getParams().getParamValue<bool> (Preset::syncLfo1RateModeToLfo2RateMode);
        int hostParameter = -1;
        auto menu = buildModSourceMappingList (source, control, hostParameter);
        // Capturing this is enough, because showMenu does not call back once the editor is gone.
        showMenu (std::move (menu), control, [this, source, hostParameter, f, m] (int result)
                  { handleModSourceMappingResult (source, result, hostParameter, f, m); });
    }

    //==============================================================================
    juce::PopupMenu VirorovMainEditor::buildModTargetMappingList (int parameter, int& hostParameter)
    {
        // The counterpart of buildModSourceMappingList: one parameter is fixed and the sources are
        // listed, again with IDs shifted by one.
        juce::PopupMenu menu;
        hostParameter = -1;
        const auto preset = processor.getActivePreset();
        if (preset == nullptr)
            return menu;

        menu.addSectionHeader ("Route " + preset->getParams().getParam (parameter)->getName() + " To...");
        for (int s = 0; s < Preset::numModSources; ++s)
            menu.addItem (s + 1, Preset::getModSourceName ((Preset::ModSource) s), true, preset->isParameterRouted (parameter, (Preset::ModSource) s));

        hostParameter = VirorovAudioProcessor::getAutomatableParamForSoundParam (parameter);
        if (hostParameter >= 0)
        {
            menu.addSeparator();
            menu.addItem (midiLearnItem, learnText (processor.getGraph().midiLearn.IsMappingExist (&processor, hostParameter)));
        }
        return menu;
    }

    // A dismissed menu gives 0, which matches neither branch, so it needs no test of its own.
    void VirorovMainEditor::handleModTargetMappingResult (int parameter, int result, int hostParameter)
    {
        const auto preset = processor.getActivePreset();
        if (preset == nullptr)
            return;

        if (result == midiLearnItem)
        {
            if (hostParameter >= 0)
                processor.getGraph().midiLearn.ShowMappings (&processor, hostParameter, nullptr);
        }
        else if (result >= 1 && result <= Preset::numModSources)
        {
            // Result 1 is source 0, reversing the shift made when the menu was built.
            const auto s = (Preset::ModSource) (result - 1);
            preset->setParameterRouted (parameter, s, ! preset->isParameterRouted (parameter, s));
            if (auto* slider = sliderForParameter (parameter))
                slider->repaint();
        }
    }

    void VirorovMainEditor::displayModTargetMappingList (int parameter)
    {
        // The menu opens at the parameter's slider, so a parameter without one cannot show it.
        auto* slider = sliderForParameter (parameter);
        if (processor.getActivePreset() == nullptr || slider == nullptr)
            return;

        int hostParameter = -1;
        auto menu = buildModTargetMappingList (parameter, hostParameter);
        showMenu (std::move (menu), *slider, [this, parameter, hostParameter] (int result)
                  { handleModTargetMappingResult (parameter, result, hostParameter); });
    }

    //==============================================================================
    juce::PopupMenu VirorovMainEditor::buildFxParametersList (int control, int& current, juce::AudioProcessor*& effect)
    {
        juce::PopupMenu menu;
        current = -1;
        // Stays null on the early returns below, which is how displayFxParametersList knows that
        // there is no menu to show.
        effect = nullptr;
        const auto preset = processor.getActivePreset();
        if (preset == nullptr)
            return menu;

        const auto slot = preset->getParams().getParamValue<int> (Preset::selectedFXSlot);
        // The tests run from left to right: the effect is only looked up, and the output only set,
        // once a slot is selected and the knob is enabled.
        if (slot == -1 || ! fxKnobs[(size_t) control]->isEnabled() || (effect = getFxAudioProcessor (slot)) == nullptr)
            return menu;

        const auto n = EffectParameterAccess::count (*effect);
        const auto a = preset->getFxAssignedParameter (slot, control);
        // A knob without an assignment falls back to the parameter of its own number, if the
        // effect has one. With a = -1, knob 2 of an effect with 8 parameters gives 2, but knob 5
        // of one with 4 gives -1, and nothing is ticked.
        current = (control < n && a == -1) ? control : a;

        menu.addSectionHeader ("Select parameter to assign");
        for (int i = 0; i < n; ++i)
        {
            // Nameless parameters are left out, yet the ID still comes from the index, so the
            // remaining entries keep pointing at the right parameter.
            const auto name = EffectParameterAccess::name (*effect, i);
            if (name.isNotEmpty())
                menu.addItem (i + 1, name, true, i == current);
        }

        // MIDI learn needs a parameter behind the knob, so it is missing when current is -1.
        if (current >= 0)
        {
            menu.addSeparator();
            menu.addItem (midiLearnItem, learnText (processor.getGraph().midiLearn.IsMappingExist (effect, current)));
        }
        return menu;
    }

    void VirorovMainEditor::handleFxParametersResult (int control, int result, int current, juce::AudioProcessor* effect)
    {
        const auto preset = processor.getActivePreset();
        if (preset == nullptr || effect == nullptr)
            return;

        // The effect may have gone while the menu was open.
        const auto slot = preset->getParams().getParamValue<int> (Preset::selectedFXSlot);
        // The pointer is only compared here, not followed, so an effect that has been deleted is
        // caught before use. The same test drops the answer when another slot with a different
        // effect has been selected since.
        if (getFxAudioProcessor (slot) != effect)
            return;

        // Picking the entry already ticked changes nothing. For a knob still on its fallback this
        // means that no assignment is stored, and it keeps following its own number.
        if (result == midiLearnItem)
            processor.getGraph().midiLearn.ShowMappings (effect, current, nullptr);
        else if (result > 0 && result != current + 1)
            preset->setFxAssignedParameter (slot, control, result - 1);
    }

    void VirorovMainEditor::displayFxParametersList (int control)
    {
        int current = -1;
        juce::AudioProcessor* effect = nullptr;
        auto menu = buildFxParametersList (control, current, effect);
        if (effect == nullptr)
            return;

        // The current entry is scrolled into view in a long list. With current at -1 the sum is 0,
        // which showMenu takes as no wish.
        showMenu (std::move (menu), *fxKnobs[(size_t) control], [this, control, current, effect] (int result)
                  { handleFxParametersResult (control, result, current, effect); }, 0, nullptr, current + 1);
    }

    //==============================================================================
    bool VirorovMainEditor::isRouted (juce::Slider* slider) const
    {
        const auto preset = processor.getActivePreset();
        if (slider == nullptr || preset == nullptr)
            return false;

        // The map goes from parameter to slider, so it is searched by value. The search goes on
        // after an unrouted match, because one slider may stand for several parameters.
        for (const auto& entry : sliderForParam)
            if (entry.second == slider && preset->isParameterRoutedToAnyModSources (entry.first))
                return true;
        return false;
    }

    // Can be true only for the four time and curve knobs of the filter envelope, and only while
    // portamento is switched on in the active preset.
    bool VirorovMainEditor::isPortamentoOn (juce::Slider* slider) const
    {
        const auto preset = processor.getActivePreset();
        if (slider == nullptr || preset == nullptr || ! preset->getParams().getParamValue<bool> (Preset::portamento))
            return false;

        return slider == filterAttackTimeSlider.get() || slider == filterAttackCurveSlider.get()
            || slider == filterReleaseTimeSlider.get() || slider == filterReleaseCurveSlider.get();
    }

    // Copies the four filter envelope values into their portamento counterparts once. Later
    // changes to the filter envelope do not follow through this method, so it must be called again
    // to bring them across.
    void VirorovMainEditor::routeFilterEnvelopeToPortamento()
    {
        const auto preset = processor.getActivePreset();
        if (preset == nullptr)
            return;

        auto& pp = preset->getParams();
        const std::pair<int, int> copies[] = { { Preset::filterAttackTime, Preset::portamentoAttackTime },
                                               { Preset::filterAttackCurve, Preset::portamentoAttackCurve },
                                               { Preset::filterReleaseTime, Preset::portamentoReleaseTime },
                                               { Preset::filterReleaseCurve, Preset::portamentoReleaseCurve } };
        // Plain parameter values are copied here, not the normalised ones the sliders use, so an
        // attack time of 0.5 arrives as 0.5 as far as the target's range allows.
        for (auto [from, to] : copies)
            pp.setParamValue<float> (to, pp.getParamValue<float> (from));
    }
}
