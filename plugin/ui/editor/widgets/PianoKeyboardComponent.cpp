/*
 * Paints the sampler's marks over the stock JUCE keys. The setters store note lists and region
 * data and request a repaint. The two draw overrides let the base class paint a key and then call
 * drawMarks, which asks marksFor what applies to that note.
 */
#include "plugin/ui/editor/widgets/PianoKeyboardComponent.h"

#include <algorithm>

const juce::Colour PianoKeyboardComponent::rootColour = juce::Colours::darkblue.withAlpha (0.367f);
const juce::Colour PianoKeyboardComponent::rangeColour = juce::Colours::indianred;

PianoKeyboardComponent::PianoKeyboardComponent (juce::MidiKeyboardState& state, juce::MidiKeyboardComponent::Orientation orientation)
    : juce::MidiKeyboardComponent (state, orientation)
{
}

// Keeps its own copy of the list. Shading marks the notes that are absent from it, so an empty
// list shades the whole keyboard.
void PianoKeyboardComponent::setActiveNotes (std::vector<int>& notes)
{
    activeNotes = notes;
    repaint();
}

void PianoKeyboardComponent::setRootNotes (std::vector<int>& notes)
{
    rootNotes = notes;
    repaint();
}

void PianoKeyboardComponent::setCurrentRegionRange (int low, int high)
{
    regionLow = low;
    // A high end below the low one collapses to a single key: (60, 48) is stored as 60 to 60.
    regionHigh = std::max (high, low);
    repaint();
}

void PianoKeyboardComponent::setCurrentRegionRootNote (int note)
{
    regionRoot = note;
    repaint();
}

// The lists are searched from the start, so they need no order and duplicates do no harm. The
// initial region root of -1 matches no MIDI note.
PianoKeyboardComponent::Marks PianoKeyboardComponent::marksFor (int note) const
{
    const auto contains = [] (const std::vector<int>& list, int n) { return std::find (list.begin(), list.end(), n) != list.end(); };
    Marks m;
    m.root = contains (rootNotes, note);
    m.shaded = ! contains (activeNotes, note);
    m.inRange = regionLow <= note && note <= regionHigh;
    m.isRegionRoot = note == regionRoot;
    return m;
}

void PianoKeyboardComponent::drawMarks (int note, juce::Graphics& g, juce::Rectangle<float> area) const
{
    const auto m = marksFor (note);
    if (m.root)
    {
        g.setColour (rootColour);
        g.fillRect (area);
    }
    if (m.shaded)
    {
        g.setColour (shadowColour);
        g.fillRect (area);
    }
    // Both strips share this colour and start at the top edge, so the region's root differs only
    // by its height: on a 70 pixel key the range strip is 7 high and the root strip 14.
    g.setColour (rangeColour);
    if (m.inRange)
        g.fillRect (area.withHeight ((float) juce::roundToInt (area.getHeight() * 0.1f)));
    if (m.isRegionRoot)
        g.fillRect (area.withHeight ((float) juce::roundToInt (area.getHeight() * 0.2f)));
}

void PianoKeyboardComponent::drawWhiteNote (int note, juce::Graphics& g, juce::Rectangle<float> area, bool isDown, bool isOver,
                                            juce::Colour lineColour, juce::Colour textColour)
{
    // The base class must paint first, or the key's body would cover the marks.
    juce::MidiKeyboardComponent::drawWhiteNote (note, g, area, isDown, isOver, lineColour, textColour);
    drawMarks (note, g, area);
}

void PianoKeyboardComponent::drawBlackNote (int note, juce::Graphics& g, juce::Rectangle<float> area, bool isDown, bool isOver,
                                            juce::Colour noteFillColour)
{
    juce::MidiKeyboardComponent::drawBlackNote (note, g, area, isDown, isOver, noteFillColour);
    drawMarks (note, g, area);
}
