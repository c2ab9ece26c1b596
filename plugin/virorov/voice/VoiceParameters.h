#pragma once

#include "plugin/virorov/model/Preset.h"

#include <cstdint>

namespace KVVirorov
{
    /**
        What one voice hears of its preset's parameters: the preset's stored values, except
        for the modulated ones (parameters 0..29 routed to a source), which take the voice's
        own normalised position. Modulation thus lives in the voice; playing never changes
        the preset.

        Reads take no lock and allocate nothing (a conversion function is only called).
    */
    class VoiceParameters
    {
    public:
        void setPreset (const Preset* p) noexcept   { preset = p; clearModulation(); cacheRouting(); }

        /** Takes the preset's routing masks; the voice reads them many times a sub-block, and
            the message thread may change them only between blocks as far as a voice cares. */
        void cacheRouting() noexcept
        {
            for (int s = 0; s < Preset::numModSources; ++s)
                routing[s] = preset != nullptr ? preset->getRoutingMask ((Preset::ModSource) s) : 0;
        }
        const Preset* getPreset() const noexcept    { return preset; }

        /** The value of a float parameter as this voice hears it. */
        float get (int index) const noexcept
        {
            if (isModulated (index))
                return valueAt (index, normalised[index]);

            return preset->getParams().getParamValue<float> (index);
        }

        /** The normalised position of a float parameter as this voice hears it. */
        float getNormalised (int index) const noexcept
        {
            if (isModulated (index))
                return normalised[index];

            return preset->getParams().getNormalizedParamValue<float> (index);
        }

        bool getBool (int index) const noexcept     { return preset->getParams().getParamValue<bool> (index); }
        int getInt (int index) const noexcept       { return preset->getParams().getParamValue<int> (index); }

        bool isRouted (int index, Preset::ModSource source) const noexcept
        {
            return ((routing[source] >> bitOf (index)) & 1u) != 0;
        }

        bool isRoutedToAny (int index) const noexcept
        {
            return (((routing[0] | routing[1] | routing[2] | routing[3]) >> bitOf (index)) & 1u) != 0;
        }

        /** Whether any modulated parameter (0..29) is routed to the source. */
        bool isSourceUsed (Preset::ModSource source) const noexcept
        {
            return (routing[source] & (((std::uint64_t) 1 << Preset::numRoutableParams) - 1)) != 0;
        }

        /** Makes the voice hear parameter index (0..29) at a normalised position; answers
            whether that changed what it hears. */
        bool modulate (int index, float position) noexcept
        {
            if (! (position >= 0.0f))
                position = 0.0f;
            else if (position > 1.0f)
                position = 1.0f;

            const auto bit = (std::uint32_t) 1 << index;
            const auto changed = (modulated & bit) == 0 || normalised[index] != position;
            modulated |= bit;
            normalised[index] = position;
            return changed;
        }

        /** Back to the stored value; answers whether that changed what the voice hears. */
        bool unmodulate (int index) noexcept
        {
            const auto bit = (std::uint32_t) 1 << index;
            const auto changed = (modulated & bit) != 0;
            modulated &= ~bit;
            return changed;
        }

        void clearModulation() noexcept             { modulated = 0; }

        bool isModulated (int index) const noexcept
        {
            return index >= 0 && index < Preset::numRoutableParams && ((modulated >> index) & 1u) != 0;
        }

        /** The value a float parameter of the preset would take at a normalised position,
            limited to its range, without storing it. */
        float valueAt (int index, float position) const noexcept
        {
            const auto& param = preset->getParams().getTypedParam<float> (index);
            const auto range = param.getRange();
            const auto& fromNorm = param.getFromNormFunc();
            auto value = fromNorm ? fromNorm (position)
                                  : range.getStart() + (range.getEnd() - range.getStart()) * position;

            if (! (value >= range.getStart()))
                value = range.getStart();
            else if (value > range.getEnd())
                value = range.getEnd();

            return value;
        }

    private:
        // The preset's mapping of a parameter to its bit in a routing mask.
        static unsigned bitOf (int index) noexcept  { return (unsigned) ((index % 64 + 64) % 64); }

        const Preset* preset = nullptr;
        std::uint64_t routing[Preset::numModSources] = {};
        std::uint32_t modulated = 0;
        float normalised[Preset::numRoutableParams] = {};
    };
}
