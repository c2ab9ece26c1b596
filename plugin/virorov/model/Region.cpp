/*
 * Implements a preset's region: a parameter table filled once by the constructor and then
 * addressed by the indices of the Params enum, plus the level laws and a pointer to a sample.
 * Setting the sample only adjusts the ranges of the four markers; checkSampleBounds is the step
 * that corrects their values, and it also runs after a loop marker has been snapped. The zoom
 * update reads the markers and stores its result in the same table, so it is saved with the other
 * parameters. In the XML, the sample is referred to by its path while parameters and level go into
 * children of the region's element.
 */
#include "plugin/virorov/model/Region.h"

#include "plugin/dsp/FindNearestMin.h"
#include "plugin/virorov/model/DecadeScale.h"
#include "plugin/virorov/model/Sample.h"

#include <cfloat>
#include <cmath>

namespace KVVirorov
{
    namespace
    {
        using Conversion = TypedParam<float>::ConversionFunction;

        // A: times over four decades, with an exact zero.
        const DecadeScale timeFourDecades { -3.0f, 4.0f, true };

        // B: envelope curves.
        float curveToNorm (float x)   { return (x + 10.0f) / 20.0f; }
        // Exact inverse of curveToNorm: -10, 0 and 10 correspond to 0, 0.5 and 1.
        float curveFromNorm (float n) { return 20.0f * n - 10.0f; }

        // C: times over three decades; 0 has no logarithm and reads as the bottom.
        const DecadeScale timeThreeDecades { -2.0f, 3.0f, false };

        // D: whole semitone steps.
        float semitoneStepsToNorm (float x) { return (x + 48.0f) / 96.0f; }

        // The range itself is linear and has no step, so the rounding does the snapping: 0.51
        // gives 0.96 and becomes 1. The range is captured by value because the returned function
        // outlives this call.
        Conversion semitoneStepsFromNorm()
        {
            const juce::NormalisableRange<float> range (-48.0f, 48.0f, 0.0f, 1.0f);
            return [range] (float n) { return std::round (range.convertFrom0to1 (n)); };
        }

        using uchar = unsigned char;
        using uint = unsigned int;
    }

    Preset::Region::Region()
    {
        createParams();
    }

    // The base is default constructed, so the copy starts with its own reference count. The sample
    // is left out of the list and goes through setSample, which derives the marker ranges from it.
    Preset::Region::Region (const Region& other)
        : juce::SynthesiserSound(),
          params (other.params),
          level (other.level),
          preset (other.preset),
          voice (other.voice)
    {
        if (other.sample != nullptr)
            setSample (other.sample);
    }

    Preset::Region& Preset::Region::operator= (const Region& other)
    {
        // Needed for correctness: the next step clears the sample, so assigning a region to itself
        // would lose it.
        if (this == &other)
            return *this;

        // Cleared first so that a source without a sample leaves this region without one too.
        sample = nullptr;
        preset = other.preset;
        voice = other.voice;
        params = other.params;
        level = other.level;

        if (other.sample != nullptr)
            setSample (other.sample);

        return *this;
    }

    Preset::Region::~Region() = default;

