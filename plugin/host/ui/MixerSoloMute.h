#pragma once

// Solo and mute of the effect chain's slots. Neither has an audio path of its own: both end in
// the slot's "bypass" flag, which the graph applies. A slot is bypassed when the user bypassed
// it (the channel pane's alt-click) or when solo/mute silences it, that is when it is muted or
// when another slot is soloed and it is not. The two reasons are kept apart: while solo/mute
// silences a slot, "soloMuteBypass" is set and the user's own choice waits in "userBypass". So
// releasing the last solo wakes only the slots that solo or mute silenced, never one the user
// bypassed. Neither helper property is part of a saved chain.

#include <juce_data_structures/juce_data_structures.h>

/** True when any slot ("FILTER" child) of the chain is soloed. */
bool atLeastOneChannelIsSoloed (juce::ValueTree chain);

namespace MixerSoloMute
{
    inline const juce::Identifier soloMuteBypass { "soloMuteBypass" };
    inline const juce::Identifier userBypass     { "userBypass" };

    /** Sets the slot's "solo" and brings every slot's bypass in step. */
    void setSolo (juce::ValueTree chain, juce::ValueTree slot, bool solo);

    /** Sets the slot's "mute" and brings every slot's bypass in step. */
    void setMute (juce::ValueTree chain, juce::ValueTree slot, bool mute);

    /** Whether solo and mute silence the slot. */
    bool silencedBySoloOrMute (const juce::ValueTree& chain, const juce::ValueTree& slot);

    /** Every slot's bypass from its own choice and the chain's solo and mute state. */
    void apply (juce::ValueTree chain);

    /** The user's own bypass, apart from solo and mute. */
    bool isUserBypassed (const juce::ValueTree& slot);

    /** Sets the user's own bypass; the slot stays bypassed while solo or mute silences it. */
    void setUserBypassed (juce::ValueTree slot, bool bypassed);
}
