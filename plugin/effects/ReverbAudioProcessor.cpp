/*
 * Connects seven 0..1 parameters to a reverb engine that exists only between prepareToPlay and
 * releaseResources. Preparation builds the engine and applies every stored value; after that, both
 * processed and skipped blocks first apply just the parameters whose change bits are set.
 * applyParameter maps each position to the unit its setter takes. Parameter changes made while
 * there is no engine stay in the base class's values and reach the next engine through
 * prepareToPlay.
 */
#include "plugin/effects/ReverbAudioProcessor.h"

#include "plugin/effects/ui/EffectPanels.h"

#include <cmath>

namespace
{
    // The row order must match the parameter indices that applyParameter switches on; the
    // assertion below checks only the number of rows.
    const PlainEffectProcessor::ParameterInfo reverbParameters[] =
    {
        { "Low Decay",  0.84f,  0.0f, 1.0f, 0 },
        { "High Decay", 0.764f, 0.0f, 1.0f, 0 },
        { "Size",       0.54f,  0.0f, 1.0f, 0 },
        { "PreDelay",   0.0f,   0.0f, 1.0f, 0 },
        { "Width",      1.0f,   0.0f, 1.0f, 0 },
        { "Feedback",   0.35f,  0.0f, 1.0f, 0 },
        { "Mix",        0.51f,  0.0f, 1.0f, 0 },
    };

    static_assert (sizeof (reverbParameters) / sizeof (reverbParameters[0]) == ReverbAudioProcessor::numParams,
                   "one entry per parameter");

    // Linear: x = 0.25 in a range from 2 to 6 gives 3.
    float mapRange (juce::Range<float> range, float x) noexcept
    {
        return range.getStart() + x * range.getLength();
    }
}

ReverbAudioProcessor::ReverbAudioProcessor()
    : PlainEffectProcessor (2, reverbParameters, numParams, getPluginDescription)
{
    // The base constructor has already stored these defaults; going through setParameter also
    // raises their change bits.
    for (int index : { 0, 1, 2, 3, 6, 5, 4 })
        setParameter (index, reverbParameters[index].defaultValue);
}

ReverbAudioProcessor::~ReverbAudioProcessor() = default;

juce::PluginDescription ReverbAudioProcessor::getPluginDescription()
{
    return makeDescription ("Reverb", "Standard Korvanthell Reverb FX", "V1", "IntRv", 5);
}

void ReverbAudioProcessor::prepareToPlay (double sampleRate, int)
{
    reverb = std::make_unique<DSP::TarvoVerb> ((float) sampleRate, getTotalNumInputChannels(), getTotalNumOutputChannels());

    // The pending bits are dropped because the loop applies every parameter anyway. Taking them
    // before the values are read matters: a change arriving during the loop raises its bit again
    // and is applied with the next block, whereas clearing afterwards could lose it.
    takeChangedParameters();

    for (int i = 0; i < numParams; ++i)
        applyParameter (i);

    reverb->reset();
}

void ReverbAudioProcessor::releaseResources()
{
    reverb.reset();
}

void ReverbAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    if (reverb == nullptr)
        return;

    // Done before the width check, so changes reach the engine even when the buffer is then left
    // alone.
    applyChangedParameters();

    // A buffer narrower than the configuration (a host that ignores the layout) is left alone
    // rather than read past its channels.
    if (buffer.getNumChannels() < juce::jmax (reverb->getNumInputChannels(), reverb->getNumOutputChannels()))
        return;

    reverb->processBlock (buffer.getArrayOfWritePointers(), buffer.getNumSamples());
}

bool ReverbAudioProcessor::skipBlock (int numSamples)
{
    if (reverb != nullptr)
    {
        // Settings keep following the parameters while blocks are skipped, so no changes pile up
        // until processing resumes.
        applyChangedParameters();
        reverb->skip (numSamples);
    }

    return true;
}

void ReverbAudioProcessor::wakeFromSkip()
{
    if (reverb != nullptr)
        reverb->silence();
}

void ReverbAudioProcessor::applyChangedParameters()
{
    const uint32_t changed = takeChangedParameters();

    // A mask of 68, for example, has bits 2 and 6 set and applies only those two parameters.
    for (int i = 0; i < numParams; ++i)
        if ((changed & (1u << i)) != 0)
            applyParameter (i);
}

void ReverbAudioProcessor::applyParameter (int index)
{
    const float x = getStoredValue (index);

    switch (index)
    {
        case lowDecayParam:
            // x picks a decibel value linearly, and the power turns it into a gain factor, so
            // equal steps of x multiply the gain by equal ratios.
            reverb->setLowShelfGain (std::pow (DSP::TarvoVerb::dBBase, mapRange (DSP::TarvoVerb::LO_DAMP_GAIN_RANGE_dB, x)));
            break;
        case highDecayParam:
            reverb->setHighShelfGain (std::pow (DSP::TarvoVerb::dBBase, mapRange (DSP::TarvoVerb::HI_DAMP_GAIN_RANGE_dB, x)));
            break;
        case sizeParam:
            reverb->setSize_seconds (mapRange (DSP::TarvoVerb::SIZE_RANGE, x));
            break;
        case preDelayParam:
            // The range is in seconds and the setter takes samples: 0.1 s at 48000 Hz is 4800. The
            // result depends on the sample rate, one reason why prepareToPlay applies all
            // parameters again.
            reverb->setPreDelay_samples (mapRange (DSP::TarvoVerb::PRE_DELAY_RANGE_seconds, x) * reverb->getSampleRate());
            break;
        case widthParam:
            reverb->setWidth (mapRange (DSP::TarvoVerb::WIDTH_RANGE, x));
            break;
        case feedbackParam:
            reverb->setFeedback (mapRange (DSP::TarvoVerb::FEEDBACK_RANGE, x));
            break;
        case mixParam:
            reverb->setMix (mapRange (DSP::TarvoVerb::MIX_RANGE, x));
            break;
        default:
            break;
    }
}

juce::AudioProcessorEditor* ReverbAudioProcessor::createEditor()
{
    return EffectPanels::createReverbPanel (*this);
}
