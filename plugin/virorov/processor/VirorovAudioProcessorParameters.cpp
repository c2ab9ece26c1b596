// The sampler processor's 20 host parameters: each is a view of one parameter of the active
// preset, normalised to 0..1. Hosts may read and write them from any thread, the audio thread
// included: each access reads the active preset through the hand-over's reader (no lock, no
// allocation) and touches one value.

#include "plugin/virorov/processor/VirorovAudioProcessor.h"

#include <array>

namespace KVVirorov
{
    namespace
    {
        struct HostParameterInfo
        {
            const char* name;
            int presetParameter;
        };

        constexpr std::array<HostParameterInfo, VirorovAudioProcessor::numHostParameters> hostParameterTable
        {{
            { "Cutoff",             Preset::filterCutoff },
            { "Envelope",           Preset::filterEnvelopeAmount },
            { "FilterAttackTime",   Preset::filterAttackTime },
            { "FilterDecayTime",    Preset::filterDecayTime },
            { "FilterSustainTime",  Preset::filterSustainLevel },     // the filter's sustain level
            { "FilterReleaseTime",  Preset::filterReleaseTime },
            { "LFO 1 Low Rate",     Preset::lfo1LowRate },
            { "LFO 1 Low Depth",    Preset::lfo1LowDepth },
            { "LFO 1 High Rate",    Preset::lfo1HighRate },
            { "LFO 1 High Depth",   Preset::lfo1HighDepth },
            { "LFO 2 Rate",         Preset::lfo2Rate },
            { "LFO 2 Depth",        Preset::lfo2Depth },
            { "VoiceSpread",        Preset::spread },
            { "FilterResonance",    Preset::filterResonance },
            { "FilterSaturation",   Preset::filterSaturation },
            { "FilterAttackCurve",  Preset::filterAttackCurve },
            { "FilterDecayCurve",   Preset::filterDecayCurve },
            { "FilterReleaseCurve", Preset::filterReleaseCurve },
            { "FilterGain",         Preset::filterGain },
            { "FilterMix",          Preset::filterMix },
        }};
    }

    /** One host parameter; its value lives in the active preset. */
    class VirorovAudioProcessor::HostParameter : public juce::AudioPluginInstance::HostedParameter
    {
    public:
        HostParameter (VirorovAudioProcessor& p, int hostIndex) : processor (p), index (hostIndex) {}

        float getValue() const override                             { return processor.getHostParameterValue (index); }
        void setValue (float newValue) override                     { processor.setHostParameterValue (index, newValue); }
        float getDefaultValue() const override                      { return getHostParameterDefault (index); }
        juce::String getName (int maximumLength) const override     { return getHostParameterName (index).substring (0, maximumLength); }
        juce::String getLabel() const override                      { return {}; }
        juce::String getText (float, int) const override            { return {}; }
        float getValueForText (const juce::String& text) const override { return juce::jlimit (0.0f, 1.0f, text.getFloatValue()); }
        bool isAutomatable() const override                         { return true; }
        juce::String getParameterID() const override                { return getHostParameterName (index); }

    private:
        VirorovAudioProcessor& processor;
        const int index;
    };

    void VirorovAudioProcessor::addHostedParameters()
    {
        // The defaults are worked out once, here on the message thread, before any host asks.
        getHostParameterDefault (0);

        for (int h = 0; h < numHostParameters; ++h)
            addHostedParameter (std::make_unique<HostParameter> (*this, h));
    }

    int VirorovAudioProcessor::getSoundParamForAutomatableParam (int h) noexcept
    {
        return juce::isPositiveAndBelow (h, numHostParameters) ? hostParameterTable[(size_t) h].presetParameter : -1;
    }

    int VirorovAudioProcessor::getAutomatableParamForSoundParam (int p) noexcept
    {
        for (int h = 0; h < numHostParameters; ++h)
            if (hostParameterTable[(size_t) h].presetParameter == p)
                return h;

        return -1;
    }

    juce::String VirorovAudioProcessor::getHostParameterName (int h)
    {
        return juce::isPositiveAndBelow (h, numHostParameters) ? juce::String (hostParameterTable[(size_t) h].name) : juce::String();
    }

    float VirorovAudioProcessor::getHostParameterDefault (int h)
    {
        // A fresh instance plays the built-in instrument, whose preset has every parameter at
        // the preset's own default: those values are the host parameters' defaults.
        static const auto defaults = []
        {
            std::array<float, numHostParameters> values {};
            Sound sound;
            const Preset preset (sound);

            for (int i = 0; i < numHostParameters; ++i)
                values[(size_t) i] = preset.getParams().getNormalizedParamValue<float> (getSoundParamForAutomatableParam (i));

            return values;
        }();

        return juce::isPositiveAndBelow (h, numHostParameters) ? defaults[(size_t) h] : 0.0f;
    }

    float VirorovAudioProcessor::getHostParameterValue (int h) const
    {
        const auto p = getSoundParamForAutomatableParam (h);
        const ActivePresetHandOver::Reader preset (activePreset);

        if (p < 0)
            return 0.0f;

        // Before the built-in instrument is loaded, the host sees what it will play.
        if (! preset)
            return getHostParameterDefault (h);

        return preset->getParams().getNormalizedParamValue<float> (p);
    }

    void VirorovAudioProcessor::setHostParameterValue (int h, float value)
    {
        const auto p = getSoundParamForAutomatableParam (h);
        const ActivePresetHandOver::Reader preset (activePreset);

        if (p < 0 || ! preset || ! std::isfinite (value))
            return;

        preset->getParams().setParamWithNormalizedValue<float> (p, juce::jlimit (0.0f, 1.0f, value));
        synth.smoothParameterChanged();
    }

    juce::String VirorovAudioProcessor::getStateHeader()
    {
        return getStaticName().removeCharacters (" ") + "-state";
    }
}
