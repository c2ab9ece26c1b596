/*
 * Applies a gliding gain and pan to each block and measures the result. Other threads only store
 * targets in atomics; process() reads them once per block and moves its own current values towards
 * them, so a change made during a block takes effect in the next one. prepare() has to come first:
 * until it runs, the smoothing coefficient is 0 and process() stays at the current levels.
 */
#include "plugin/host/NodeMixer.h"

// At 44100 Hz the coefficient is 2.205 / 4410, about 0.0005 of the remaining distance per sample.
// Without a valid rate it is 1, so the first sample lands on the target.
void NodeMixer::prepare (double sampleRate) noexcept
{
    // About 89 % of a step is covered in a tenth of a second.
    smoothingCoefficient = sampleRate > 0.0
                               ? (float) ((double) 2.205f / ((double) 0.1f * sampleRate))
                               : 1.0f;
    currentGain = targetGain.load();
    currentPan = targetPan.load();
}

void NodeMixer::process (juce::AudioBuffer<float>& buffer, bool withPan) noexcept
{
    const int numChannels = buffer.getNumChannels();
    const int numSamples = buffer.getNumSamples();

    // The meters keep their last values here.
    if (numChannels == 0)
        return;

    buffer.setNotClear();

    const float gainTarget = targetGain.load();
    const float panTarget = targetPan.load();
    const bool panned = withPan && numChannels == 2;
    auto* const* channels = buffer.getArrayOfWritePointers();

    // Once gain and pan have converged (a smoothing step no longer moves them) they are
    // constants: the block is scaled as a whole.
    const auto nextGain = currentGain + (gainTarget - currentGain) * smoothingCoefficient;
    const auto nextPan = currentPan + (panTarget - currentPan) * smoothingCoefficient;

    // The test asks whether a step still changes the float, not whether the target is reached:
    // close to it, the step gets too small to register and the value can settle just short. Pan
    // counts only when it is applied; otherwise a waiting pan change would hold the block in the
    // per-sample loop.
    if (nextGain == currentGain && (! panned || nextPan == currentPan))
    {
        if (currentGain != 1.0f)
            for (int ch = 0; ch < numChannels; ++ch)
                juce::FloatVectorOperations::multiply (channels[ch], currentGain, numSamples);

        if (panned)
        {
            const auto gains = DSP::panLaw (currentPan);
            juce::FloatVectorOperations::multiply (channels[0], gains.left, numSamples);
            juce::FloatVectorOperations::multiply (channels[1], gains.right, numSamples);
        }
    }
    else
    {
        for (int s = 0; s < numSamples; ++s)
        {
            currentGain += (gainTarget - currentGain) * smoothingCoefficient;

            for (int ch = 0; ch < numChannels; ++ch)
                channels[ch][s] *= currentGain;

            if (panned)
            {
                currentPan += (panTarget - currentPan) * smoothingCoefficient;
                const auto gains = DSP::panLaw (currentPan);
                channels[0][s] *= gains.left;
                channels[1][s] *= gains.right;
            }
        }
    }

    // Measured after gain and pan, so the meters show the output level. A mono block leaves the
    // second meter as it was.
    meters[0].store (buffer.getMagnitude (0, 0, numSamples));

    if (numChannels >= 2)
        meters[1].store (buffer.getMagnitude (1, 0, numSamples));
}

float NodeMixer::getMeterLevel (int channel) const noexcept
{
    return juce::isPositiveAndBelow (channel, 2) ? meters[channel].load() : 0.0f;
}
