// The level and the pitch envelope of an SFZ region: the format's volume, amplitude, velocity
// tracking and curve, controller gains and equal-power pan, and its pitch envelope, put in the
// sampler's terms once all of a region's opcodes are read.

#include "plugin/virorov/import/SfzParser.h"

#include <cfloat>
#include <cmath>

namespace KVVirorov
{
    namespace
    {
        using Region = Preset::Region;

        void setLevelFloat (TypedParamArray& p, int index, double value)
        {
            p.setParamValue<float> (index, (float) juce::jlimit ((double) -FLT_MAX, (double) FLT_MAX, value));
        }
    }

    std::vector<float> SfzParser::velocityGains (double velocityTrack, const std::map<int, double>& curvePoints)
    {
        // The curve's points, with the format's ends where the file gives none.
        std::map<int, double> points { { 0, 0.0 }, { 127, 1.0 } };

        for (const auto& [velocity, gain] : curvePoints)
            points[velocity] = gain;

        const auto track = juce::jlimit (-1.0, 1.0, velocityTrack / 100.0);
        const auto headroom = std::pow (10.0, playLevelDecibels / 20.0);
        std::vector<float> gains;

        for (int v = 0; v < RegionLevel::numVelocities; ++v)
        {
            auto curve = (double) v / 127.0;
            curve *= curve;

            if (! curvePoints.empty())
            {
                const auto above = points.lower_bound (v);
                const auto below = above->first == v ? above : std::prev (above);
                const auto span = (double) (above->first - below->first);
                curve = span > 0.0 ? below->second + (above->second - below->second) * (double) (v - below->first) / span
                                   : above->second;
            }

            // Full tracking plays the curve; none plays every velocity at full level; a
            // negative tracking turns the curve over (soft notes loud).
            const auto gain = track >= 0.0 ? 1.0 + track * (curve - 1.0) : 1.0 + track * curve;
            gains.push_back ((float) (juce::jmax (0.0, gain) * headroom));
        }

        return gains;
    }

    double SfzParser::controllerValue (int number) const
    {
        const auto found = controllerDefaults.find (number);
        return found != controllerDefaults.end() ? found->second : 0.0;
    }

    void SfzParser::applyLevel (Region& region)
    {
        const auto& level = given.level;

        // A controller's gain counts at the controller's first value: the sampler does not
        // follow controllers while playing.
        auto decibels = level.volume;

        for (const auto& [number, gain] : level.controllerGains)
            decibels += gain * controllerValue (number) / 127.0;

        const auto gain = level.volume > -100.0 ? std::pow (10.0, decibels * 0.05) * level.amplitude / 100.0 : 0.0;
        setLevelFloat (region.getParams(), Region::gain, gain);

        RegionLevel laws;
        laws.setVelocityGains (velocityGains (level.velocityTrack, level.velocityCurve));
        laws.setEqualPowerPan (true);
        region.setLevel (std::move (laws));
    }

    void SfzParser::applyPitchEnvelope (Region& region)
    {
        auto& p = region.getParams();
        const auto& eg = given.pitch;

        // SFZ plays no pitch envelope unless the file gives one with a depth.
        if (! eg.given || eg.depth == 0.0)
        {
            p.setParamValue<bool> (Region::pitchEnvelopeOn, false);
            return;
        }

        // The format's envelope bends the pitch by depth x envelope (0 -> 1 -> sustain -> 0);
        // the sampler's bends it by start x (1 - envelope). With the region transposed by the
        // depth and a start of minus the depth, the two are the same curve.
        auto depth = eg.depth / 100.0;

        if (std::abs (depth) > 48.0)
        {
            depth = juce::jlimit (-48.0, 48.0, depth);
            leaveOut (currentRegionLine, "pitcheg_depth", "pitcheg_depth beyond four octaves plays four octaves");
        }

        setLevelFloat (p, Region::transpose, (double) p.getParamValue<float> (Region::transpose) + depth);
        setLevelFloat (p, Region::startingPitchOctaveValue, -depth);
        p.setParamValue<bool> (Region::pitchEnvelopeOn, true);
        p.setParamValue<bool> (Region::pitchEnvelopeReleaseEnabled, true);

        // The sampler's pitch envelope has no delay and no hold stage: they lengthen the
        // attack and the decay, which end when the format's would.
        if (eg.delay > 0.0 || eg.hold > 0.0)
            leaveOut (currentRegionLine, "pitcheg_delay", "pitcheg_delay and pitcheg_hold lengthen the pitch envelope's "
                                                          "attack and decay (it has no delay or hold stage)");

        setLevelFloat (p, Region::pitchAttackTime_sec, eg.delay + eg.attack);
        setLevelFloat (p, Region::pitchAttackCurve, 0.0);
        setLevelFloat (p, Region::pitchDecayTime_sec, eg.hold + eg.decay);
        setLevelFloat (p, Region::pitchDecayCurve, 0.0);
        setLevelFloat (p, Region::pitchSustainLevel, eg.sustain / 100.0);
        setLevelFloat (p, Region::pitchReleaseTime_sec, eg.release);
        setLevelFloat (p, Region::pitchReleaseCurve, 0.0);
    }
}
