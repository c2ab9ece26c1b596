#pragma once

#include "plugin/virorov/params/TypedParamArray.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <cstdint>
#include <memory>

namespace KVVirorov
{
    class Sound;

    /**
        One playable setting of an instrument: its parameters, its regions (the key, velocity
        and channel zones that map samples to notes, Preset::Region) and its effect chain.

        A preset belongs to a sound, which resolves its regions' sample identifiers. Its
        effect chain is kept as the "filterGraphData" element (a "FILTERGRAPH" inside); the
        processor turns it into a live graph and back.

        Parameter values may be read and written from any thread, one value at a time. The
        region list changes only on the message thread while processing is suspended.
    */
    class Preset
    {
    public:
        class Region;   // Region.h

        /** The parameter table, by index. */
        enum Params
        {
            lfo1LowRate = 0,
            lfo1LowDepth,
            lfo1HighRate,
            lfo1HighDepth,
            filterCutoff,
            filterResonance,
            filterEnvelopeAmount,
            filterAttackTime,
            filterAttackCurve,
            filterDecayTime,
            filterDecayCurve,
            filterSustainLevel,
            filterReleaseTime,
            filterReleaseCurve,
            filterSaturation,
            filterGain,
            filterMix,
            lfo2Rate,
            lfo2Depth,
            spread,
            crossfadeAmount,
            fadeOutAmount,
            transposeOctave,
            lfo1LowHighMix,
            portamentoAttackTime,
            portamentoAttackCurve,
            portamentoReleaseTime,
            portamentoReleaseCurve,
            pitch,
            volume,
            polyphony,                                  // 30
            legato,
            portamento,
            portamentoIsFixedTime,
            portamentoFingered,
            preserveSampleLength,
            batchEdit,
            fxBypassed,
            trackCurrentRegionsInViewer,
            waveformViewerIsFullScreen,
            portamentoPalindrome,                       // 40
            routePortamentoControlsToFilterEnvelope,
            syncLfo1FrequencyToLfo2Frequency,
            syncLfo1RateModeToLfo2RateMode,
            useEnvelopeControlsForPitch,
            lfo1SyncType,
            lfoWaveForm,
            lfo2SyncType,
            lfo2Waveform,
            filterMode,
            spreadMode,                                 // 50
            selectedFXSlot,
            selectedWaveformIndex,
            fxSlotAssignment0,                          // 53 .. 82: slot s, control c at 53 + 6s + c
            modWheelAssignmentsBitFlags = fxSlotAssignment0 + 30,   // 83
            lfo1RoutingAssignments,
            lfo2RoutingAssignments,
            velocityBitFlags,
            numParams                                   // 87
        };

        /** The sources that modulate preset parameters 0..29; each has a routing mask. */
        enum ModSource
        {
            ModWheel = 0,
            LFO1 = 1,
            LFO2 = 2,
            Velocity = 3,
            numModSources = 4
        };

        static constexpr int numRoutableParams = 30;
        static constexpr int numFxSlots = 5;
        static constexpr int numFxControls = 6;

        /** The last pitch-wheel position (0..16383, 8192 the centre), one for the whole
            program: every voice stores the wheel in it and applies it when a note starts. */
        static std::atomic<int> pitchWheelValue;

        /** A preset of the sound with the table's defaults, no regions, no name, and a copy of
            the default effect chain (when one is known, see setDefaultFilterGraphSource). */
        explicit Preset (Sound&);

        /** A copy: parameters, sound, name, effect chain, and a copy of every region that has
            a sample (the copies belong to the new preset). */
        Preset (const Preset&);
        Preset& operator= (const Preset&) = delete;
        ~Preset();

        TypedParamArray& getParams() noexcept                { return params; }
        const TypedParamArray& getParams() const noexcept    { return params; }
        Sound& getSound() const noexcept                     { return sound; }

        const juce::String& getName() const noexcept         { return name; }
        void setName (const juce::String& newName)           { name = newName; }

        //==============================================================================
        int getNumRegions() const noexcept;
        /** The region at index, or null. */
        Region* getRegion (int index) const noexcept;
        const juce::ReferenceCountedArray<Region>& getRegions() const noexcept { return regions; }

        /** Appends a region that has a sample, after bringing its markers inside the sample;
            a region without one is discarded. */
        void addRegion (std::unique_ptr<Region> region);

