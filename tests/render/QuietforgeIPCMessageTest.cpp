/*
 * Checks the bytes that pass between the plug-in and its render process, all in memory and without
 * starting a process. A request is an eight-byte magic followed by a property tree, with the notes
 * inside it as a MIDI file. fromBinary turns the bytes back into properties, and
 * SlaveProcessRenderer::readMidiInput turns the MIDI property back into events timed in seconds.
 * The reply is a fixed block of eight bytes. Malformed input must come back as a null pointer or
 * false.
 */
#include "render/QuietforgeIPCMessage.h"
#include "render/process/SlaveProcessRenderer.h"
#include "render/process/BackgroundPreviewRenderLog.h"

#include <gtest/gtest.h>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace QuietforgeIPCMessageTestFile
{

namespace
{
    // The times are in the unit of whoever takes the sequence: seconds for setProperties, ticks
    // for a track added straight to a MidiFile.
    juce::MidiMessageSequence oneNote (double onSeconds, double offSeconds)
    {
        juce::MidiMessageSequence s;
        s.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 90), onSeconds);
        s.addEvent (juce::MidiMessage::noteOff (1, 60), offSeconds);
        s.updateMatchedPairs();
        return s;
    }
}

TEST (QuietforgeIPCMessage, RequestBytesStartWithTheMagicAndCarryAOneTrackMidiFileAtOneThousandTicksPerSecond)
{
    QuietforgeIPCMessage request;
    request.setProperties ("Lumri Virorov", oneNote (0.25, 1.5), "/tmp/x-Soft.ogg", 44100.0, "/tmp/x.sound");
    // A property beyond those setProperties fills in travels in the same tree and is read back by
    // its name below.
    request.setProperty ("PresetName", "Soft", nullptr);

    const auto bytes = request.toBinary();
    // The order in which writeInt64 stores the number, lowest byte first.
    const juce::uint8 magic[] = { 0xE9, 0x70, 0x91, 0xD5, 0x1F, 0x56, 0xF5, 0x32 };
    // Stops the test here on a shorter block, which memcmp would read past.
    ASSERT_GE (bytes.getSize(), 8u);
    EXPECT_EQ (0, memcmp (bytes.getData(), magic, 8));
    EXPECT_TRUE (QuietforgeIPCMessage::isInfoMessage (bytes));

    const auto* midi = request.getProperty (QuietforgeIPCMessage::MidiInput).getBinaryData();
    ASSERT_NE (midi, nullptr);
    const auto* m = static_cast<const juce::uint8*> (midi->getData());
    EXPECT_EQ (0, memcmp (m, "MThd", 4));
    EXPECT_EQ (m[9], 1);                        // format 1
    EXPECT_EQ (m[11], 1);                       // one track
    // A division with its top bit set counts time in frames: 0xE7 is -25 as a signed byte and 0x28
    // is 40, so 25 x 40 = 1000 ticks make a second. The note at 0.25 s lands on tick 250 and its
    // end on tick 1500, with no tempo involved.
    EXPECT_EQ (m[12], 0xE7);                    // 25 frames per second ...
    EXPECT_EQ (m[13], 0x28);                    // ... of 40 ticks

    const auto back = QuietforgeIPCMessage::fromBinary (bytes);
    ASSERT_NE (back, nullptr);
    EXPECT_EQ (back->getProperty (QuietforgeIPCMessage::PluginName).toString(), "Lumri Virorov");
    EXPECT_EQ (back->getProperty (QuietforgeIPCMessage::OutputFile).toString(), "/tmp/x-Soft.ogg");
    EXPECT_EQ (back->getProperty (QuietforgeIPCMessage::PresetFile).toString(), "/tmp/x.sound");
    EXPECT_EQ ((double) back->getProperty (QuietforgeIPCMessage::ViroroVate), 44100.0);
    EXPECT_EQ (back->getProperty ("PresetName").toString(), "Soft");

    // The render process reads the same seconds back.
    juce::MidiMessageSequence read;
    ASSERT_TRUE (SlaveProcessRenderer::readMidiInput (*back->getProperty (QuietforgeIPCMessage::MidiInput).getBinaryData(),
                                                      read, BackgroundPreviewRenderLog::getLogger()));
    // The end of track comes from writing the MIDI file; oneNote adds just two events.
    ASSERT_EQ (read.getNumEvents(), 3);         // note on, note off, end of track
    EXPECT_NEAR (read.getEventTime (0), 0.25, 1e-9);
    EXPECT_NEAR (read.getEventTime (1), 1.5, 1e-9);
}

