#pragma once

#include <juce_core/juce_core.h>

/**
    The three alert sounds of the client, short WAV files made once in memory and kept for the
    process's life: the chat send and receive sounds and the one sound of invitations and
    other server notifications.
*/
namespace KVAlertSounds
{
    const juce::MemoryBlock& chatSend_wav();
    const juce::MemoryBlock& chatReceive_wav();
    const juce::MemoryBlock& invitationAndMisc_wav();
}