    // Each entry's position is its index, so the calls must follow the order of the Params enum
    // exactly. A new parameter needs its enum value and its line here at the same place.
    void Preset::Region::createParams()
    {
        const juce::Range<uchar> channels (1, 16), midi (0, 127);
        const juce::Range<float> times (0.0f, 10.0f), curves (-10.0f, 10.0f);
        // Empty until setSample knows the number of frames.
        const juce::Range<uint> markers (0, 0);
        const juce::Range<bool> onOff (false, true);

        params.add<uchar> ("channelLow", 0, 1, channels);
        params.add<uchar> ("channelHigh", 0, 16, channels);
        params.add<uchar> ("keyLow", 0, 0, midi);
        params.add<uchar> ("keyHigh", 0, 127, midi);
        params.add<uchar> ("velocityLow", 0, 0, midi);
        params.add<uchar> ("velocityHigh", 0, 127, midi);
        params.add<uchar> ("rootKey", 0, 60, midi);
        params.add<float> ("transpose", 0, 0.0f, { -127.0f, 127.0f });
        params.add<float> ("fineTune", 0, 0.0f, { -1.0f, 1.0f });
        params.add<float> ("pitchKeyTrack", 0, 1.0f, { -12.0f, 12.0f });
        params.add<float> ("velocityKeyTrack", 0, 0.0f, { -1.0f, 1.0f });
        params.add<float> ("bendUp", 0, 2.0f, { -96.0f, 96.0f });
        params.add<float> ("bendDown", 0, -2.0f, { -96.0f, 96.0f });
        params.add<float> ("attackTime_sec", 0, 0.002f, times, timeFourDecades.toNormFunction(), timeFourDecades.fromNormFunction());
        params.add<float> ("attackCurve", 0, 0.0f, curves, curveToNorm, curveFromNorm);
        params.add<float> ("decayTime_sec", 0, 0.0f, times, timeThreeDecades.toNormFunction(), timeThreeDecades.fromNormFunction());
        params.add<float> ("decayCurve", 0, 0.0f, curves, curveToNorm, curveFromNorm);
        params.add<float> ("sustainLevel", 0, 1.0f, TypedParam<float>::normalizedRange);
        params.add<float> ("releaseTime_sec", 0, 0.125f, times, timeThreeDecades.toNormFunction(), timeThreeDecades.fromNormFunction());
        params.add<float> ("releaseCurve", 0, 0.0f, curves, curveToNorm, curveFromNorm);
        params.add<float> ("pitchAttackTime_sec", 0, 0.002f, times, timeFourDecades.toNormFunction(), timeFourDecades.fromNormFunction());
        params.add<float> ("pitchAttackCurve", 0, 0.0f, curves, curveToNorm, curveFromNorm);
        params.add<float> ("pitchDecayTime_sec", 0, 0.0f, times, timeThreeDecades.toNormFunction(), timeThreeDecades.fromNormFunction());
        params.add<float> ("pitchDecayCurve", 0, 0.0f, curves, curveToNorm, curveFromNorm);
        // The range starts at 0.0001, so an exact zero lies outside it.
        params.add<float> ("pitchSustainLevel", 0, 1.0f, { 0.0001f, 1.0f });
        params.add<float> ("pitchReleaseTime_sec", 0, 0.125f, times, timeThreeDecades.toNormFunction(), timeThreeDecades.fromNormFunction());
        params.add<float> ("pitchReleaseCurve", 0, 0.0f, curves, curveToNorm, curveFromNorm);
        params.add<float> ("startingPitchOctaveValue", 0, -48.0f, { -48.0f, 48.0f }, semitoneStepsToNorm, semitoneStepsFromNorm());
        params.add<float> ("gain", 0, 1.0f, { 0.0f, 20.0f });
        params.add<float> ("pan", 0, 0.0f, TypedParam<float>::bipolarRange);
        // A factor of 1 shows the whole sample, which is why nothing smaller is in range.
        params.add<float> ("waveformViewerZoomFactor", 0, 1.0f, { 1.0f, FLT_MAX });
        params.add<float> ("waveformViewerZoomXPositionProportion", 0, 0.0f, { 0.0f, 1.0f });
        params.add<uint> ("start", 0, 0, markers);
        params.add<uint> ("end", 0, 0, markers);
        params.add<uint> ("loopStart", 0, 0, markers);
        params.add<uint> ("loopEnd", 0, 0, markers);
        params.add<uint> ("loopCount", 0, 0, { 0, 10000 });
        // The limits are the first and last values of tLoopMode and must grow with it.
        params.add<int> ("loopMode", 0, None, { 0, 3 });
        params.add<bool> ("reversePlayback", 0, false, onOff);
        params.add<bool> ("searchZeroCrossings", 0, true, onOff);
        params.add<bool> ("pitchEnvelopeOn", 0, true, onOff);
        params.add<bool> ("pitchEnvelopeReleaseEnabled", 0, true, onOff);

        // Catches a missing or extra entry in debug builds, but not two entries in the wrong
        // order.
        jassert (params.size() == numParams);
    }

