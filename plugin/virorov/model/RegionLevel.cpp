/*
 * Checks, computes and stores the laws that turn velocity and pan into gain. An empty gain table
 * stands for the squared velocity law, both in memory and in the XML.
 */
#include "plugin/virorov/model/RegionLevel.h"

#include <algorithm>
#include <cmath>

namespace KVVirorov
{
    void RegionLevel::setVelocityGains (std::vector<float> gains)
    {
        // One bad gain rejects the whole table. The size is thus 0 or 128, which gainForVelocity
        // relies on when it indexes.
        const bool usable = gains.size() == (size_t) numVelocities
                         && std::all_of (gains.begin(), gains.end(), [] (float g) { return std::isfinite (g) && g >= 0.0f; });
        velocityGains = usable ? std::move (gains) : std::vector<float>();
    }

    DSP::PanGains RegionLevel::equalPowerGains (float p) noexcept
    {
        // The limit keeps the angle within 0 to pi/2, so neither gain goes negative; p = -1 gives
        // 1 and 0.
        const auto angle = juce::MathConstants<float>::pi * 0.25f * (1.0f + juce::jlimit (-1.0f, 1.0f, p));
        return { std::cos (angle), std::sin (angle) };
    }

    void RegionLevel::writeToXml (juce::XmlElement& region) const
    {
        if (isDefault())
            return;

        auto* level = region.createNewChildElement ("level");
        level->setAttribute ("pan", equalPowerPan ? "equalPower" : "mixer");

        if (! velocityGains.empty())
        {
            juce::StringArray values;

            for (auto g : velocityGains)
                values.add (juce::String (g, 7));

            level->setAttribute ("velocityGains", values.joinIntoString (" "));
        }
    }

    void RegionLevel::readFromXml (const juce::XmlElement& region)
    {
        *this = {};
        const auto* level = region.getChildByName ("level");

        if (level == nullptr)
            return;

        equalPowerPan = level->getStringAttribute ("pan") == "equalPower";

        juce::StringArray values;
        values.addTokens (level->getStringAttribute ("velocityGains"), " ", {});
        values.removeEmptyStrings();

        // A wrong count leaves the squared law, but the pan law read above stays.
        if (values.size() != numVelocities)
            return;

        std::vector<float> gains;

        for (const auto& v : values)
            gains.push_back (v.getFloatValue());

        setVelocityGains (std::move (gains));
    }
}
