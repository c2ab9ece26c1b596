#include "plugin/effects/DelayAudioProcessor.h"

#include "plugin/effects/ui/EffectPanels.h"

#include "plugin/dsp/Decibels.h"
#include "plugin/dsp/LedgerNote.h"

#include <cmath>

namespace
{
    const PlainEffectProcessor::ParameterInfo delayParameters[] =
    {
        { "Mix",        0.2f, 0.0f, 1.0f, 0 },
        { "Delay",      0.5f, 0.0f, 1.0f, 0 },
        { "Feedback",   0.0f, 0.0f, 1.0f, 0 },
        { "Saturation", 0.1f, 0.0f, 1.0f, 0 },
        { "Low Cut",    0.0f, 0.0f, 1.0f, 0 },
        { "High Cut",   1.0f, 0.0f, 1.0f, 0 },
        { "Tempo Sync", 1.0f, 0.0f, 1.0f, 2 },
        { "Sync Type",  0.0f, 0.0f, 2.0f, 3 },
    };

    static_assert (sizeof (delayParameters) / sizeof (delayParameters[0]) == DelayAudioProcessor::numParams,
                   "one entry per parameter");

    bool isOn (float value) noexcept { return value >= 0.5f; }

    /** The note value of a normalised Delay setting as a power of two of a bar: 0 (a bar)
        down to -5 (1/32). */
    int notePower (float delay) noexcept
    {
        return (int) std::trunc (-5.0f * delay);
    }
}

DelayAudioProcessor::DelayAudioProcessor (int numChannels, float)
    : PlainEffectProcessor (numChannels, delayParameters, numParams, getPluginDescription)
{
    loadDefaults();
}

DelayAudioProcessor::~DelayAudioProcessor() = default;

juce::PluginDescription DelayAudioProcessor::getPluginDescription()
{
    return makeDescription ("Delay", "Standard Tarvo delay fx", "2.0", "IntDl", 3);
}

//==============================================================================
double DelayAudioProcessor::getSyncedBeats (float delayValue, float syncType, int barBeats)
{
    const double bars = LedgerNote::getLengthInBars (notePower (delayValue), syncType == 1.0f, syncType == 2.0f);
    const double beats = (barBeats > 0 ? barBeats : 4) * bars;
    return beats > 0.0 ? beats : 1.0;
}

double DelayAudioProcessor::getDelayTime_mS (float delayValue, bool synced, float syncType, double bpm, int barBeats)
{
    if (! synced)
        return DSP::Delay::DELAY_TIME_RANGE_mS.getStart() + DSP::Delay::DELAY_TIME_RANGE_mS.getLength() * delayValue;

    return getSyncedBeats (delayValue, syncType, barBeats) * 60000.0 / DSP::TempoSync::limitTempo (bpm);
}

double DelayAudioProcessor::getLongestDelayTime_mS (double rate)
{
    // The echo is read between two samples up to the ring's length back; a few samples of
    // margin keep the single-precision times the delay line works with inside it.
    constexpr double longestFrames = DSP::Delay::ringSize - 4;
    return rate > 0.0 ? longestFrames * 1000.0 / rate : 0.0;
}

juce::String DelayAudioProcessor::getTextForValue (int index, float value) const
{
    switch (index)
    {
        case mixParam:
            return formatNumber (value * 100.0f) + " %";

        case delayParam:
        {
            if (! isOn (getStoredValue (tempoSyncParam)))
                return formatNumber (value) + " %";

            const float syncType = getStoredValue (syncTypeParam);
            juce::String text = "1/" + juce::String (1 << -notePower (value));

            if (syncType == 0.0f)       text << " Note";
            else if (syncType == 1.0f)  text << " Dotted";
            else if (syncType == 2.0f)  text << " Triplet";

            return text;
        }

        case feedbackParam:     return formatNumber (value) + " %";
        case saturationParam:   return formatNumber (value);
        case lowCutParam:
        case highCutParam:      return formatNumber (value) + " Hz";
        case tempoSyncParam:    return isOn (value) ? "Synced" : "Free";

        case syncTypeParam:
            if (value == 0.0f)  return "Note";
            if (value == 1.0f)  return "Dotted";
            if (value == 2.0f)  return "Triplet";
            return {};

        default:
            return {};
    }
}

//==============================================================================
void DelayAudioProcessor::prepareToPlay (double rate, int)
{
    releaseResources();

    sampleRate = rate;
    delay = std::make_unique<DSP::Delay> ((float) rate, getTotalNumInputChannels(), true, true);
    delay->setTempo (hostTempo);
    appliedBeatsPerBar = beatsPerBar;

    takeChangedParameters();

    for (int i = 0; i < numParams; ++i)
        applyParameter (i);

    delay->reset();

    // The host's tempo is known only once it processes; a synced time that differs from the
    // one assumed here starts at its place rather than gliding there from silence.
    snapDelayTimeOnNextBlock = true;
}