    float Preset::Region::getPitchOffset() const
    {
        return params.getParamValue<float> (transpose) + params.getParamValue<float> (fineTune);
    }

    // Without a sample the count is 0, which gives the markers the range [0, 0] and makes
    // updateWaveformZoomInfo do nothing.
    juce::uint32 Preset::Region::getNumSampleFrames() const
    {
        return sample != nullptr ? (juce::uint32) sample->getNumFrames() : 0u;
    }

    void Preset::Region::setSample (const Sample* newSample)
    {
        sample = newSample;
        // The top is the frame count itself, one past the last frame, so a marker equal to it is
        // still in range.
        const juce::Range<uint> range (0, getNumSampleFrames());

        for (auto marker : { start, end, loopStart, loopEnd })
            params.getTypedParam<uint> (marker).setRange (range);
    }

    bool Preset::Region::appliesToNote (int note)
    {
        // Both ends belong to the zone, so equal limits select a single key and a low limit above
        // the high one selects none.
        return params.getParamValue<uchar> (keyLow) <= note && note <= params.getParamValue<uchar> (keyHigh);
    }

    bool Preset::Region::appliesToVelocity (float velocity) const
    {
        // Adding 0.5 before the cut rounds to the nearest step: 0.5 gives 64.0 and so 64, and 1.0
        // gives 127.5 and so 127.
        const auto v = (int) (velocity * 127.0f + 0.5f);
        return params.getParamValue<uchar> (velocityLow) <= v && v <= params.getParamValue<uchar> (velocityHigh);
    }

    bool Preset::Region::appliesToChannel (int)
    {
        return true;
    }

    Preset::Region::tLoopMode Preset::Region::getLoopMode() const
    {
        return (tLoopMode) params.getParamValue<int> (loopMode);
    }

    bool Preset::Region::isLooping() const
    {
        // Relies on the order of tLoopMode: the modes that do not loop must stay at or below
        // OneShot.
        return params.getParamValue<int> (loopMode) > OneShot;
    }

    void Preset::Region::setLoopMode (tLoopMode mode)
    {
        // Checked before the mode is stored, because the old mode decides. Going from one mode
        // other than None to another leaves the user's setting alone.
        if (mode != None && getLoopMode() == None)
            params.setParamValue<bool> (searchZeroCrossings, true);

        params.setParamValue<int> (loopMode, (int) mode);
    }

    // With 1000 frames, an "end" of 0 or 1001 becomes 999, while 1000 is kept. A "start" or
    // "loopStart" above 1000 goes back to the bottom of its range.
    void Preset::Region::checkSampleBounds()
    {
        if (sample == nullptr)
            return;

        const auto n = getNumSampleFrames();
        auto& startParam = params.getTypedParam<uint> (start);
        auto& endParam = params.getTypedParam<uint> (end);
        auto& loopStartParam = params.getTypedParam<uint> (loopStart);
        auto& loopEndParam = params.getTypedParam<uint> (loopEnd);

        if (startParam.getValue() > n)
            startParam.setValue (startParam.getRange().getStart());

        // An "end" of 0 wraps round to the top here: it stands for the last frame.
        if (endParam.getValue() - 1u >= n)
            endParam.setValue (n - 1u);

        if (loopStartParam.getValue() > n)
            loopStartParam.setValue (loopStartParam.getRange().getStart());

        // Unlike "end", a "loopEnd" of 0 has no special meaning and is kept.
        if (loopEndParam.getValue() > n)
            loopEndParam.setValue (n - 1u);

        if (loopStartParam.getValue() > loopEndParam.getValue())
        {
            // Both values are read before either is written, otherwise the second write would use
            // the changed one. "loopStart" 800 and "loopEnd" 200 become 200 and 800.
            const auto first = loopEndParam.getValue();
            const auto second = loopStartParam.getValue();
            loopStartParam.setValue (first);
            loopEndParam.setValue (second);
        }
    }

