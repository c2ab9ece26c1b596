#pragma once

// The MIDI a sampler preview plays: a list of MIDI files and the preview sequence, an ordered
// choice of them played one after another. The configuration window ("Preview Rendering
// Configuration") imports files and picks the sequence by selecting rows; the lists are saved
// with the sampler's state ("PreviewManagerState"). Message thread only.

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class PreviewRendererManager
{
public:
    class MidiFileTable;
    class MidiFileSequenceList;
    class ConfigWindow;

    /** The window is made hidden and always on top. */
    PreviewRendererManager();
    ~PreviewRendererManager();

    /** Adds the ".mid" files (exact extension) and makes them the preview sequence. */
    void importMidiFiles (const juce::Array<juce::File>& files);

    /** The sequence becomes the first file of that name (without extension, case-sensitive);
        nothing changes when there is none. */
    void selectFileWithName (const juce::String& name);

    /** Shows the window, centred on the component when one is given. */
    void showOptionsWindow (juce::Component* component);

    /** The sequence's files one after another, in seconds: each file's events from its start
        up to (not including) its last time stamp, then an all-notes-off on channel 1 there.
        Unreadable files add nothing. */
    juce::MidiMessageSequence getConcatenatedInputMidiSequence() const;

    /** "PreviewManagerState" with "MidiFiles" and "MidiInputSequence" ("N0", "N1", ...). */
    std::unique_ptr<juce::XmlElement> getState() const;

    /** Reads the "PreviewManagerState" child of the element. Missing files and out-of-range
        indices are dropped; a missing list stays as it was. */
    void setState (const juce::XmlElement& element);

    const juce::Array<juce::File>& getMidiFiles() const noexcept     { return midiFiles; }
    const juce::Array<int>& getSequence() const noexcept             { return sequence; }

    MidiFileTable& getTable() noexcept                              { return *table; }
    ConfigWindow& getWindow() noexcept                              { return *window; }

    /** A MIDI file's events in seconds (its tempo map applied), or false when it cannot be read. */
    static bool readMidiFileInSeconds (const juce::File& file, juce::MidiFile& result);

private:
    friend class MidiFileTable;
    friend class MidiFileSequenceList;

    juce::Array<juce::File> midiFiles;
    juce::Array<int> sequence;

    std::unique_ptr<MidiFileTable> table;
    std::unique_ptr<ConfigWindow> window;

    JUCE_DECLARE_NON_COPYABLE (PreviewRendererManager)
};
