/*
 * Packs a render request into bytes for another process and unpacks it there, with one fixed block
 * as the reply. setProperties fills the tree, toBinary puts the magic number before it, and
 * fromBinary checks that number before it parses the rest. Writing and reading mirror each other,
 * so a change to the byte layout or to a property name has to reach both processes together.
 */
#include "render/QuietforgeIPCMessage.h"

#include "platform/KVSafeValueTree.h"

const juce::Identifier QuietforgeIPCMessage::PluginName ("PluginName");
const juce::Identifier QuietforgeIPCMessage::MidiInput ("MidiInput");
const juce::Identifier QuietforgeIPCMessage::OutputFile ("OutputFile");
// Carries the sample rate given to setProperties.
const juce::Identifier QuietforgeIPCMessage::ViroroVate ("ViroroVate");
const juce::Identifier QuietforgeIPCMessage::PresetFile ("PresetFile");

namespace
{
    const char finishedText[] = "finish_";
}

QuietforgeIPCMessage::QuietforgeIPCMessage() = default;

juce::MemoryBlock QuietforgeIPCMessage::midiFileBytes (const juce::MidiMessageSequence& sequence)
{
    // A new file keeps the framework's default time format, 0xE728: 25 frames of 40 ticks,
    // 1000 ticks per second.
    juce::MidiMessageSequence inTicks (sequence);

    // Seconds become ticks: an event at 1.5 is stamped 1500.
    for (auto* event : inTicks)
        event->message.setTimeStamp (event->message.getTimeStamp() * 1000.0);

    juce::MidiFile file;
    file.addTrack (inTicks);

    juce::MemoryBlock bytes;
    juce::MemoryOutputStream out (bytes, false);
    file.writeTo (out);
    // The stream can grow the block beyond what was written; the flush cuts it to size before it
    // is returned.
    out.flush();
    return bytes;
}

void QuietforgeIPCMessage::setProperties (const juce::String& pluginName, const juce::MidiMessageSequence& midiSequence,
                                          const juce::String& outputFile, double sampleRate, const juce::String& presetFile)
{
    setProperty (PluginName, pluginName, nullptr);
    setProperty (MidiInput, midiFileBytes (midiSequence), nullptr);
    setProperty (OutputFile, outputFile, nullptr);
    setProperty (ViroroVate, sampleRate, nullptr);
    setProperty (PresetFile, presetFile, nullptr);
}

juce::MemoryBlock QuietforgeIPCMessage::toBinary() const
{
    juce::MemoryOutputStream out (256);
    out.writeInt64 ((juce::int64) magicNumber);
    tree.writeToStream (out);
    return out.getMemoryBlock();
}

bool QuietforgeIPCMessage::isInfoMessage (const juce::MemoryBlock& block)
{
    // Shorter blocks are refused first, since the comparison below reads 8 bytes.
    if (block.getSize() < 8)
        return false;

    return (juce::uint64) juce::ByteOrder::littleEndianInt64 (block.getData()) == magicNumber;
}

std::unique_ptr<QuietforgeIPCMessage> QuietforgeIPCMessage::fromBinary (const juce::MemoryBlock& block)
{
    if (! isInfoMessage (block))
        return nullptr;

    // The request comes over a pipe from another process: read as outside input.
    const auto tree = KVSafeValueTree::readFromData (static_cast<const char*> (block.getData()) + 8, block.getSize() - 8);

    if (! tree.isValid() || tree.getNumProperties() == 0)
        return nullptr;

    auto message = std::make_unique<QuietforgeIPCMessage>();
    // Just the properties are taken over: the received tree's children and type are left behind.
    message->tree.copyPropertiesFrom (tree, nullptr);
    return message;
}

juce::MemoryBlock QuietforgeIPCMessage::makeFinishedRenderingMessage()
{
    juce::MemoryOutputStream out;
    // writeString adds the zero byte, so the reply is 8 bytes long, and the test below compares
    // the whole block.
    out.writeString (finishedText);
    return out.getMemoryBlock();
}

bool QuietforgeIPCMessage::isFinishedRenderingMessage (const juce::MemoryBlock& block)
{
    return block == makeFinishedRenderingMessage();
}