    void Preset::Region::setSampleMarkerParamToNearestZeroCrossing (int markerIndex)
    {
        if ((markerIndex != loopStart && markerIndex != loopEnd) || sample == nullptr)
            return;

        // With reverse playback the markers count frames of the reversed data, so the search must
        // run in that buffer.
        const auto& buffer = params.getParamValue<bool> (reversePlayback) ? sample->getReversedData()
                                                                           : sample->getData();
        const int length = buffer.getNumSamples();

        if (length <= 0)
            return;

        auto& marker = params.getTypedParam<uint> (markerIndex);
        // A marker may equal the frame count, which is no valid index, so 1000 in a buffer of 1000
        // becomes 999. The limit is applied while the value is unsigned, so a huge one cannot turn
        // negative in the cast.
        const auto position = (int) juce::jmin (marker.getValue(), (uint) (length - 1));
        const int found = DSP::findNearestMin (buffer, position, true);

        // A negative result means no suitable point, and the marker keeps its place.
        if (found < 0)
            return;

        marker.setValue ((uint) found);
        // Snapping can carry one loop marker past the other; this puts them back in order.
        checkSampleBounds();
    }

    // With 1000 frames and markers at 200 and 700, the span is 500: the zoom becomes 1000 / 500 =
    // 2 and the position 200 / 1000 = 0.2.
    void Preset::Region::updateWaveformZoomInfo()
    {
        const auto n = getNumSampleFrames();

        if (n == 0)
            return;

        const auto s = params.getParamValue<uint> (start);
        const auto e = params.getParamValue<uint> (end);
        // "start" and "end" are not put in order by checkSampleBounds, so the span is taken from
        // the smaller to the larger.
        auto lo = juce::jmin (s, e);
        auto hi = juce::jmax (s, e);

        if (isLooping())
        {
            const auto ls = params.getParamValue<uint> (loopStart);
            const auto le = params.getParamValue<uint> (loopEnd);
            lo = juce::jmin (lo, juce::jmin (ls, le));
            hi = juce::jmax (hi, juce::jmax (ls, le));
        }

        // An empty span would divide by zero, so the previous zoom is kept.
        if (hi == lo)
            return;

        params.setParamValue<float> (waveformViewerZoomFactor, (float) n / (float) (hi - lo));
        params.setParamValue<float> (waveformViewerZoomXPositionProportion, (float) lo / (float) n);
    }

    void Preset::Region::writeSampleID (juce::XmlElement* element) const
    {
        // The path is the key readRegionData looks the sample up by; without a sample no attribute
        // is written.
        if (element != nullptr && sample != nullptr)
            element->setAttribute ("regionSampleID", sample->getPath());
    }

    juce::String Preset::Region::readSampleID (const juce::XmlElement& element)
    {
        if (! element.hasTagName ("region"))
            return {};

        return element.getStringAttribute ("regionSampleID");
    }

    void Preset::Region::writeParamData (juce::XmlElement* element) const
    {
        if (element == nullptr)
            return;

        params.writeToXml (element->createNewChildElement ("regionParameters"));
        // Goes beside "regionParameters", not inside it, and adds nothing when the laws are the
        // default ones.
        level.writeToXml (*element);
    }

    bool Preset::Region::readParamData (const juce::XmlElement& element)
    {
        if (! element.hasTagName ("region"))
            return false;

        // Read before the parameters are looked for, so the level is replaced even when the method
        // returns false.
        level.readFromXml (element);

        if (const auto* parameters = element.getChildByName ("regionParameters"))
            return params.readFromXml (*parameters);

        return false;
    }

    int Preset::Region::RegionRootNoteComparator::compareElements (Region* first, Region* second)
    {
        // The sign gives the order: root keys 48 and 60 give -12, equal keys 0. The values are
        // widened to int, so the difference cannot wrap.
        return (int) first->params.getParamValue<uchar> (rootKey) - (int) second->params.getParamValue<uchar> (rootKey);
    }
}
