/*
 * Holds an effect's parameter values and carries changes to three readers: the audio code, the
 * host and the saved state. setParameter is the common entry for host writes, defaults and
 * restored states; it stores the clamped value, raises the parameter's change bit and arranges a
 * host notice. The audio side collects the bits with takeChangedParameters and then reads the
 * values. toHostValue and fromHostValue convert between the table's ranges and 0..1.
 */
#include "plugin/effects/PlainEffectProcessor.h"

#include "plugin/effects/PlainEffectParameter.h"

#include <charconv>
#include <cmath>

namespace
{
    /** Reads an attribute's text as a number; false for an empty text, trailing rubbish or a
        value that is not finite. Independent of the host's locale. */
    bool parseNumber (const juce::String& text, double& result)
    {
        const auto trimmed = text.trim().toStdString();

        if (trimmed.empty())
            return false;

        const char* first = trimmed.data();
        const char* last = first + trimmed.size();

        // std::from_chars does not accept a leading plus sign, so it is stepped over here.
        if (*first == '+')
            ++first;

        double value = 0.0;
        const auto [end, error] = std::from_chars (first, last, value);

        // end must reach last, so "0.5x" is refused rather than read as 0.5.
        if (error != std::errc() || end != last || ! std::isfinite (value))
            return false;

        result = value;
        return true;
    }
}

// The table is kept as a pointer and not copied, so it must outlive the effect; a static array
// does.
PlainEffectProcessor::PlainEffectProcessor (int numChannels, const ParameterInfo* parameterTable, int count,
                                            juce::PluginDescription (*describeEffect)())
    : BuiltInEffect (BusesProperties()
                         .withInput ("Input", juce::AudioChannelSet::canonicalChannelSet (juce::jmax (1, numChannels)))
                         .withOutput ("Output", juce::AudioChannelSet::canonicalChannelSet (juce::jmax (1, numChannels)))),
      describe (describeEffect),
      table (parameterTable),
      numParameters (count),
      values (new std::atomic<float>[(size_t) count])
{
    jassert (count <= 32);      // one change bit per parameter

    // Written straight into the atomics, so this raises no change bits.
    for (int i = 0; i < numParameters; ++i)
        values[(size_t) i].store (table[i].defaultValue);

    for (int i = 0; i < numParameters; ++i)
        addHostedParameter (std::make_unique<PlainEffectParameter> (*this, i));

    startTimer (50);
}

PlainEffectProcessor::~PlainEffectProcessor()
{
    stopTimer();
}

void PlainEffectProcessor::timerCallback()
{
    // The flag is cleared before the host is told, so a change arriving during the notice raises
    // it again for the next tick. Several changes within one 50 ms interval lead to a single
    // notice.
    if (hostDisplayStale.exchange (false))
        tellHost();
}

void PlainEffectProcessor::tellHost()
{
    // The host re-reads the values (and the texts that depend on them) of the parameters.
    updateHostDisplay (juce::AudioProcessorListener::ChangeDetails().withParameterInfoChanged (true));
}

//==============================================================================
int PlainEffectProcessor::getNumParameters()
{
    return numParameters;
}

const PlainEffectProcessor::ParameterInfo* PlainEffectProcessor::getParameterInfo (int index) const noexcept
{
    return juce::isPositiveAndBelow (index, numParameters) ? table + index : nullptr;
}

const juce::String PlainEffectProcessor::getParameterName (int index)
{
    if (auto* info = getParameterInfo (index))
        return info->name;

    return {};
}

const juce::String PlainEffectProcessor::getParameterText (int index)
{
    if (getParameterInfo (index) == nullptr)
        return {};

    return getTextForValue (index, getStoredValue (index));
}

// The base has no text of its own; the empty result makes PlainEffectParameter::getText fall back
// to formatNumber.
juce::String PlainEffectProcessor::getTextForValue (int, float) const
{
    return {};
}

float PlainEffectProcessor::getParameter (int index)
{
    return getStoredValue (index);
}

float PlainEffectProcessor::getStoredValue (int index) const noexcept
{
    return juce::isPositiveAndBelow (index, numParameters) ? values[(size_t) index].load (std::memory_order_relaxed)
                                                           : 0.0f;
}

void PlainEffectProcessor::fillInPluginDescription (juce::PluginDescription& description) const
{
    description = describe();
}

