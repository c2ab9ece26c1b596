/*
 * Looks up a processor's parameter by index and forwards gesture starts, gesture ends and new
 * values to it. The three writers go through find and do nothing when it returns null, as it does
 * for an index outside the parameter list.
 */
#include "plugin/effects/ui/HostParameterWriter.h"

juce::AudioProcessorParameter* HostParameterWriter::find (juce::AudioProcessor& processor, int index)
{
    const auto& parameters = processor.getParameters();
    return juce::isPositiveAndBelow (index, parameters.size()) ? parameters[index] : nullptr;
}

void HostParameterWriter::beginGesture (juce::AudioProcessor& processor, int index)
{
    if (auto* parameter = find (processor, index))
        parameter->beginChangeGesture();
}

void HostParameterWriter::endGesture (juce::AudioProcessor& processor, int index)
{
    if (auto* parameter = find (processor, index))
        parameter->endChangeGesture();
}

void HostParameterWriter::setNotifyingHost (juce::AudioProcessor& processor, int index, float normalisedValue)
{
    if (auto* parameter = find (processor, index))
        parameter->setValueNotifyingHost (normalisedValue);
}
