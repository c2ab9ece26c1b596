#pragma once

#include <juce_audio_utils/juce_audio_utils.h>

#include <vector>

/**
    The sampler's on-screen keyboard: keys that no region plays are shaded, root keys tinted,
    and the displayed region's key range and root key are marked along the top edge.
*/
class PianoKeyboardComponent : public juce::MidiKeyboardComponent
{
public:
    PianoKeyboardComponent (juce::MidiKeyboardState& state, juce::MidiKeyboardComponent::Orientation orientation);

    void setActiveNotes (std::vector<int>& notes);
    void setRootNotes (std::vector<int>& notes);
    /** Stores low and max (high, low). */
    void setCurrentRegionRange (int low, int high);
    void setCurrentRegionRootNote (int note);

    int getCurrentRegionLow() const noexcept        { return regionLow; }
    int getCurrentRegionHigh() const noexcept       { return regionHigh; }
    const std::vector<int>& getActiveNotes() const noexcept { return activeNotes; }
    const std::vector<int>& getRootNotes() const noexcept   { return rootNotes; }

    /** The marks a key gets, in the order they are painted. */
    struct Marks
    {
        bool root = false, shaded = false, inRange = false, isRegionRoot = false;
    };
    Marks marksFor (int note) const;

    static const juce::Colour rootColour;
    static const juce::Colour rangeColour;

protected:
    void drawWhiteNote (int midiNoteNumber, juce::Graphics&, juce::Rectangle<float> area, bool isDown, bool isOver,
                        juce::Colour lineColour, juce::Colour textColour) override;
    void drawBlackNote (int midiNoteNumber, juce::Graphics&, juce::Rectangle<float> area, bool isDown, bool isOver,
                        juce::Colour noteFillColour) override;

private:
    void drawMarks (int note, juce::Graphics&, juce::Rectangle<float> area) const;

    std::vector<int> activeNotes, rootNotes;
    int regionLow = 0, regionHigh = 0, regionRoot = -1;
    juce::Colour shadowColour { juce::Colours::darkgrey.withAlpha (0.7f) };
};
