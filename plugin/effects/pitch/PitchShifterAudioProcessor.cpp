/*
 * Shifts the pitch of incoming audio with a ZtxFx shifter and blends in the dry signal, held back
 * by the shifter's latency. prepareToPlay creates the shifter and sizes the delay ring, the dry
 * piece and the silence buffer to match it; releaseResources destroys the shifter again.
 * processBlock works only between the two and leaves the buffer untouched when shifter is null.
 * The ring and dryDelayPosition carry the dry signal from one block to the next, so they are reset
 * together.
 */
#include "plugin/effects/pitch/PitchShifterAudioProcessor.h"

#include "plugin/effects/ui/EffectPanels.h"

#include "platform/ZtxFx.h"

#include <cmath>

namespace
{
    // Rows follow the order of the Parameters enum. The value 0.5 in the first two is the centre
    // at which getPitchFactor returns 1, so the pitch stays as it is.
    const PlainEffectProcessor::ParameterInfo pitchParameters[] =
    {
        { "Pitch Semitone", 0.5f, 0.0f, 1.0f, 0 },
        { "Pitch Cent",     0.5f, 0.0f, 1.0f, 0 },
        { "Mix",            1.0f, 0.0f, 1.0f, 0 },
    };

    static_assert (sizeof (pitchParameters) / sizeof (pitchParameters[0]) == PitchShifterAudioProcessor::numParams,
                   "one entry per parameter");

    // Pieces of the dry signal are at most this long, whatever the host prepares.
    constexpr int longestPiece = 8192;

    /** The whole number of a value, toward zero. A stored float lands a hair beside the
        whole number it stands for (13/24 of the semitone range reads 0.9999999 semitones), so
        values that close count as that whole number. */
    int wholeNumberOf (double value)
    {
        // With 0.9999999 the nearest whole number is 1 and the distance 1e-7, so the result is 1;
        // 6.7 is too far from 7 and is cut to 6, and -6.7 to -6.
        const double nearest = std::round (value);
        return (int) (std::abs (value - nearest) < 1.0e-4 ? nearest : std::trunc (value));
    }
}

// The limit of 1 to 8 keeps numChannels within the eight entries of the io array in processBlock.
PitchShifterAudioProcessor::PitchShifterAudioProcessor (int channels)
    : PlainEffectProcessor (channels, pitchParameters, numParams, getPluginDescription),
      numChannels (juce::jlimit (1, 8, channels))
{
    loadDefaults();
}

PitchShifterAudioProcessor::~PitchShifterAudioProcessor()
{
    ZtxFxDestroy (shifter);
}

juce::PluginDescription PitchShifterAudioProcessor::getPluginDescription()
{
    return makeDescription ("PitchShifter", "Standard Tarvo pitch shifter fx", "V1", "IntPtchShft", 11);
}

double PitchShifterAudioProcessor::getPitchFactor (float semitone, float cent) noexcept
{
    // The exponent counts octaves. With the cent value at 0.5, a semitone value of 1 gives 2^1 =
    // 2, and 13/24 gives 2^(1/12), one semitone up.
    return std::exp2 ((semitone - 0.5) * 2.0 + (cent - 0.5) * 0.2);
}

juce::String PitchShifterAudioProcessor::getTextForValue (int index, float value) const
{
    switch (index)
    {
        case semitoneParam:     return juce::String (wholeNumberOf ((value - 0.5) * 24.0)) + " Semitones";
        case centParam:         return juce::String (wholeNumberOf ((value - 0.5) * 200.0)) + " Cent";
        case mixParam:          return juce::String (wholeNumberOf (value * 100.0)) + " %";
        default:                return {};
    }
}

