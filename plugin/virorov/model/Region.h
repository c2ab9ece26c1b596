#pragma once

#include "plugin/virorov/model/Preset.h"
#include "plugin/virorov/model/RegionLevel.h"
#include "plugin/virorov/params/TypedParamArray.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace KVVirorov
{
    class Sample;
    class RenderVoice;

    /**
        One zone of a preset: plays one sample over a key range and a velocity range with its
        own tuning, gain, pan, sample markers, loop and amplitude and pitch envelopes.

        Regions are the sounds the synthesiser hands to its voices; they are reference
        counted, shared by the preset's list and the voices playing them. A region does not
        own its sample. When "reversePlayback" is on, the markers are positions in the
        sample's reversed data.
    */
    class Preset::Region : public juce::SynthesiserSound
    {
    public:
        using Ptr = juce::ReferenceCountedObjectPtr<Region>;

        /** The parameter table, by index; every name is also the XML tag. */
        enum Params
        {
            channelLow = 0,
            channelHigh,
            keyLow,
            keyHigh,
            velocityLow,
            velocityHigh,
            rootKey,
            transpose,
            fineTune,
            pitchKeyTrack,
            velocityKeyTrack,
            bendUp,
            bendDown,
            attackTime_sec,
            attackCurve,
            decayTime_sec,
            decayCurve,
            sustainLevel,
            releaseTime_sec,
            releaseCurve,
            pitchAttackTime_sec,
            pitchAttackCurve,
            pitchDecayTime_sec,
            pitchDecayCurve,
            pitchSustainLevel,
            pitchReleaseTime_sec,
            pitchReleaseCurve,
            startingPitchOctaveValue,
            gain,
            pan,
            waveformViewerZoomFactor,
            waveformViewerZoomXPositionProportion,
            start,
            end,
            loopStart,
            loopEnd,
            loopCount,
            loopMode,
            reversePlayback,
            searchZeroCrossings,
            pitchEnvelopeOn,
            pitchEnvelopeReleaseEnabled,
            numParams
        };

        enum tLoopMode
        {
            None = 0,
            OneShot = 1,
            Continuous = 2,
            Sustain = 3
        };

        /** A region with the table's defaults, no sample and no preset. */
        Region();

        /** Copies the parameters and the preset and voice pointers, and sets the source's
            sample (so the marker ranges follow it). */
        Region (const Region&);
        Region& operator= (const Region&);

        ~Region() override;

        TypedParamArray& getParams() noexcept               { return params; }
        const TypedParamArray& getParams() const noexcept   { return params; }

        /** How the level follows the velocity and the pan (the sampler's own laws, or an
            imported SFZ instrument's). */
        const RegionLevel& getLevel() const noexcept        { return level; }
        void setLevel (RegionLevel newLevel)                { level = std::move (newLevel); }

        const Sample* getSample() const noexcept    { return sample; }
        Preset* getPreset() const noexcept          { return preset; }
        void setPreset (Preset* p) noexcept         { preset = p; }
        RenderVoice* getVoice() const noexcept      { return voice; }
        void setVoice (RenderVoice* v) noexcept     { voice = v; }

        /** "transpose" plus "fineTune". */
        float getPitchOffset() const;

        /** Sets the sample and makes the range of the four markers [0, number of frames]; the
            marker values are left as they are. */
        void setSample (const Sample*);

        bool appliesToNote (int midiNoteNumber) override;

        /** True when the note velocity (0..1) as a MIDI velocity lies in the velocity zone. */
        bool appliesToVelocity (float velocity) const;

        /** Always true: the channel zone is kept and saved but does not restrict playback. */
        bool appliesToChannel (int midiChannel) override;

        /** True for Continuous and Sustain. */
        bool isLooping() const;

        tLoopMode getLoopMode() const;

        /** Leaving None turns "searchZeroCrossings" on, so a new loop starts out clickless. */
        void setLoopMode (tLoopMode mode);

        /** Brings the markers back inside the sample: an "end" of 0 or past the sample means
            its last frame, and the loop markers are put in order. */
        void checkSampleBounds();

        /** Snaps a loop marker ("loopStart" or "loopEnd") to the nearest rising point near
            zero in the data the region plays; other markers are left alone. */
        void setSampleMarkerParamToNearestZeroCrossing (int markerIndex);

        /** Sets the waveform view's zoom to show exactly the span of the markers (the loop
            included when the region loops). */
        void updateWaveformZoomInfo();

        void writeSampleID (juce::XmlElement*) const;
        /** The "regionSampleID" of a "region" element; empty text otherwise. */
        static juce::String readSampleID (const juce::XmlElement&);
        void writeParamData (juce::XmlElement*) const;
        /** Reads the parameters from the child "regionParameters" of a "region" element. */
        bool readParamData (const juce::XmlElement&);

        /** Orders regions by ascending "rootKey". */
        struct RegionRootNoteComparator
        {
            static int compareElements (Region* first, Region* second);
        };

    private:
        void createParams();
        juce::uint32 getNumSampleFrames() const;

        TypedParamArray params;
        RegionLevel level;
        const Sample* sample = nullptr;
        Preset* preset = nullptr;
        RenderVoice* voice = nullptr;

        JUCE_LEAK_DETECTOR (Region)
    };
}