void PlainEffectProcessor::setParameter (int index, float value)
{
    auto* info = getParameterInfo (index);

    // A valid index also keeps the shift below within the mask's 32 bits.
    if (info == nullptr || ! std::isfinite (value))
        return;

    // The value is stored before its bit is raised with release order. takeChangedParameters reads
    // the mask with acquire order, so whoever sees the bit also sees this value or a newer one;
    // the other way round, the bit could be consumed with the old value still in place.
    values[(size_t) index].store (juce::jlimit (info->minimum, info->maximum, value), std::memory_order_relaxed);
    changedParameters.fetch_or (1u << index, std::memory_order_release);

    if (juce::MessageManager::existsAndIsCurrentThread())
        tellHost();
    else
        hostDisplayStale.store (true);
}

uint32_t PlainEffectProcessor::takeChangedParameters() noexcept
{
    // Reading and clearing are one atomic step, so a bit raised at the same moment lands in this
    // result or in the next one and is not lost.
    return changedParameters.exchange (0, std::memory_order_acquire);
}

void PlainEffectProcessor::markAllParametersChanged() noexcept
{
    // Shifting a 32-bit one by 32 is undefined, hence the separate case. With 7 parameters the
    // mask is 128 - 1 = 127, bits 0 to 6.
    const uint32_t all = numParameters >= 32 ? ~0u : ((1u << numParameters) - 1u);
    changedParameters.fetch_or (all, std::memory_order_release);
}

void PlainEffectProcessor::loadDefaults()
{
    for (int i = 0; i < numParameters; ++i)
        setParameter (i, table[i].defaultValue);
}

float PlainEffectProcessor::toHostValue (int index, float value) const noexcept
{
    auto* info = getParameterInfo (index);

    // An empty range would divide by zero below.
    if (info == nullptr || info->maximum <= info->minimum)
        return 0.0f;

    // With a range of -12 to 12, the value 6 gives 18 / 24 = 0.75.
    return juce::jlimit (0.0f, 1.0f, (value - info->minimum) / (info->maximum - info->minimum));
}

float PlainEffectProcessor::fromHostValue (int index, float normalised) const noexcept
{
    auto* info = getParameterInfo (index);

    if (info == nullptr)
        return 0.0f;

    normalised = juce::jlimit (0.0f, 1.0f, normalised);

    if (info->numSteps > 1)
    {
        // A selector: the host's value lands on the nearest position.
        const int position = juce::roundToInt (normalised * (float) (info->numSteps - 1));
        // With four positions over 0 to 3, a host value of 0.4 gives 1.2, rounds to position 1 and
        // returns 1.
        return info->minimum + (info->maximum - info->minimum) * (float) position / (float) (info->numSteps - 1);
    }

    return info->minimum + (info->maximum - info->minimum) * normalised;
}

//==============================================================================
juce::String PlainEffectProcessor::getStateTag() const
{
    return getName().removeCharacters (" ") + "-Settings";
}

void PlainEffectProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    juce::XmlElement xml (getStateTag());

    // Blanks are removed because an XML attribute name cannot contain them; setStateInformation
    // must build the same names to find the values. Renaming a table entry therefore makes older
    // states fall back to its default.
    for (int i = 0; i < numParameters; ++i)
        xml.setAttribute (juce::String (table[i].name).removeCharacters (" "), formatNumber (getStoredValue (i)));

    copyXmlToBinary (xml, destData);
}

void PlainEffectProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto xml = readStateElement (data, sizeInBytes, getStateTag());

    if (xml == nullptr)
        return;

    for (int i = 0; i < numParameters; ++i)
    {
        double value = 0.0;

        if (! parseNumber (xml->getStringAttribute (juce::String (table[i].name).removeCharacters (" ")), value))
            value = table[i].defaultValue;

        // Clamped as a double before narrowing, because a finite double such as 1e300 does not fit
        // in a float.
        setParameter (i, (float) juce::jlimit ((double) table[i].minimum, (double) table[i].maximum, value));
    }

    tellHost();
}

juce::String PlainEffectProcessor::formatNumber (float value)
{
    char text[32] = {};
    // Without a precision argument, std::to_chars writes the shortest text that reads back
    // exactly. It adds no terminator, so the length comes from result.ptr.
    const auto result = std::to_chars (text, text + sizeof (text) - 1, value);

    if (result.ec != std::errc())
        return juce::String ((double) value);

    return juce::String (text, (size_t) (result.ptr - text));
}