//==============================================================================
void PitchShifterAudioProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    // A host may prepare again without releasing, so the old shifter is destroyed before its
    // pointer is overwritten.
    releaseResources();

    shifter = ZtxFxCreate (Ztx::ZtxFxPitchShifter, numChannels, (float) sampleRate);
    // If no shifter could be created the latency is 0, which matches the undelayed audio that
    // processBlock then passes through.
    const int latency = shifter != nullptr ? (int) ZtxFxLatencyFrames ((float) sampleRate) : 0;
    setLatencySamples (latency);

    // The ring holds exactly as many samples as the latency, so its length alone sets the dry
    // delay.
    dryDelay.setSize (numChannels, latency);
    dryDelay.clear();
    dryDelayPosition = 0;

    // The lower limit of 1 matters because processBlock advances by this size and a step of 0
    // would never end. With 512 prepared, a block of 1200 is handled as 512, 512 and 176.
    const int piece = juce::jlimit (1, longestPiece, samplesPerBlock);
    dry.setSize (numChannels, piece);
    silence.setSize (numChannels, piece);

    // The host hears of every value once more (the framework's notifying setter).
    for (int i = 0; i < numParams; ++i)
        if (auto* parameter = getParameters()[i])
            parameter->setValueNotifyingHost (toHostValue (i, getStoredValue (i)));
}

void PitchShifterAudioProcessor::releaseResources()
{
    ZtxFxDestroy (shifter);
    // A null pointer makes processBlock return early and keeps a later release from destroying the
    // same shifter twice.
    shifter = nullptr;
    dryDelayPosition = 0;

    if (getLatencySamples() != 0)
        setLatencySamples (0);
}

void PitchShifterAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    if (shifter == nullptr)
        return;

    takeChangedParameters();        // every block reads the three values afresh

    const double factor = getPitchFactor (getStoredValue (semitoneParam), getStoredValue (centParam));
    const float mix = getStoredValue (mixParam);
    const int numSamples = buffer.getNumSamples();
    const int bufferChannels = juce::jmin (buffer.getNumChannels(), numChannels);
    const int latency = dryDelay.getNumSamples();

    for (int start = 0; start < numSamples; start += dry.getNumSamples())
    {
        const int n = juce::jmin (dry.getNumSamples(), numSamples - start);
        float* io[8] = {};

        for (int c = 0; c < numChannels; ++c)
        {
            if (c < bufferChannels)
            {
                io[c] = buffer.getWritePointer (c, start);
            }
            else
            {
                // The shifter works in place and leaves its output here, so the channel is cleared
                // again for each piece.
                io[c] = silence.getWritePointer (c);
                juce::FloatVectorOperations::clear (io[c], n);
            }
        }

        // The dry signal, delayed by the latency through the ring.
        for (int c = 0; c < numChannels; ++c)
        {
            auto* d = dry.getWritePointer (c);

            if (latency == 0)
            {
                juce::FloatVectorOperations::copy (d, io[c], n);
                continue;
            }

            auto* ring = dryDelay.getWritePointer (c);
            // Each channel walks the ring from the same start, so the shared position may move
            // only after the last channel.
            int position = dryDelayPosition;

            for (int i = 0; i < n; ++i)
            {
                // The old sample must be read before the new one takes its slot; it was written
                // one latency earlier.
                d[i] = ring[position];
                ring[position] = io[c][i];

                if (++position == latency)
                    position = 0;
            }
        }

        // With a latency of 4, a position of 3 and 6 samples, the next position is 9 % 4 = 1. The
        // check also avoids a division by zero.
        if (latency > 0)
            dryDelayPosition = (dryDelayPosition + n) % latency;

        // Input and output are the same pointers, so the dry copy has to be complete before this
        // call.
        ZtxFxProcessFloat (io, io, n, shifter, 1.0L, (long double) factor);

        for (int c = 0; c < bufferChannels; ++c)
        {
            // A mix of 0.25 gives a quarter of the shifted signal plus three quarters of the dry
            // one. Only channels the buffer really has are mixed.
            juce::FloatVectorOperations::multiply (io[c], mix, n);
            juce::FloatVectorOperations::addWithMultiply (io[c], dry.getReadPointer (c), 1.0f - mix, n);
        }
    }
}

juce::AudioProcessorEditor* PitchShifterAudioProcessor::createEditor()
{
    return EffectPanels::createPitchShifterPanel (*this);
}
