/*
 * Translates between the host's 0..1 values and the owning effect's units. It stores no value
 * itself: a read converts the owner's current value, and a write is converted back and passed to
 * the owner's setParameter, so it gets the same clamping and change bit as any other change.
 * Names, defaults and step counts come from the owner's table entry, with fallbacks for an index
 * that has none.
 */
#include "plugin/effects/PlainEffectParameter.h"

#include "platform/KVUtf8.h"
#include "plugin/effects/PlainEffectProcessor.h"

PlainEffectParameter::PlainEffectParameter (PlainEffectProcessor& processor, int parameterIndex)
    : owner (processor), index (parameterIndex)
{
}

float PlainEffectParameter::getValue() const
{
    return owner.toHostValue (index, owner.getParameter (index));
}

void PlainEffectParameter::setValue (float newValue)
{
    owner.setParameter (index, owner.fromHostValue (index, newValue));
}

float PlainEffectParameter::getDefaultValue() const
{
    auto* info = owner.getParameterInfo (index);
    return info != nullptr ? owner.toHostValue (index, info->defaultValue) : 0.0f;
}

juce::String PlainEffectParameter::getName (int maximumStringLength) const
{
    auto* info = owner.getParameterInfo (index);
    return info != nullptr ? KVUtf8::text (info->name).substring (0, maximumStringLength) : juce::String();
}

int PlainEffectParameter::getNumSteps() const
{
    auto* info = owner.getParameterInfo (index);
    return info != nullptr && info->numSteps > 1 ? info->numSteps : juce::AudioProcessor::getDefaultNumParameterSteps();
}

bool PlainEffectParameter::isDiscrete() const
{
    auto* info = owner.getParameterInfo (index);
    return info != nullptr && info->numSteps > 1;
}

bool PlainEffectParameter::isBoolean() const
{
    auto* info = owner.getParameterInfo (index);
    return info != nullptr && info->numSteps == 2;
}

juce::String PlainEffectParameter::getText (float normalisedValue, int maximumStringLength) const
{
    const float value = owner.fromHostValue (index, normalisedValue);
    auto text = owner.getTextForValue (index, value);

    // An effect that shows no text of its own still gives the host a readable number.
    if (text.isEmpty())
        text = PlainEffectProcessor::formatNumber (value);

    return text.substring (0, maximumStringLength);
}

float PlainEffectParameter::getValueForText (const juce::String& text) const
{
    // A selector's text is compared with the text of its positions, ignoring case and outer
    // blanks; with three positions these lie at 0, 0.5 and 1. isDiscrete ensures at least two
    // steps, so steps - 1 is not zero.
    if (isDiscrete())
    {
        const int steps = getNumSteps();

        for (int i = 0; i < steps; ++i)
        {
            const float normalised = (float) i / (float) (steps - 1);

            if (getText (normalised, 1024).equalsIgnoreCase (text.trim()))
                return normalised;
        }
    }

    // Without a match the text is read as a number in the effect's own units, and toHostValue
    // clamps the result.
    return owner.toHostValue (index, text.getFloatValue());
}

juce::String PlainEffectParameter::getParameterID() const
{
    auto* info = owner.getParameterInfo (index);
    return info != nullptr ? KVUtf8::text (info->name).removeCharacters (" ") : juce::String (index);
}
