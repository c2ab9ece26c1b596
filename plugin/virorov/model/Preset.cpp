/*
 * Builds a preset's parameter table and looks after what hangs on it: the region list, the
 * modulation routing and the effect chain. The table is addressed by the Params numbers, so the
 * constructor fills it before anything else, and routing masks, effect slot assignments and the
 * displayed region's index are all ordinary parameters in it. Regions point back to their preset;
 * adding one sets that link, and removing one or destroying the preset clears it. The pitch wheel
 * and the source of the default effect chain are shared by all presets.
 */
#include "plugin/virorov/model/Preset.h"

#include "plugin/dsp/Decibels.h"
#include "plugin/virorov/model/DecadeScale.h"
#include "plugin/virorov/model/Region.h"
#include "plugin/virorov/model/Sound.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace KVVirorov
{
    std::atomic<int> Preset::pitchWheelValue { 8192 };

    namespace
    {
        using Conversion = TypedParam<float>::ConversionFunction;
        using ull = unsigned long long;

        // Holds a function, not an element, so the chain is asked for anew at each construction.
        // Installing another source leaves existing presets as they are.
        std::atomic<Preset::DefaultFilterGraphSource> defaultFilterGraphSource { nullptr };

        // P1: two decades around 1.
        const DecadeScale twoDecades { -1.0f, 2.0f, false };

        // P2: three decades from 20 Hz.
        float cutoffToNorm (float x)   { return std::log10 (x / 20.0f) / 3.0f; }
        // The inverse of the line above: 0 gives 20 Hz, 0.5 about 632 Hz and 1 gives 20000 Hz.
        float cutoffFromNorm (float n) { return 20.0f * std::pow (10.0f, 3.0f * n); }

        // P3: bipolar.
        float bipolarToNorm (float x)   { return (x + 1.0f) / 2.0f; }
        // Maps 0 to -1, 0.5 to 0 and 0.75 to 0.5.
        float bipolarFromNorm (float n) { return 2.0f * n - 1.0f; }

        // P4: three decades from 0.01 s, with an exact zero.
        const DecadeScale timeWithZero { -2.0f, 3.0f, true };

        // P6: three decades from 0.01 s.
        const DecadeScale timeWithoutZero { -2.0f, 3.0f, false };

        // P7: decibels from -64 to +12, as a linear gain.
        float gainToNorm (float x)   { return (DSP::gainToDecibels (x) + 64.0f) / 76.0f; }
        // A gain of 1 (0 dB) sits at 64 / 76, about 0.842, of the host's range.
        float gainFromNorm (float n) { return DSP::decibelsToGain (76.0f * n - 64.0f); }

        // P8: linear from 0.3 to 15.
        float lfo2RateToNorm (float x)   { return std::clamp ((x - 0.3f) / 14.7f, 0.0f, 1.0f); }
        // The middle, 0.5, gives 7.65. Only the other direction clamps its result.
        float lfo2RateFromNorm (float n) { return 0.3f + 14.7f * n; }

        // P5: proportional to a span fixed at construction.
        Conversion proportionalToNorm (float span)   { return [span] (float x) { return x / span; }; }
        // The span is captured by value, because the returned function outlives this call.
        Conversion proportionalFromNorm (float span) { return [span] (float n) { return span * n; }; }

        // Relies on the four mask parameters standing in the order of ModSource: Velocity gives 83
        // + 3 = 86, which is velocityBitFlags. Reordering either enum alone would make sources
        // read each other's masks.
        int maskParamIndex (Preset::ModSource source)
        {
            return Preset::modWheelAssignmentsBitFlags + (int) source;
        }

        // Takes an int so that a value cast to ModSource from outside its range can be tested, and
        // numModSources itself is refused.
        bool isSource (int source)
        {
            return source >= 0 && source < Preset::numModSources;
        }
    }

    Preset::Preset (Sound& owner)
        : sound (owner)
    {
        createParams();

        // No source may be installed, and an installed one may answer null; either way the preset
        // starts without a chain. The element is copied because the preset owns and later replaces
        // its own.
        if (auto source = defaultFilterGraphSource.load())
            if (const auto* graph = source())
                filterGraphData = std::make_unique<juce::XmlElement> (*graph);
    }

    // Regions go through addRegion rather than a plain list copy, so each new region points to
    // this preset and the two presets share no region objects.
    Preset::Preset (const Preset& other)
        : params (other.params),
          sound (other.sound),
          name (other.name)
    {
        if (other.filterGraphData != nullptr)
            filterGraphData = std::make_unique<juce::XmlElement> (*other.filterGraphData);

        for (auto* region : other.regions)
        {
            // No voice plays the copy yet.
            auto copy = std::make_unique<Region> (*region);
            copy->setVoice (nullptr);
            addRegion (std::move (copy));
        }
    }

    Preset::~Preset()
    {
        // Voices may still hold a region for a moment; they must not find this preset there.
        for (auto* region : regions)
            region->setPreset (nullptr);
    }

    // The order of the add calls must be that of the Params enum, since everything else finds a
    // parameter by its number there: floats at 0..29, switches at 30..44, integers at 45..82,
    // masks at 83..86. A new parameter needs its place in both. The floats come first because the
    // routing masks give parameter p bit p, and the routable ones are 0..29.
    void Preset::createParams()
    {
        const juce::Range<float> normalised = TypedParam<float>::normalizedRange;
        const juce::Range<float> bipolar = TypedParam<float>::bipolarRange;
        const juce::Range<float> lfo1Rates (0.1f, 10.0f), times (0.0f, 10.0f);
        const juce::Range<bool> onOff (false, true);
        const juce::Range<ull> mask (0, ULLONG_MAX);

        // The default of 1 lies in the middle for the host: (log10 (1) + 1) / 2 = 0.5.
        params.add<float> ("LFO 1 Low Rate", 0, 1.0f, lfo1Rates, twoDecades.toNormFunction(), twoDecades.fromNormFunction()).addLegacyTag ("modWheelLFOLowRate");
        params.add<float> ("LFO 1 Low Depth", 0, 0.0f, normalised).addLegacyTag ("modWheelLFOLowDepth");
        params.add<float> ("LFO 1 High Rate", 0, 1.0f, lfo1Rates, twoDecades.toNormFunction(), twoDecades.fromNormFunction()).addLegacyTag ("modWheelLFOHighRate");
        params.add<float> ("LFO 1 High Depth", 0, 0.0f, normalised).addLegacyTag ("modWheelLFOHighDepth");
        // The default of 5000 Hz is log10 (250) / 3, about 0.8, for the host.
        params.add<float> ("Filter Cutoff", 0, 5000.0f, { 20.0f, 20000.0f }, cutoffToNorm, cutoffFromNorm);
        params.add<float> ("Filter Resonance", 0, 0.0f, normalised);
        params.add<float> ("Filter Envelope Amount", 0, 0.0f, bipolar, bipolarToNorm, bipolarFromNorm);
        // The default of 0.02 s becomes (log10 (0.02) + 2) / 3, about 0.1. The scale with an exact
        // zero lets the attack be switched off.
        params.add<float> ("Filter Attack Time", 0, 0.02f, times, timeWithZero.toNormFunction(), timeWithZero.fromNormFunction());
        params.add<float> ("Filter Attack Curve", 0, 0.0f, times, proportionalToNorm (10.0f), proportionalFromNorm (10.0f));
        params.add<float> ("Filter Decay Time", 0, 0.0f, times, timeWithoutZero.toNormFunction(), timeWithoutZero.fromNormFunction());
        params.add<float> ("Filter Decay Curve", 0, 5.0f, times, proportionalToNorm (10.0f), proportionalFromNorm (10.0f));
        params.add<float> ("Filter Sustain Level", 0, 1.0f, normalised);
        params.add<float> ("Filter Release Time", 0, 0.08f, times, timeWithoutZero.toNormFunction(), timeWithoutZero.fromNormFunction());
        params.add<float> ("Filter Release Curve", 0, 0.0f, times, proportionalToNorm (10.0f), proportionalFromNorm (10.0f));
        params.add<float> ("Filter Saturation", 0, 0.0f, normalised);
        params.add<float> ("Filter Gain", 0, 1.0f, { 0.0f, 3.986072f }, gainToNorm, gainFromNorm);
        params.add<float> ("Filter Mix", 0, 1.0f, normalised).addLegacyTag ("filteMix");
        params.add<float> ("LFO 2 Rate", 0, 4.0f, { 0.3f, 15.0f }, lfo2RateToNorm, lfo2RateFromNorm);
        params.add<float> ("LFO 2 Depth", 0, 1.0f, normalised);
        params.add<float> ("Spread", 0, 0.0f, normalised);
        // The span given to both conversions equals the top of the range, so the host's 1 is
        // exactly 0.76; the two must change together.
        params.add<float> ("Crossfade Amount", 0, 0.3f, { 0.0f, 0.76f }, proportionalToNorm (0.76f), proportionalFromNorm (0.76f)).addLegacyTag ("crossFadeAmount_sec");
        params.add<float> ("Fade Out Amount", 0, 0.011f, { 0.0f, 0.5f }, proportionalToNorm (0.5f), proportionalFromNorm (0.5f));
        params.add<float> ("Transpose Octave", 0, 0.0f, { -3.0f, 3.0f }).addLegacyTag ("transpose_octave");
        params.add<float> ("LFO 1 Low High Mix", 0, 0.0f, normalised).addLegacyTag ("pitchLfoLowHiMix");
        params.add<float> ("Portamento Attack Time", 0, 1.0f, times, timeWithZero.toNormFunction(), timeWithZero.fromNormFunction());
        params.add<float> ("Portamento Attack Curve", 0, 0.0f, times, proportionalToNorm (10.0f), proportionalFromNorm (10.0f));
        params.add<float> ("Portamento Release Time", 0, 1.0f, times, timeWithoutZero.toNormFunction(), timeWithoutZero.fromNormFunction());
        params.add<float> ("Portamento Release Curve", 0, 0.0f, times, proportionalToNorm (10.0f), proportionalFromNorm (10.0f));
        params.add<float> ("Pitch", 0, 0.0f, bipolar);
        params.add<float> ("Volume", 0, 1.0f, normalised);

        params.add<bool> ("polyphony", 0, true, onOff);
        params.add<bool> ("legato", 0, false, onOff);
        params.add<bool> ("portamento", 0, false, onOff);
        params.add<bool> ("portamentoIsFixedTime", 0, true, onOff);
        params.add<bool> ("portamentoFingered", 0, true, onOff);
        params.add<bool> ("preserveSampleLength", 0, false, onOff);
        params.add<bool> ("batchEdit", 0, true, onOff);
        params.add<bool> ("fxBypassed", 0, false, onOff);
        params.add<bool> ("trackCurrentRegionsInViewer", 0, true, onOff);
        params.add<bool> ("waveformViewerIsFullScreen", 0, false, onOff);
        params.add<bool> ("portamentoPalindrome", 0, false, onOff);
        params.add<bool> ("routePortamentoControlsToFilterEnvelope", 0, false, onOff);
        params.add<bool> ("syncLfo1FrequencyToLfo2Frequency", 0, false, onOff);
        params.add<bool> ("syncLfo1RateModeToLfo2RateMode", 0, false, onOff);
        params.add<bool> ("useEnvelopeControlsForPitch", 0, false, onOff);

        params.add<int> ("LFO 1 Sync Type", 0, 0, { 0, 4 });
        params.add<int> ("lfoWaveForm", 0, 0, { 0, 3 });
        params.add<int> ("LFO 2 Sync Type", 0, 0, { 0, 4 }).addLegacyTag ("tremoloSyncType");
        params.add<int> ("LFO 2 Waveform", 0, 0, { 0, 3 }).addLegacyTag ("tremoloWaveForm");
        params.add<int> ("filterMode", 0, 0, { 0, 3 });
        params.add<int> ("spreadMode", 0, 1, { 0, 2 });
        params.add<int> ("selectedFXSlot", 0, -1, { -1, 4 });
        // The upper end is only a fixed bound, unrelated to how many regions there are, so readers
        // compare the index with the list.
        params.add<int> ("selectedWaveformIndex", 0, 0, { 0, 1000000 });

        // One entry for each control of each slot, slot by slot: entry 9 is control 3 of slot 1.
        // The default of -1 means no effect parameter.
        for (int i = 0; i < numFxSlots * numFxControls; ++i)
            params.add<int> ("fxSlotAssignment" + juce::String (i), 0, -1, { -1, INT_MAX });

        // These four follow the order of ModSource, which maskParamIndex depends on. A mask of 0
        // routes nothing.
        params.add<ull> ("modWheelAssignmentsBitFlags", 0, 0, mask);
        params.add<ull> ("LFO 1 Routing Assignments", 0, 0, mask);
        params.add<ull> ("LFO 2 Routing Assignments", 0, 0, mask);
        params.add<ull> ("velocityBitFlags", 0, 0, mask);

        // Catches a missing or surplus add call in debug builds, but not two calls in the wrong
        // order.
        jassert (params.size() == numParams);

        // Control 3 of slot 1 starts on effect parameter 6.
        params.setParamValue<int> (fxSlotAssignment0 + 6 * 1 + 3, 6);
    }

    //==============================================================================
    int Preset::getNumRegions() const noexcept
    {
        return regions.size();
    }

    Preset::Region* Preset::getRegion (int index) const noexcept
    {
        // The array answers null for an index outside it, so no range test is needed here.
        return regions[index].get();
    }

    void Preset::addRegion (std::unique_ptr<Region> region)
    {
        if (region == nullptr || region->getSample() == nullptr)
            return;

        region->checkSampleBounds();
        region->setPreset (this);
        // Ownership passes from the unique_ptr to the list's reference count, which lets others
        // keep the region alive after it leaves the list.
        regions.add (region.release());
    }

    // Overwrites rather than inserts: the object already at the index takes on the new content, so
    // pointers to it stay valid, and the region passed in is destroyed on return. With three
    // regions, index 3 is refused, so this cannot append.
    void Preset::insertRegion (std::unique_ptr<Region> region, int index)
    {
        if (region == nullptr || region->getSample() == nullptr || ! juce::isPositiveAndBelow (index, regions.size()))
            return;

        region->checkSampleBounds();
        region->setPreset (this);
        *regions.getUnchecked (index) = *region;
    }

    void Preset::removeRegion (Region* region)
    {
        if (region == nullptr || ! regions.contains (region))
            return;

        // Without this reference, removing the region from the list could delete it before the
        // lines below use it.
        const Region::Ptr keep (region);
        regions.removeObject (region);

        // Clears the link only if it still leads here, so a region that by now belongs to another
        // preset keeps its owner.
        if (keep->getPreset() == this)
            keep->setPreset (nullptr);
    }

    // The selected index is not adjusted, so a different region may be the displayed one
    // afterwards.
    void Preset::sortRegionsByRootNote()
    {
        Region::RegionRootNoteComparator comparator;
        regions.sort (comparator, true);
    }

    Preset::Region* Preset::getDisplayedRegion() const noexcept
    {
        const auto index = params.getParamValue<int> (selectedWaveformIndex);
        // With no regions the default index 0 is not below 0, so the answer is null.
        return index < regions.size() ? regions[index].get() : nullptr;
    }

    void Preset::incWaveformRegionIndex()
    {
        const auto current = params.getParamValue<int> (selectedWaveformIndex);
        // Stops at the last region: with three, index 2 stays 2. An index left too high by
        // removals, such as 5, comes back to 2.
        params.setParamValue<int> (selectedWaveformIndex, std::min (regions.size() - 1, current + 1));
    }

    void Preset::decWaveformRegionIndex()
    {
        const auto current = params.getParamValue<int> (selectedWaveformIndex);
        // Stops at 0, but lowers by one only: an index of 5 in a list of three becomes 4, still
        // past its end.
        params.setParamValue<int> (selectedWaveformIndex, std::max (0, current - 1));
    }

    // Each region converts the normalised value through its own parameter. When only the displayed
    // region is meant and there is none, nothing happens.
    void Preset::setRegionFloatParamWithNormalizedValue (int index, float normalised, bool allRegions)
    {
        if (allRegions)
        {
            for (auto* region : regions)
                region->getParams().setParamWithNormalizedValue<float> (index, normalised);
        }
        else if (auto* region = getDisplayedRegion())
        {
            region->getParams().setParamWithNormalizedValue<float> (index, normalised);
        }
    }

    template <typename T>
    void Preset::setRegionParam (int index, T value, bool allRegions)
    {
        if (allRegions)
        {
            for (auto* region : regions)
                region->getParams().setParamValue<T> (index, value);
        }
        else if (auto* region = getDisplayedRegion())
        {
            region->getParams().setParamValue<T> (index, value);
        }
    }

    // The template's body is visible in this source file only, so each type that other files call
    // it with needs a line like this one, or linking fails.
    template void Preset::setRegionParam<bool> (int, bool, bool);

    //==============================================================================
    const juce::String& Preset::getModSourceName (ModSource source)
    {
        // Static, because the function returns a reference that must outlive the call. The names
        // stand in the order of ModSource.
        static const juce::StringArray names { "Mod Wheel", "LFO 1", "LFO 2", "Velocity" };
        static const juce::String none;
        return isSource (source) ? names.getReference ((int) source) : none;
    }

    std::uint64_t Preset::getRoutingMask (ModSource source) const noexcept
    {
        // An unknown source answers an empty mask, so no parameter counts as routed to it.
        return isSource (source) ? (std::uint64_t) params.getParamValue<ull> (maskParamIndex (source)) : 0;
    }

    void Preset::setRoutingMask (ModSource source, std::uint64_t mask) noexcept
    {
        if (isSource (source))
            params.setParamValue<ull> (maskParamIndex (source), (ull) mask);
    }

    bool Preset::isParameterRouted (int parameter, ModSource source) const noexcept
    {
        // Wraps any number into 0..63, since shifting a 64-bit value by more is undefined: 70
        // reads bit 6 and -1 reads bit 63.
        const auto bit = (unsigned) ((parameter % 64 + 64) % 64);
        return ((getRoutingMask (source) >> bit) & 1u) != 0;
    }

    bool Preset::isParameterRoutedToAnyModSources (int parameter) const noexcept
    {
        for (int s = 0; s < numModSources; ++s)
            if (isParameterRouted (parameter, (ModSource) s))
                return true;

        return false;
    }

    // Keeps a parameter on at most one source by clearing its bit in the other masks before
    // setting it here. Numbers outside 0..63 are ignored, not wrapped as in isParameterRouted.
    void Preset::setParameterRouted (int parameter, ModSource source, bool routed)
    {
        if (! isSource (source) || parameter < 0 || parameter >= 64)
            return;

        // The 1 is widened before the shift, as a plain int could not reach the upper bits.
        const auto bit = (std::uint64_t) 1 << parameter;

        if (routed)
        {
            // These inner calls pass false, so they only clear a bit and go no deeper.
            for (int s = 0; s < numModSources; ++s)
                if (s != (int) source)
                    setParameterRouted (parameter, (ModSource) s, false);

            setRoutingMask (source, getRoutingMask (source) | bit);
        }
        else
        {
            setRoutingMask (source, getRoutingMask (source) & ~bit);
        }

        // From empty masks, routing filterCutoff (4) to LFO 1 sets bit 4 there and then bit 23,
        // lfo1LowHighMix, for the mod wheel. The inner call names ModWheel, so it does not come
        // back here. Unrouting the cutoff later leaves bit 23 set.
        if (routed && source == LFO1 && parameter != lfo1LowHighMix
            && ! isParameterRoutedToAnyModSources (lfo1LowHighMix))
            setParameterRouted (lfo1LowHighMix, ModWheel, true);
    }

    void Preset::setFxAssignedParameter (int slot, int control, int effectParameter)
    {
        // Both numbers are tested because a control of 6 would otherwise land on control 0 of the
        // next slot. The effect parameter is stored without a test against any effect.
        if (juce::isPositiveAndBelow (slot, numFxSlots) && juce::isPositiveAndBelow (control, numFxControls))
            params.setParamValue<int> (fxSlotAssignment0 + numFxControls * slot + control, effectParameter);
    }

    int Preset::getFxAssignedParameter (int slot, int control) const noexcept
    {
        if (juce::isPositiveAndBelow (slot, numFxSlots) && juce::isPositiveAndBelow (control, numFxControls))
            return params.getParamValue<int> (fxSlotAssignment0 + numFxControls * slot + control);

        // The same answer as for a control that drives nothing, so callers cannot tell the two
        // apart.
        return -1;
    }

    //==============================================================================
    const juce::XmlElement* Preset::getFilterGraphXml() const noexcept
    {
        if (filterGraphData == nullptr || ! filterGraphData->hasTagName ("filterGraphData"))
            return nullptr;

        // Null when there is no such child. The element still belongs to this preset, so the
        // pointer must not be kept across setFilterGraphData.
        return filterGraphData->getChildByName ("FILTERGRAPH");
    }

    std::unique_ptr<juce::XmlElement> Preset::makeFilterGraphData (const juce::XmlElement& filterGraph)
    {
        auto data = std::make_unique<juce::XmlElement> ("filterGraphData");
        // The new element takes ownership of its child, so it is given a copy and the caller's
        // graph stays untouched.
        data->addChildElement (new juce::XmlElement (filterGraph));
        return data;
    }

    void Preset::setDefaultFilterGraphSource (DefaultFilterGraphSource source)
    {
        defaultFilterGraphSource.store (source);
    }
}
