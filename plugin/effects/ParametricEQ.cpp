/*
 * Passes audio in place through a row of filters, each with a Mute, a Solo and up to three
 * controls. The filterInfos table drives everything: it fixes the filter kinds, the control ranges
 * and the flat parameter numbering that setFilterAndSlot and getParameterNumber translate.
 * setParameter stores a value and sets the filter's bit in changedFilters; processBlock collects
 * those bits through applyChanges and lets the designs glide to the new settings. Mute and Solo
 * skip that path, since isFilterActive reads them in each block. prepareToPlay designs all filters
 * for the sample rate and clears their state.
 */
#include "plugin/effects/ParametricEQ.h"

#include "plugin/effects/ui/EffectPanels.h"


#include <cmath>
#include <cstdio>

namespace
{
    // A null name marks an unused slot. A logarithmic control needs a minimum above 0, because the
    // conversions take its logarithm and divide by it.
    struct ControlInfo
    {
        const char* name;
        const char* label;
        double minimum, maximum, defaultValue;
        bool logarithmic;
    };

    // One row of the filter table. Entries of constructionParams that no control writes to keep
    // these values in later designs.
    struct FilterInfo
    {
        const char* hostName;           // the filter as the host's parameter names give it
        Dsp::Kind kind;
        Dsp::Params constructionParams;     // sample rate 44.1 kHz and the kit's other parameters
        ControlInfo controls[ParametricEQ::maxSlots];
    };

    // Fills the slots a filter lacks. It must stand exactly where _nParameterFilterSpecific has
    // -1, or the controls and their numbering drift apart.
    constexpr ControlInfo none { nullptr, nullptr, 0.0, 0.0, 0.0, false };
    constexpr ControlInfo gain { "Gain", "dB", -20.0, 20.0, 0.0, false };
    constexpr ControlInfo slope { "Slope", "", 0.4, 1.6, 1.0, false };
    constexpr ControlInfo shelfWidth { "Width", "", 0.1, 10.0, 1.0, true };

    constexpr ControlInfo bandShelf (double centre) { return { "Band shelf", "Hz", 40.0, 16000.0, centre, true }; }

    // The row order is the filter index, the processing order and the base of the saved parameter
    // numbers. Moving a row also means moving its row in _nParameterFilterSpecific and adjusting
    // bandStopFilter.
    const FilterInfo filterInfos[ParametricEQ::numFilters] =
    {
        { "High pass",    Dsp::Kind::butterworthHighPass, { 44100.0, 4.0, 200.0, 0.0 },
          { { "High pass", "Hz", 10.0, 10000.0, 10.0, true }, none, none } },
        { "Low shelf",    Dsp::Kind::rbjLowShelf,         { 44100.0, 1000.0, 0.0, 1.0 },
          { { "Low shelf", "Hz", 20.0, 2000.0, 50.0, true }, slope, gain } },
        { "Band shelf 1", Dsp::Kind::rbjBandShelf,        { 44100.0, 1000.0, 0.0, 1.0 }, { bandShelf (100.0), shelfWidth, gain } },
        { "Band shelf 2", Dsp::Kind::rbjBandShelf,        { 44100.0, 1000.0, 0.0, 1.0 }, { bandShelf (300.0), shelfWidth, gain } },
        { "Band shelf 3", Dsp::Kind::rbjBandShelf,        { 44100.0, 1000.0, 0.0, 1.0 }, { bandShelf (500.0), shelfWidth, gain } },
        { "Band shelf 4", Dsp::Kind::rbjBandShelf,        { 44100.0, 1000.0, 0.0, 1.0 }, { bandShelf (1000.0), shelfWidth, gain } },
        { "Band stop",    Dsp::Kind::butterworthBandStop, { 44100.0, 2.0, 1000.0, 100.0 },
          { { "Band stop", "Hz", 40.0, 16000.0, 1000.0, true }, { "Width", "Hz", 10.0, 1000.0, 100.0, true }, none } },
        { "High shelf",   Dsp::Kind::rbjHighShelf,        { 44100.0, 1000.0, 0.0, 1.0 },
          { { "High shelf", "Hz", 180.0, 18000.0, 5000.0, true }, slope, gain } },
        { "Low pass",     Dsp::Kind::butterworthLowPass,  { 44100.0, 4.0, 2000.0, 0.0 },
          { { "Low pass", "Hz", 200.0, 20000.0, 20000.0, true }, none, none } },
    };

