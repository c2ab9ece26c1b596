#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <functional>

/**
    The frames of the link between the desktop client and the plug-ins, shared by both ends.

    A frame is the marker 0xFFAD, the payload length (both 32-bit little-endian) and the
    payload: one of the link's fixed-size records, or for the desktop's bulks a whole number of
    records of one kind. A receiver refuses a frame whose length is not one its sender may
    send before it sets aside any memory for it, and a sender always writes whole frames: a
    frame cut short would leave the other end reading the rest of the stream out of step.

    | what it bounds | bound                                                 | test row                                               |
    |----------------|-------------------------------------------------------|--------------------------------------------------------|
    | length         | the sender's record sizes, bulks up to maxBulkLength   | LinkFrames.AFrameOfAnotherLengthOrMarkerIsRefused...   |
    | memory         | grows only as bytes arrive, never at the claimed size | LinkFrames.AHeaderThatPromisesMoreThanArrivesCosts...  |
    | time (reading) | shouldStop asked at least every 100 ms                | LinkFrames.AReaderOneByteAtATimeGetsEveryFrameWhole    |
    | time (writing) | a peer that takes nothing for stallTimeoutMs          | LinkFrames.AWriterGivesUpOnAReaderThatTakesNothing     |
    | text fields    | decoded by the text door (platform/KVUtf8)            | Utf8Decoding.ALinkTextFieldThatEndsInsideACharacter... |
    | raw bytes      | fuzzed under ASan and UBSan                           | fuzz_link_records (tests/fuzz)                         |
*/
namespace KVLinkFrames
{
    constexpr juce::uint32 magicNumber = 0xFFAD;
    constexpr size_t headerSize = 8;

    /** Which end sent the frames being read. */
    enum class Sender { plugin, desktop };

    /** The longest bulk the desktop sends (a whole library of presets or kits in one frame). */
    constexpr size_t maxBulkLength = size_t (1) << 30;

    /** Whether a plug-in may send a payload of this length: one of its record sizes. */
    bool isPluginLength (size_t length);

    /** Whether the desktop may send a payload of this length: one of its record sizes, or a
        whole number of its tag, contact, preset or kit records up to maxBulkLength. */
    bool isDesktopLength (size_t length);

    bool isLengthFrom (Sender sender, size_t length);

    /** How long a sender waits for a peer that takes nothing before it gives up on it. */
    constexpr int defaultStallTimeoutMs = 10000;

    /** Writes one whole frame to a connected socket, waiting while the peer reads slowly.
        False when the socket failed, or when the peer took nothing for stallTimeoutMs: the
        frame may then be cut, and the caller must close the connection. */
    bool writeFrame (int socket, const void* payload, size_t size, int stallTimeoutMs);

    enum class ReadResult
    {
        frame,     // a whole frame arrived
        closed,    // the peer closed the connection or the socket failed
        refused,   // not a frame of the link (marker or length): close the connection
        stopped    // shouldStop answered true
    };

    /** Reads the next frame from a connected socket into payload. The length is checked
        against the sender's sizes before anything is set aside, and the payload grows only as
        its bytes arrive. shouldStop is asked at least every 100 ms while waiting. */
    ReadResult readFrame (int socket, Sender sender, juce::MemoryBlock& payload,
                          const std::function<bool()>& shouldStop);
}