TEST (QuietforgeIPCMessage, OnlyTheMagicMakesARequestAndATreeWithoutPropertiesIsRefused)
{
    // These match the start of the magic, so the block is refused for its length alone.
    const juce::uint8 shortBlock[] = { 0xE9, 0x70, 0x91 };
    EXPECT_FALSE (QuietforgeIPCMessage::isInfoMessage (juce::MemoryBlock (shortBlock, sizeof (shortBlock))));

    QuietforgeIPCMessage request;
    request.setProperties ("Korvanthell", {}, "/tmp/a.ogg", 44100.0, "/tmp/a.kgraph");
    auto bytes = request.toBinary();
    // Changes one byte of the magic and leaves the tree intact, so the refusal rests on the magic.
    bytes[0] = (char) 0xEA;
    EXPECT_FALSE (QuietforgeIPCMessage::isInfoMessage (bytes));
    EXPECT_EQ (QuietforgeIPCMessage::fromBinary (bytes), nullptr);

    juce::MemoryOutputStream empty;
    empty.writeInt64 ((juce::int64) QuietforgeIPCMessage::magicNumber);
    juce::ValueTree ("QuietforgeIPCMessageState").writeToStream (empty);
    // isInfoMessage looks no further than the magic. A true answer does not promise that
    // fromBinary gives a message, so its result still needs a null check.
    EXPECT_TRUE (QuietforgeIPCMessage::isInfoMessage (empty.getMemoryBlock()));
    EXPECT_EQ (QuietforgeIPCMessage::fromBinary (empty.getMemoryBlock()), nullptr);

    juce::MemoryOutputStream garbage;
    garbage.writeInt64 ((juce::int64) QuietforgeIPCMessage::magicNumber);
    // Here the magic is right but what follows is no readable tree.
    garbage.write ("\x7f\x7f\x7f\x7f", 4);
    EXPECT_EQ (QuietforgeIPCMessage::fromBinary (garbage.getMemoryBlock()), nullptr);
}

TEST (QuietforgeIPCMessage, TheReplyIsFinishAndAZeroByte)
{
    const auto reply = QuietforgeIPCMessage::makeFinishedRenderingMessage();
    ASSERT_EQ (reply.getSize(), 8u);
    // The literal carries a further terminator of its own, so the length is given: seven
    // characters and the zero byte.
    EXPECT_EQ (0, memcmp (reply.getData(), "finish_\0", 8));
    EXPECT_TRUE (QuietforgeIPCMessage::isFinishedRenderingMessage (reply));

    juce::MemoryBlock longer (reply);
    // The reply has to match in length as well; eight right bytes with one more after them do not
    // count.
    longer.append ("x", 1);
    EXPECT_FALSE (QuietforgeIPCMessage::isFinishedRenderingMessage (longer));
    EXPECT_EQ (QuietforgeIPCMessage::getCommandLineUniqueId(), "KVAudioProcRenderID");
}

TEST (QuietforgeIPCMessage, MidiOfTwoTracksIsRefusedAndMidiOfNoTrackIsEmpty)
{
    auto& log = BackgroundPreviewRenderLog::getLogger();
    juce::MidiMessageSequence sequence;

    juce::MidiFile two;
    // The 1000 is in ticks here, as the track goes into the file unconverted.
    two.addTrack (oneNote (0, 1000));
    two.addTrack (oneNote (0, 1000));
    juce::MemoryOutputStream twoBytes;
    two.writeTo (twoBytes);
    EXPECT_FALSE (SlaveProcessRenderer::readMidiInput (twoBytes.getMemoryBlock(), sequence, log));

    juce::MidiFile none;
    juce::MemoryOutputStream noneBytes;
    none.writeTo (noneBytes);
    // An event left in beforehand, so the count of 0 shows that reading clears the sequence even
    // when there is no track to copy.
    sequence.addEvent (juce::MidiMessage::noteOn (1, 1, 1.0f), 0.0);
    EXPECT_TRUE (SlaveProcessRenderer::readMidiInput (noneBytes.getMemoryBlock(), sequence, log));
    EXPECT_EQ (sequence.getNumEvents(), 0);

    // Bytes without a MIDI header are an error, unlike a valid file with no tracks.
    EXPECT_FALSE (SlaveProcessRenderer::readMidiInput (juce::MemoryBlock ("nonsense", 8), sequence, log));
}

} // namespace QuietforgeIPCMessageTestFile
