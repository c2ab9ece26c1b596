#pragma once

#include "platform/KVLinkFrames.h"

#include <juce_core/juce_core.h>

#include <cstdint>

class KVUser;

/**
    The fixed-size records of the plug-in link. Integers are 32-bit little-endian, texts UTF-8
    in zero-filled fields, cut so that the terminating zero fits and no character is split.
*/
namespace IpcCommon
{
    /** The frame marker of every link message. */
    constexpr juce::uint32 magicNumber = KVLinkFrames::magicNumber;

    /** Copies a text into a fixed field: zero-terminated, cut before a split character. */
    void writeText (char* field, size_t fieldSize, const juce::String& text);

    /** Reads a text field up to its terminator or the end of the field. */
    juce::String readText (const char* field, size_t fieldSize);

    /** One contact (1644 bytes); the same layout carries the contacts header (the count in
        the id, "NUMOFCONTACTS" as nick) and the plug-in's request ("REQCONTACTS"). */
    struct UserData
    {
        int32_t id;
        char nick[256];
        char firstName[180];
        char lastName[180];
        char avatarPath[1024];

        /** Fills this (zeroed) record from a user. */
        void generateFrom (KVUser& user);
    };

    static_assert (sizeof (UserData) == 1644, "the contact record is 1644 bytes on the wire");

    /** The login record (520 bytes): user id, nick, password, main-user flag. */
    juce::MemoryBlock makeLoginRecord (juce::int64 userId, const juce::String& nick,
                                       const juce::String& password, bool mainUser);

    constexpr size_t loginRecordSize = 520;
}