        /** Gives the content of a region that has a sample to the region at index (which must
            be a valid position); the list keeps its objects and its count. */
        void insertRegion (std::unique_ptr<Region> region, int index);

        /** Takes a region out of the list (voices still playing it keep it alive). */
        void removeRegion (Region* region);

        /** Stable sort by ascending "rootKey". */
        void sortRegionsByRootNote();

        /** The region at "selectedWaveformIndex", or null when there is none there. */
        Region* getDisplayedRegion() const noexcept;
        void incWaveformRegionIndex();
        void decWaveformRegionIndex();

        /** Sets a float region parameter from a normalised value, in every region or only in
            the displayed one. */
        void setRegionFloatParamWithNormalizedValue (int index, float normalised, bool allRegions);

        /** Sets a region parameter (bool), in every region or only in the displayed one. */
        template <typename T>
        void setRegionParam (int index, T value, bool allRegions);

        //==============================================================================
        static const juce::String& getModSourceName (ModSource);

        /** The routing mask of a source: bit p set means parameter p follows it. */
        std::uint64_t getRoutingMask (ModSource) const noexcept;
        bool isParameterRouted (int parameter, ModSource) const noexcept;
        bool isParameterRoutedToAnyModSources (int parameter) const noexcept;

        /** Routes a parameter to a source (taking it from the others) or unroutes it. Routing
            anything to LFO 1 also gives the mod wheel the LFO's low/high mix, unless that mix
            is already modulated. */
        void setParameterRouted (int parameter, ModSource, bool routed);

        /** The effect parameter that control 0..5 of effect slot 0..4 drives (-1 for none);
            out-of-range slots and controls are ignored (set) or answer -1 (get). */
        void setFxAssignedParameter (int slot, int control, int effectParameter);
        int getFxAssignedParameter (int slot, int control) const noexcept;

        //==============================================================================
        /** The "filterGraphData" element (a "FILTERGRAPH" inside), or null. */
        const juce::XmlElement* getFilterGraphData() const noexcept { return filterGraphData.get(); }
        void setFilterGraphData (std::unique_ptr<juce::XmlElement> data) { filterGraphData = std::move (data); }

        /** The "FILTERGRAPH" the effect chain is rebuilt from: present only when the data is a
            "filterGraphData" element holding one. */
        const juce::XmlElement* getFilterGraphXml() const noexcept;

        /** A new "filterGraphData" element holding a copy of a graph's "FILTERGRAPH". */
        static std::unique_ptr<juce::XmlElement> makeFilterGraphData (const juce::XmlElement& filterGraph);

        /** Where new presets take their effect chain from: the processor installs its cached
            default chain (a delay and a reverb, both bypassed). Until then new presets have
            none. The element must outlive every later construction. */
        using DefaultFilterGraphSource = const juce::XmlElement* (*)();
        static void setDefaultFilterGraphSource (DefaultFilterGraphSource);

        //==============================================================================
        /** "KVVirorovPreset": the root of a preset file and of every preset element. */
        static const juce::String& getPresetXmlTag();

        /** Writes the header, parameters, effect chain and regions into element. */
        void writeToXml (juce::XmlElement* element) const;

        /** Reads a preset element; false when its header, parameters, effect chain or one of
            its regions' samples is missing. */
        bool readFromXml (const juce::XmlElement& element);

        void writeHeader (juce::XmlElement*) const;
        bool readHeader (const juce::XmlElement&);
        void writeParamData (juce::XmlElement*) const;
        bool readParamData (const juce::XmlElement&);
        void writeFilterGraphData (juce::XmlElement*) const;
        bool readFilterGraphData (const juce::XmlElement&);
        void writeRegionData (juce::XmlElement*) const;
        bool readRegionData (const juce::XmlElement&, bool byIndex);

        /** The oldest single-preset layout's header ("soundName") and effect chain (with its
            slot assignments in "filterGraphParams"). */
        bool readHeader_DEPRECATED (const juce::XmlElement&);
        bool readFilterGraphData_DEPRECATED (const juce::XmlElement&);

    private:
        void createParams();
        void setRoutingMask (ModSource, std::uint64_t) noexcept;

        TypedParamArray params;
        Sound& sound;
        juce::ReferenceCountedArray<Region> regions;
        juce::String name;
        std::unique_ptr<juce::XmlElement> filterGraphData;

        JUCE_LEAK_DETECTOR (Preset)
    };
}