    // The position of the "Band stop" row above, counted from 0.
    constexpr int bandStopFilter = 6;

    /** A value in the general number form with six significant digits, a blank and the unit. */
    juce::String formatValue (double value, const juce::String& label)
    {
        // For example 1234.5678 with "Hz" becomes "1234.57 Hz". An empty unit leaves a blank at
        // the end, which the host parameter's getText trims.
        char text[64] = {};
        std::snprintf (text, sizeof (text), "%g", value);
        return juce::String (text) + " " + label;
    }

    //==============================================================================
    /** The host's view of one parameter: switches are booleans (a host's 0.5 and above sets
        them), controls their normalised value. */
    class EQHostParameter : public juce::HostedAudioProcessorParameter
    {
    public:
        EQHostParameter (ParametricEQ& eqToUse, int parameterIndex) : eq (eqToUse), index (parameterIndex)
        {
            // Resolved once, as the layout is fixed. The slot stays negative for Mute and Solo,
            // which is what isSwitch tests.
            ParametricEQ::setFilterAndSlot (index, filter, slot);
        }

        bool isSwitch() const                   { return slot < 0; }
        float getValue() const override         { return eq.getParameter (index); }
        float getDefaultValue() const override  { return eq.getDefaultParameterValue (index); }

        void setValue (float newValue) override
        {
            // Rounded to exactly 0 or 1 first, because ParametricEQ::setParameter takes only 1.0
            // as on; a host's 0.7 would otherwise switch off.
            if (isSwitch())
                eq.setParameter (index, newValue >= 0.5f ? 1.0f : 0.0f);
            else
                eq.setParameter (index, newValue);      // values outside 0..1 are ignored there
        }

        juce::String getName (int maximumLength) const override
        {
            return eq.getHostParameterName (index).substring (0, maximumLength);
        }

        juce::String getLabel() const override
        {
            // A switch has a negative slot, for which this lookup gives null, hence the empty
            // unit.
            auto* control = eq.getFilterParameter (filter, slot);
            return control != nullptr ? control->label : juce::String();
        }

        int getNumSteps() const override        { return isSwitch() ? 2 : juce::AudioProcessor::getDefaultNumParameterSteps(); }
        bool isDiscrete() const override        { return isSwitch(); }
        bool isBoolean() const override         { return isSwitch(); }

        juce::String getText (float normalised, int maximumLength) const override
        {
            if (isSwitch())
                return normalised >= 0.5f ? "On" : "Off";

            // Not null here, as switches have returned above.
            auto* control = eq.getFilterParameter (filter, slot);
            return formatValue (control->getValueFromNormed (juce::jlimit (0.0, 1.0, (double) normalised)), control->label)
                       .trimEnd().substring (0, maximumLength);
        }

        float getValueForText (const juce::String& text) const override
        {
            if (isSwitch())
                return text.trim().equalsIgnoreCase ("On") || text.trim() == "1" ? 1.0f : 0.0f;

            auto* control = eq.getFilterParameter (filter, slot);
            // The number is read up to the first character that does not belong to it, so "1000
            // Hz" counts as 1000. Results beyond the range are held at its ends.
            return (float) juce::jlimit (0.0, 1.0, control->getNormedValueFromValue (text.getDoubleValue()));
        }

        // The same text names the value in the saved XML, and both depend on the parameter order
        // staying put.
        juce::String getParameterID() const override    { return "Parameter" + juce::String (index); }

    private:
        ParametricEQ& eq;
        const int index;
        int filter = 0, slot = 0;
    };
}

//==============================================================================
const int ParametricEQ::_nParameterFilterSpecific[numFilters][maxSlots] =
{
    { 2, -1, -1 }, { 1, 3, 2 }, { 1, 3, 2 }, { 1, 3, 2 }, { 1, 3, 2 }, { 1, 3, 2 }, { 2, 3, -1 }, { 1, 3, 2 }, { 2, -1, -1 }
};

