#pragma once

#include "plugin/dsp/PanLaw.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace KVVirorov
{
    /**
        How a region's level follows the note's velocity and its pan. A region made in the
        sampler uses the sampler's own laws: the velocity squared, and the mixer's pan law
        scaled so that a centred region keeps its level. A region imported from an SFZ file
        plays by the format's laws instead: a gain for each MIDI velocity (its velocity
        tracking and curve, and the level the instrument is mixed at) and an equal-power pan.

        Set on the message thread while the region is built or loaded; the voices only read it.
    */
    class RegionLevel
    {
    public:
        static constexpr int numVelocities = 128;

        /** The gain of a note velocity as the synthesiser gives it (0..1). */
        float gainForVelocity (float velocity) const noexcept
        {
            if (velocityGains.empty())
                return velocity * velocity;

            const auto index = juce::jlimit (0, numVelocities - 1, juce::roundToInt (velocity * (float) (numVelocities - 1)));
            return velocityGains[(size_t) index];
        }

        /** A gain for each MIDI velocity 0..127; anything but 128 finite gains of at least 0
            brings back the sampler's own law. */
        void setVelocityGains (std::vector<float> gains);
        const std::vector<float>& getVelocityGains() const noexcept { return velocityGains; }

        void setEqualPowerPan (bool shouldUseIt) noexcept   { equalPowerPan = shouldUseIt; }
        bool isEqualPowerPan() const noexcept               { return equalPowerPan; }

        /** The gains of the two sides for an equal-power pan at p (-1 left .. 1 right):
            cos and sin of (1 + p) pi/4, so the centre gets -3 dB on each side. */
        static DSP::PanGains equalPowerGains (float p) noexcept;

        bool isDefault() const noexcept { return velocityGains.empty() && ! equalPowerPan; }

        /** Adds a "level" child holding the laws to a "region" element, unless they are the
            sampler's own. */
        void writeToXml (juce::XmlElement& region) const;

        /** The laws of a "region" element's "level" child; the sampler's own without one. */
        void readFromXml (const juce::XmlElement& region);

        bool operator== (const RegionLevel& other) const noexcept
        {
            return velocityGains == other.velocityGains && equalPowerPan == other.equalPowerPan;
        }

    private:
        std::vector<float> velocityGains;
        bool equalPowerPan = false;
    };
}
