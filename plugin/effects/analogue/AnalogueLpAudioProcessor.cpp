/*
 * Filters a block through one shared set of ramps, with a separate state for each channel.
 * Parameter changes wait until processBlock or skipBlock takes them and sets new ramp targets;
 * processBlock then writes the ramps out as runs of sample positions and passes the channels over
 * them. prepareToPlay has to come first: without states, processBlock leaves the buffer as it is.
 */
#include "plugin/effects/analogue/AnalogueLpAudioProcessor.h"

#include "plugin/effects/ui/EffectPanels.h"

#include "plugin/dsp/Decibels.h"

#include <cmath>

namespace
{
    // The entries have to follow the order of the Parameters enum; the assertion below checks
    // their count but not their order.
    const PlainEffectProcessor::ParameterInfo filterParameters[] =
    {
        { "Frequency",  1.0f,  0.0f,    1.0f,  0 },
        { "Resonance",  0.0f,  0.0f,    1.0f,  0 },
        { "Saturation", 0.0f,  0.0f,    1.0f,  0 },
        { "Gain",       0.0f, -96.0f,  12.0f,  0 },     // decibels
        { "Mode",       1.0f,  0.0f,    2.0f,  3 },     // off, low-pass, high-pass
    };

    static_assert (sizeof (filterParameters) / sizeof (filterParameters[0]) == AnalogueLpAudioProcessor::numParams,
                   "one entry per parameter");
}

// A negative channel count becomes 0, so the array size in prepareToPlay cannot wrap to a huge
// one.
AnalogueLpAudioProcessor::AnalogueLpAudioProcessor (int channels)
    : PlainEffectProcessor (channels, filterParameters, numParams, getPluginDescription),
      numChannels (juce::jmax (0, channels)),
      filter ((float) getSampleRate())
{
    loadDefaults();
    filter.mode = 1;
    filter.envelopeAmount.setValue (0.0f, 0);
}

AnalogueLpAudioProcessor::~AnalogueLpAudioProcessor() = default;

juce::PluginDescription AnalogueLpAudioProcessor::getPluginDescription()
{
    return makeDescription ("Analogue Filter", "Standard Tarvo analogue filter fx", "V1", "IntAnalLP", 9);
}

float AnalogueLpAudioProcessor::frequencyToHz (float normalised) noexcept
{
    // Three decades up from 20 Hz: 0 gives 20, 0.5 about 632 and 1 gives 20000.
    return 20.0f * std::pow (10.0f, 3.0f * normalised);
}

juce::String AnalogueLpAudioProcessor::getTextForValue (int index, float value) const
{
    switch (index)
    {
        case frequencyParam:
        {
            const float hz = frequencyToHz (value);
            return hz < 1000.0f ? juce::String (hz, 2) + " Hz"
                                : juce::String (hz * 0.001f, 2) + " kHz";
        }

        case resonanceParam:
        case saturationParam:
            return juce::String (value * 100.0f, 2) + "%";

        case gainParam:
            return juce::String (value, 1) + " dB";

        case modeParam:
            // The cast drops the fraction, as in updateFilterParameters, so the text names the
            // mode in use: 1.9 reads LP.
            switch ((int) value)
            {
                case 0:  return "Off";
                case 1:  return "LP";
                case 2:  return "HP";
                default: return {};
            }

        default:
            return {};
    }
}

//==============================================================================
void AnalogueLpAudioProcessor::prepareToPlay (double sampleRate, int)
{
    releaseResources();
    // Makes the first block or skip set the ramps afresh with the length computed below: 220
    // samples at 22050 Hz, the half sample dropped.
    markAllParametersChanged();

    filter.clearState();
    filter.setSampleRate ((float) sampleRate);
    rampLength = (int) (sampleRate * 0.01);

    states.reset (new AnalogueFilter::State[(size_t) numChannels]);
}

void AnalogueLpAudioProcessor::releaseResources()
{
    states.reset();
}