ParametricEQ::FilterParameter::FilterParameter (const juce::String& n, const juce::String& l, double minimumValue,
                                                double maximumValue, double defaultToUse, bool isLogarithmic)
    : name (n), label (l), minimum (minimumValue), maximum (maximumValue), defaultValue (defaultToUse),
      logarithmic (isLogarithmic), normalisedValue (0.0)
{
    // Done in the body because the default's position is worked out from the range, and by now all
    // those members are set.
    normalisedValue.store (getDefaultNormed());
}

double ParametricEQ::FilterParameter::getNormedValueFromValue (double value) const
{
    // Equal ratios take equal distances: 1000 in 40 to 16000 gives ln 25 / ln 400, about 0.537.
    // The linear form below puts 5 dB in -20 to 20 at 25 / 40 = 0.625.
    if (logarithmic)
        return (std::log (value) - std::log (minimum)) / (std::log (maximum) - std::log (minimum));

    return (value - minimum) / (maximum - minimum);
}

double ParametricEQ::FilterParameter::getValueFromNormed (double normed) const
{
    // The inverse of the method above: 0.5 in 40 to 16000 gives 40 times the square root of 400,
    // which is 800.
    if (logarithmic)
        return minimum * std::pow (maximum / minimum, normed);

    return minimum + normed * (maximum - minimum);
}

juce::String ParametricEQ::FilterParameter::getAsText() const
{
    return formatValue (getValue(), label);
}

//==============================================================================
ParametricEQ::ParametricEQ()
    : BuiltInEffect (BusesProperties()
                         .withInput ("Input", juce::AudioChannelSet::stereo())
                         .withOutput ("Output", juce::AudioChannelSet::stereo()))
{
    // Has to come first, since the host parameters, setParameter and getDesignParams all reach
    // into filterParameters.
    initializeFilterParameters();

    for (int f = 0; f < numFilters; ++f)
    {
        designs[f] = std::make_unique<Dsp::SmoothedFilterDesign> (filterInfos[f].kind, smoothingSamples);
        designs[f]->setup (filterInfos[f].constructionParams);
        mute[f].store (false);
        solo[f].store (false);
    }

    // Added in index order, because setStateInformation finds the last host parameter by its
    // index.
    for (int i = 0; i < getNumParameters(); ++i)
    {
        addHostedParameter (std::make_unique<EQHostParameter> (*this, i));
        setParameter (i, getFilterParameterNumber (i) >= 0 ? getDefaultParameterValue (i) : 0.0f);   // switches off
    }

    // The band stop starts muted.
    setParameter (getParameterNumber (bandStopFilter, muteSlot), 1.0f);

    // The construction's settings are taken at once, not glided to.
    changedFilters.store (0);

    // The loop above only stored values and set change bits; this puts the defaults into the
    // designs themselves.
    for (int f = 0; f < numFilters; ++f)
        designs[f]->setup (getDesignParams (f, designSampleRate));
}

ParametricEQ::~ParametricEQ() = default;

void ParametricEQ::initializeFilterParameters()
{
    // Filter by filter and slot by slot, the order getFilterParameterNumber (filter, slot) counts
    // in.
    for (const auto& info : filterInfos)
        for (const auto& c : info.controls)
            if (c.name != nullptr)
                filterParameters.add (new FilterParameter (c.name, c.label, c.minimum, c.maximum, c.defaultValue, c.logarithmic));

    jassert (filterParameters.size() == numControls);
}

juce::PluginDescription ParametricEQ::getPluginDescription()
{
    return makeDescription ("Parametric EQ", "Standard Tarvo eq bank fx", "V1", "IntParametricEQ", 12);
}

void ParametricEQ::fillInPluginDescription (juce::PluginDescription& description) const
{
    description = getPluginDescription();
}

