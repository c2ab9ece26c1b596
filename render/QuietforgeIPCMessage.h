#pragma once

// The one render request the plug-in sends to the render process, and the one reply it gets.
//
// Request bytes: a 64-bit little-endian magic number, then the request's value tree in the
// framework's binary stream form. The MIDI to play travels inside the tree as a standard MIDI
// file of one track at 1000 ticks per second (the framework's default SMPTE format, 25 frames
// of 40 ticks). Senders give the sequence in seconds; it is written in milliseconds, so the
// render process reads the same seconds back. Reply bytes: "finish_" and a zero byte, the
// same for success and failure.

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_data_structures/juce_data_structures.h>

#include <memory>

class QuietforgeIPCMessage
{
public:
    static constexpr juce::uint64 magicNumber = 0x32F5561FD59170E9ull;

    // The renderers the render process serves, by the request's PluginName.
    static constexpr const char* effectChainRendererName = "Korvanthell";
    static constexpr const char* samplerRendererName = "Lumri Virorov";

    static const juce::Identifier PluginName, MidiInput, OutputFile, ViroroVate, PresetFile;

    /** An empty request ("QuietforgeIPCMessageState"). */
    QuietforgeIPCMessage();

    // The framework's value tree cannot be derived from: the request holds one.
    const juce::var& getProperty (const juce::Identifier& name) const   { return tree.getProperty (name); }
    void setProperty (const juce::Identifier& name, const juce::var& value, juce::UndoManager*) { tree.setProperty (name, value, nullptr); }
    const juce::ValueTree& getTree() const noexcept                     { return tree; }

    /** The sequence (time stamps in seconds) goes in as a one-track MIDI file of whole
        milliseconds. */
    void setProperties (const juce::String& pluginName, const juce::MidiMessageSequence& midiSequence,
                        const juce::String& outputFile, double sampleRate, const juce::String& presetFile);

    /** The request bytes: magic number, then the tree. */
    juce::MemoryBlock toBinary() const;

    /** The request, or null when the block is not one (no magic, no valid tree, no property). */
    static std::unique_ptr<QuietforgeIPCMessage> fromBinary (const juce::MemoryBlock& block);

    /** At least 8 bytes and the magic number first. */
    static bool isInfoMessage (const juce::MemoryBlock& block);

    static juce::MemoryBlock makeFinishedRenderingMessage();
    static bool isFinishedRenderingMessage (const juce::MemoryBlock& block);

    static juce::String getCommandLineUniqueId()        { return "KVAudioProcRenderID"; }

    /** The standard MIDI file bytes the request carries for a sequence in seconds. */
    static juce::MemoryBlock midiFileBytes (const juce::MidiMessageSequence& sequence);

private:
    juce::ValueTree tree { "QuietforgeIPCMessageState" };
};