void AnalogueLpAudioProcessor::updateFilterParameters() noexcept
{
    const auto length = (uint32_t) juce::jmax (0, rampLength);

    filter.cutoff.setValue (frequencyToHz (getStoredValue (frequencyParam)), length);
    // Resonance runs from 0 to 4. Drive is logarithmic: saturation 0 gives 0.1, 0.5 gives 1 and 1
    // gives 10. The mode has no ramp and switches at once.
    filter.resonance.setValue (4.0f * getStoredValue (resonanceParam), length);
    filter.drive.setValue (std::pow (10.0f, 2.0f * getStoredValue (saturationParam) - 1.0f), length);
    filter.outputGain.setValue (DSP::decibelsToGain (getStoredValue (gainParam)), length);
    filter.mode = (int) getStoredValue (modeParam);
}

void AnalogueLpAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    if (states == nullptr)
        return;

    if (takeChangedParameters() != 0)
        updateFilterParameters();

    // Channels beyond numChannels have no state and pass unfiltered.
    const int channels = juce::jmin (numChannels, buffer.getNumChannels());
    auto* const* data = buffer.getArrayOfWritePointers();
    const int numSamples = buffer.getNumSamples();

    if (filter.mode == 0)
    {
        // Off: the ramps move on as they would, nothing is filtered.
        for (int i = 0; i < numSamples; ++i)
        {
            filter.cutoff.advance();
            filter.resonance.advance();
            filter.drive.advance();
            filter.envelopeAmount.advance();
            filter.outputGain.advance();
        }

        return;
    }

    // The ramps are stepped for a run of sample positions first; then each channel pair passes
    // the ladder over the whole run with its state held in registers.
    constexpr int runLength = 64;
    // The channels share the ramps, so these step once per sample position here; stepping them in
    // each channel's pass would make them run too fast.
    AnalogueFilter::SamplePosition positions[runLength];
    // No cut-off from frequencyToHz is negative, so -1 makes the first sample of a block compute
    // the coefficient.
    float coefficientCutoff = -1.0f, coefficientAmount = 0.0f, coefficient = 0.0f;

    for (int start = 0; start < numSamples; start += runLength)
    {
        const int length = juce::jmin (runLength, numSamples - start);

        for (int i = 0; i < length; ++i)
        {
            filter.cutoff.advance();
            filter.resonance.advance();
            filter.drive.advance();
            filter.envelopeAmount.advance();
            const float gain = filter.outputGain.advance();

            // The coefficient (an exponential) changes only while the cut-off glides. The
            // effect does not run the filter envelope: its amount is 0 and its value 1.
            if (filter.cutoff.current != coefficientCutoff || filter.envelopeAmount.current != coefficientAmount)
            {
                coefficientCutoff = filter.cutoff.current;
                coefficientAmount = filter.envelopeAmount.current;
                coefficient = filter.coefficient (1.0f);
            }

            // The last two fields carry the output gain for high-pass and low-pass; the mode not
            // chosen gets 0.
            positions[i] = { filter.drive.current, filter.resonance.current, coefficient,
                             filter.mode == 2 ? gain : 0.0f, filter.mode == 1 ? gain : 0.0f };
        }

        int c = 0;

        // Five channels go as 0 and 1, 2 and 3, then 4 alone: c carries on from this loop into the
        // next.
        for (; c + 1 < channels; c += 2)
            filter.processStereoRun (positions, data[c] + start, data[c + 1] + start, length,
                                     states[(size_t) c], states[(size_t) c + 1]);

        for (; c < channels; ++c)
            filter.processRun (positions, data[c] + start, length, states[(size_t) c]);
    }
}

bool AnalogueLpAudioProcessor::skipBlock (int numSamples)
{
    if (states == nullptr)
        return true;

    if (takeChangedParameters() != 0)
        updateFilterParameters();

    // Clamped before the cast, since a negative count would turn into a huge unsigned one.
    const auto n = (uint32_t) juce::jmax (0, numSamples);

    for (auto* ramp : { &filter.cutoff, &filter.resonance, &filter.drive, &filter.envelopeAmount, &filter.outputGain })
        ramp->advanceBy (n);

    return true;
}

void AnalogueLpAudioProcessor::wakeFromSkip()
{
    // The states still hold audio from before the skip, which would otherwise leak into the new
    // signal. The ramps are left alone, as skipBlock has kept them moving.
    if (states != nullptr)
        for (int c = 0; c < numChannels; ++c)
            states[(size_t) c].clear();
}

juce::AudioProcessorEditor* AnalogueLpAudioProcessor::createEditor()
{
    return EffectPanels::createAnalogueFilterPanel (*this);
}