//==============================================================================
int ParametricEQ::getNumSlots (int filter)
{
    if (! juce::isPositiveAndBelow (filter, numFilters))
        return 0;

    int n = 0;

    // Counting is enough because used slots come first in each row: the high pass has 1, the band
    // stop 2 and a shelf 3.
    for (int s = 0; s < maxSlots; ++s)
        if (_nParameterFilterSpecific[filter][s] >= 0)
            ++n;

    return n;
}

// Splits a flat index into filter and slot. The high pass takes 0 to 2 and the low shelf 3 to 7,
// so index 6 gives filter 1 and slot 6 - 3 - 2 = 1, its slope. An index out of range returns false
// and leaves both references untouched.
bool ParametricEQ::setFilterAndSlot (int index, int& filter, int& slot)
{
    int start = 0;

    for (int f = 0; f < numFilters; ++f)
    {
        const int count = 2 + getNumSlots (f);

        if (index >= start && index < start + count)
        {
            filter = f;
            slot = index - start - 2;       // Mute -2, Solo -1, then the controls
            return true;
        }

        start += count;
    }

    return false;
}

// Gives the position in filterParameters for a control, -2 for Mute, -1 for Solo and -3 for an
// index out of range, so callers test for >= 0. Index 6 gives position 2, as the high pass's
// single control precedes the low shelf's.
int ParametricEQ::getFilterParameterNumber (int index)
{
    int filter = 0, slot = 0;

    if (! setFilterAndSlot (index, filter, slot))
        return -3;

    return slot < 0 ? slot : getFilterParameterNumber (filter, slot);
}

int ParametricEQ::getFilterParameterNumber (int filter, int slot)
{
    if (! juce::isPositiveAndBelow (slot, getNumSlots (filter)))
        return -1;

    int position = 0;

    for (int f = 0; f < filter; ++f)
        position += getNumSlots (f);

    return position + slot;
}

int ParametricEQ::getControlNumber (int filter, int slot)
{
    return juce::isPositiveAndBelow (slot, getNumSlots (filter)) ? slot : -1;
}

// The reverse of setFilterAndSlot. The band stop's Mute is 28: the high pass takes 3 indexes, the
// five shelves before it 5 each, and then 2 - 2 = 0 is added.
int ParametricEQ::getParameterNumber (int filter, int slot)
{
    if (! juce::isPositiveAndBelow (filter, numFilters) || slot < muteSlot || slot >= getNumSlots (filter))
        return -1;

    int index = 0;

    for (int f = 0; f < filter; ++f)
        index += 2 + getNumSlots (f);

    return index + 2 + slot;
}

// The result stays owned by filterParameters. Mute, Solo and unused slots give null.
ParametricEQ::FilterParameter* ParametricEQ::getFilterParameter (int filter, int slot) const
{
    const int position = getFilterParameterNumber (filter, slot);
    return position >= 0 ? filterParameters[position] : nullptr;
}

// The value in the control's own unit, not the normalised one; switches and bad indexes give 0.
double ParametricEQ::getFilterParameter (int index) const
{
    const int position = getFilterParameterNumber (index);
    return position >= 0 ? filterParameters.getUnchecked (position)->getValue() : 0.0;
}

Dsp::Kind ParametricEQ::getKind (int filter)
{
    return filterInfos[juce::jlimit (0, numFilters - 1, filter)].kind;
}

Dsp::Params ParametricEQ::getDesignParams (int filter, double sampleRate) const
{
    filter = juce::jlimit (0, numFilters - 1, filter);
    auto params = filterInfos[filter].constructionParams;
    // The stored rate in the table is only a starting value, so the caller's rate replaces it in
    // each design.
    params[0] = sampleRate;

    // _nParameterFilterSpecific says which design entry a slot feeds. A shelf's { 1, 3, 2 } sends
    // slot 0 to params[1], slot 1 to params[3] and slot 2 to params[2]. The high pass feeds only
    // params[2], so its params[1] stays 4.
    for (int s = 0; s < getNumSlots (filter); ++s)
        params[(size_t) _nParameterFilterSpecific[filter][s]] = getFilterParameter (filter, s)->getValue();

    return params;
}