void DelayAudioProcessor::releaseResources()
{
    delay.reset();
}

void DelayAudioProcessor::readPlayHead() noexcept
{
    double bpm = 120.0;
    int numerator = 4;

    if (auto* head = getPlayHead())
    {
        if (const auto position = head->getPosition())
        {
            if (const auto reported = position->getBpm())
                bpm = DSP::TempoSync::limitTempo (*reported);

            if (const auto signature = position->getTimeSignature())
                if (signature->numerator > 0)
                    numerator = signature->numerator;
        }
    }

    hostTempo = bpm;
    beatsPerBar = numerator;
}

void DelayAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    if (delay == nullptr)
        return;

    applyChanges();

    const int numChannels = juce::jmin (buffer.getNumChannels(), delay->getNumChannels());
    delay->processBuffer (const_cast<float**> (buffer.getArrayOfWritePointers()), numChannels, buffer.getNumSamples());
}

bool DelayAudioProcessor::skipBlock (int numSamples)
{
    if (delay != nullptr)
    {
        applyChanges();
        delay->skip (numSamples);
    }

    return true;
}

void DelayAudioProcessor::wakeFromSkip()
{
    if (delay != nullptr)
        delay->silence();
}

double DelayAudioProcessor::getMemorySeconds() const
{
    return delay != nullptr ? delay->getTargetDelayTime_mS() / 1000.0 : 0.0;
}

void DelayAudioProcessor::applyChanges()
{
    readPlayHead();

    uint32_t changed = takeChangedParameters();

    if (beatsPerBar != appliedBeatsPerBar)
    {
        appliedBeatsPerBar = beatsPerBar;
        changed |= 1u << delayParam;
    }

    if (hostTempo != delay->getTempo())
    {
        delay->setTempo (hostTempo);
        // The longest note a synced time may hold depends on the tempo.
        changed |= 1u << delayParam;
    }

    for (int i = 0; i < numParams; ++i)
        if ((changed & (1u << i)) != 0)
            applyParameter (i);

    if (snapDelayTimeOnNextBlock)
    {
        snapDelayTimeOnNextBlock = false;

        if (delay->getCurrentDelayTime_mS() != delay->getTargetDelayTime_mS())
            delay->reset();
    }
}

float DelayAudioProcessor::cutoffFor (float normalised) const noexcept
{
    const float fc = DSP::decibelsToGain (DSP::Delay::FILTER_RANGE_LOG.getStart()
                                          + DSP::Delay::FILTER_RANGE_LOG.getLength() * normalised);

    // The one-pole cuts turn unstable at and above half the sample rate; at rates below 40 kHz
    // the top of the range would otherwise make the echoes grow without end.
    return juce::jmin (fc, 0.45f * (float) sampleRate);
}

void DelayAudioProcessor::applyParameter (int index)
{
    const float value = getStoredValue (index);

    switch (index)
    {
        case mixParam:          delay->setMix (value); break;
        case feedbackParam:     delay->setFeedback ((100.0f * value) / 100.0f); break;
        case saturationParam:   delay->setSaturation (value); break;
        case lowCutParam:       delay->setLowCut_Hz (cutoffFor (value)); break;
        case highCutParam:      delay->setHighCut_Hz (cutoffFor (value)); break;
        case delayParam:
        case tempoSyncParam:
        case syncTypeParam:     applyDelayTime(); break;
        default:                break;
    }
}

void DelayAudioProcessor::applyDelayTime()
{
    const float value = getStoredValue (delayParam);

    if (isOn (getStoredValue (tempoSyncParam)))
    {
        // The delay line keeps the beats and follows later tempo changes by itself.
        // A whole bar of many beats at a slow tempo lasts longer than the ring holds; such a
        // time is cut to the ring's length rather than read from beyond it.
        const double beats = getSyncedBeats (value, getStoredValue (syncTypeParam), appliedBeatsPerBar);
        const double longestBeats = getLongestDelayTime_mS (sampleRate) * delay->getTempo() / 60000.0;
        delay->setShouldBeTempoSynced (true);
        delay->setNoteValue ((float) juce::jmin (beats, longestBeats));
    }
    else
    {
        delay->setShouldBeTempoSynced (false);
        delay->setDelayTime_mS ((float) getDelayTime_mS (value, false, 0.0f, hostTempo, appliedBeatsPerBar));
    }
}

juce::AudioProcessorEditor* DelayAudioProcessor::createEditor()
{
    return EffectPanels::createDelayPanel (*this);
}
