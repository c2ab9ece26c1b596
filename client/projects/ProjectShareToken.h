#pragma once

#include <juce_core/juce_core.h>

/**
    The share token that names a cloud project in web links and "korvan://" pull links: the
    project id's decimal text in a zero-filled 16-byte block, enciphered with AES-256 under
    the service's token key, then Base64 twice (32 characters, no padding). The web site reads
    the same tokens, so the format and the key are the service's.

    The key is a setting: the environment variable KORVANTHELL_SHARE_TOKEN_KEY when it holds
    exactly 32 bytes, else the service's built-in key. It is never logged or shown.
*/
namespace ProjectShareToken
{
    /** What a token that names no project reads as. */
    constexpr int invalidId = -1;

    /** The token key in use (32 bytes). */
    juce::MemoryBlock key();

    /** The token of the project id under the key; empty text when the key is not 32 bytes
        or the cipher fails. */
    juce::String make (int projectId, const juce::MemoryBlock& key);

    /** The project id of a token, or invalidId for anything that is not exactly the token of
        some id under the key: a damaged, shortened, re-padded or foreign token names no
        project rather than some arbitrary one. */
    int read (const juce::String& token, const juce::MemoryBlock& key);
}