//==============================================================================
const juce::String ParametricEQ::getParameterName (int index)
{
    int filter = 0, slot = 0;

    if (! setFilterAndSlot (index, filter, slot))
        return {};

    if (slot == muteSlot)
        return "Mute";

    if (slot == soloSlot)
        return "Solo";

    return getFilterParameter (filter, slot)->name;
}

juce::String ParametricEQ::getHostParameterName (int index) const
{
    int filter = 0, slot = 0;

    if (! setFilterAndSlot (index, filter, slot))
        return {};

    const juce::String filterName (filterInfos[filter].hostName);

    if (slot == muteSlot)   return filterName + " Mute";
    if (slot == soloSlot)   return filterName + " Solo";
    // The main control goes by the filter's name alone, which also tells the band shelves apart:
    // "Band shelf 2", then "Band shelf 2 Gain".
    if (slot == 0)          return filterName;

    return filterName + " " + getFilterParameter (filter, slot)->name;
}

const juce::String ParametricEQ::getParameterText (int index)
{
    const int position = getFilterParameterNumber (index);
    return position >= 0 ? filterParameters.getUnchecked (position)->getAsText() : juce::String();
}

float ParametricEQ::getParameter (int index)
{
    int filter = 0, slot = 0;

    if (! setFilterAndSlot (index, filter, slot))
        return 0.0f;

    if (slot == muteSlot)
        return mute[filter].load() ? 1.0f : 0.0f;

    if (slot == soloSlot)
        return solo[filter].load() ? 1.0f : 0.0f;

    return (float) getFilterParameter (filter, slot)->getNormed();
}

float ParametricEQ::getDefaultParameterValue (int index) const
{
    int filter = 0, slot = 0;

    if (! setFilterAndSlot (index, filter, slot))
        return 0.0f;

    // Matches the constructor, which mutes the band stop and no other filter.
    if (slot == muteSlot)
        return filter == bandStopFilter ? 1.0f : 0.0f;

    if (slot == soloSlot)
        return 0.0f;

    return (float) getFilterParameter (filter, slot)->getDefaultNormed();
}

void ParametricEQ::setParameter (int index, float value)
{
    int filter = 0, slot = 0;

    if (! setFilterAndSlot (index, filter, slot))
        return;

    // A filter that falls silent or sounds again is noticed by the audio thread, which
    // clears its state before it sounds.
    if (slot == muteSlot)
    {
        // Only exactly 1 switches on; any other value, 0.99 included, is off.
        mute[filter].store (value == 1.0f);
        return;
    }

    if (slot == soloSlot)
    {
        solo[filter].store (value == 1.0f);
        return;
    }

    // Values outside 0 to 1 are dropped, not clamped, and so is NaN, for which both comparisons
    // fail.
    if (value >= 0.0f && value <= 1.0f)
    {
        // Stored before the bit is set. The release in markChanged pairs with the acquire in
        // applyChanges, so whoever sees the bit also sees this value.
        getFilterParameter (filter, slot)->normalisedValue.store ((double) value);
        markChanged (filter);
    }
}

bool ParametricEQ::isFilterActive (int filter) const
{
    if (! juce::isPositiveAndBelow (filter, numFilters))
        return false;

    bool anySolo = false;

    for (const auto& s : solo)
        anySolo = anySolo || s.load();

    // Once one filter is soloed, only soloed filters sound and Mute no longer counts, so a filter
    // both muted and soloed is heard. Without a solo, all unmuted ones sound.
    return anySolo ? solo[filter].load() : ! mute[filter].load();
}

void ParametricEQ::markChanged (int filter) noexcept
{
    // One bit per filter, so filter 6 sets 64. Or-ing keeps the bits of other filters still
    // waiting to be applied.
    changedFilters.fetch_or (1u << filter, std::memory_order_release);
}

// The complex gain of the whole row at one frequency. Filters in series multiply, and inactive
// ones are left out, which equals a factor of 1. The designs are made afresh from the current
// settings, so a glide still under way does not show.
std::complex<double> ParametricEQ::response (double frequencyHz) const
{
    const double rate = preparedSampleRate.load();

    // Before the first prepareToPlay, or with an unusable rate, the curve is flat.
    if (rate <= 0.0)
        return 1.0;

    std::complex<double> h = 1.0;

    for (int f = 0; f < numFilters; ++f)
        if (isFilterActive (f))
            h *= Dsp::design (getKind (f), getDesignParams (f, rate)).response (frequencyHz / rate);

    return h;
}

