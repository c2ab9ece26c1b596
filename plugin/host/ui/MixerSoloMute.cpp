/*
 * Turns solo and mute into bypass flags by comparing what should be silent with what already is.
 * setSolo() and setMute() write their property first and then call apply() over the whole chain,
 * since one solo can change the other slots. Bypass choices made by the user must go through
 * setUserBypassed(), or releasing solo or mute would overwrite them.
 */
#include "plugin/host/ui/MixerSoloMute.h"

#include "plugin/host/FXTree.h"

bool atLeastOneChannelIsSoloed (juce::ValueTree chain)
{
    for (const auto& slot : chain)
        if (slot.hasType (FX::Ids::fx) && (bool) slot.getProperty (FX::Ids::solo, false))
            return true;

    return false;
}

namespace MixerSoloMute
{
    bool silencedBySoloOrMute (const juce::ValueTree& chain, const juce::ValueTree& slot)
    {
        // Mute wins: a slot that is both muted and soloed stays silent.
        if ((bool) slot.getProperty (FX::Ids::mute, false))
            return true;

        return ! (bool) slot.getProperty (FX::Ids::solo, false) && atLeastOneChannelIsSoloed (chain);
    }

    bool isUserBypassed (const juce::ValueTree& slot)
    {
        if ((bool) slot.getProperty (soloMuteBypass, false))
            return (bool) slot.getProperty (userBypass, false);

        return FX::getBypassed (slot);
    }

    void setUserBypassed (juce::ValueTree slot, bool bypassed)
    {
        if ((bool) slot.getProperty (soloMuteBypass, false))
            slot.setProperty (userBypass, bypassed, nullptr);
        else
            FX::setBypassed (slot, bypassed);
    }

    void apply (juce::ValueTree chain)
    {
        for (auto slot : chain)
        {
            if (! slot.hasType (FX::Ids::fx))
                continue;

            const bool silenced = silencedBySoloOrMute (chain, slot);
            const bool wasSilenced = slot.getProperty (soloMuteBypass, false);

            // Acts only on a change of state. Saving again while already silenced would store the
            // forced bypass as the user's choice.
            if (silenced && ! wasSilenced)
            {
                slot.setProperty (userBypass, FX::getBypassed (slot), nullptr);
                slot.setProperty (soloMuteBypass, true, nullptr);
                FX::setBypassed (slot, true);
            }
            else if (! silenced && wasSilenced)
            {
                // Read before the removal below. A slot bypassed before another was soloed gets
                // true back here and stays bypassed; one that was not wakes.
                const bool own = slot.getProperty (userBypass, false);
                slot.removeProperty (soloMuteBypass, nullptr);
                slot.removeProperty (userBypass, nullptr);
                FX::setBypassed (slot, own);
            }
        }
    }

    void setSolo (juce::ValueTree chain, juce::ValueTree slot, bool solo)
    {
        slot.setProperty (FX::Ids::solo, solo, nullptr);
        apply (chain);
    }

    void setMute (juce::ValueTree chain, juce::ValueTree slot, bool mute)
    {
        slot.setProperty (FX::Ids::mute, mute, nullptr);
        apply (chain);
    }
}