//==============================================================================
void ParametricEQ::prepareToPlay (double sampleRate, int)
{
    preparedSampleRate.store (sampleRate);
    // Designs need a finite, positive rate, so anything else falls back to 44100.
    designSampleRate = sampleRate > 0.0 && std::isfinite (sampleRate) ? sampleRate : 44100.0;
    // Cleared before the settings are read below. A change arriving during the loop sets its bit
    // again and is taken up by the next block.
    changedFilters.store (0);

    for (int f = 0; f < numFilters; ++f)
    {
        designs[f]->setup (getDesignParams (f, designSampleRate));
        designs[f]->reset();
        // Makes the next block treat each active filter as newly sounding.
        sounding[f] = false;
    }
}

void ParametricEQ::applyChanges() noexcept
{
    // Reads and clears in one step, so a change made just afterwards keeps its bit for the next
    // block.
    const auto changed = changedFilters.exchange (0, std::memory_order_acquire);

    for (int f = 0; f < numFilters; ++f)
        if ((changed & (1u << f)) != 0)
            designs[f]->setParams (getDesignParams (f, designSampleRate));
}

void ParametricEQ::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;
    // Runs before the filters and covers silent ones too, so a filter that comes back finds its
    // latest settings in getParams.
    applyChanges();

    const int numSamples = buffer.getNumSamples();
    // Channels beyond the design's maximum pass through unfiltered.
    const int numChannels = juce::jmin (buffer.getNumChannels(), Dsp::SmoothedFilterDesign::maxChannels);

    if (numSamples <= 0 || numChannels <= 0)
        return;

    auto* const* channels = buffer.getArrayOfWritePointers();

    for (int f = 0; f < numFilters; ++f)
    {
        const bool active = isFilterActive (f);

        if (active && ! sounding[f])
        {
            // Back from silence: from a cleared state, at its setting rather than gliding.
            designs[f]->setup (designs[f]->getParams());
            designs[f]->reset();
        }

        // Kept for the next block, where the change from silent to active triggers the restart
        // above.
        sounding[f] = active;

        if (active)
            designs[f]->process (numSamples, channels, numChannels);
    }
}

//==============================================================================
void ParametricEQ::getStateInformation (juce::MemoryBlock& destData)
{
    juce::XmlElement xml (getStateTag());

    // Saves normalised values by index, with switches as 0 or 1. Reordering the filters or
    // controls would give old states to the wrong parameters.
    for (int i = 0; i < getNumParameters(); ++i)
        xml.setAttribute ("Parameter" + juce::String (i), (double) getParameter (i));

    copyXmlToBinary (xml, destData);
}

void ParametricEQ::setStateInformation (const void* data, int sizeInBytes)
{
    const auto xml = readStateElement (data, sizeInBytes, getStateTag());

    // Data without a matching element leaves the current settings alone.
    if (xml == nullptr)
        return;

    const int last = getNumParameters() - 1;

    for (int i = 0; i <= last; ++i)
    {
        const auto text = xml->getStringAttribute ("Parameter" + juce::String (i)).trim();
        const double number = text.getDoubleValue();
        // Missing or unreadable text counts as 0, which means off for a switch and the minimum for
        // a control. The character test keeps out words such as "inf", and isfinite catches
        // overflow such as "1e999".
        const float value = text.containsOnly ("0123456789.-+eE") && text.isNotEmpty() && std::isfinite (number)
                                ? (float) number : 0.0f;

        // The last one tells the listeners (the panel) of the new state, once.
        if (i < last)
            setParameter (i, value);
        else if (auto* parameter = getParameters()[i])
            parameter->setValueNotifyingHost (value);
    }
}

juce::AudioProcessorEditor* ParametricEQ::createEditor()
{
    return EffectPanels::createParametricEQPanel (*this);
}
