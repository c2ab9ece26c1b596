/*
 * Fills the area, then draws the title on one line and the note on up to three lines below it, in
 * a centred block.
 */
#include "client/ui/kit/KVPlaceholderNote.h"

#include "client/ui/kit/KVAppColours.h"

namespace KVPlaceholderNote
{
    void paint (juce::Graphics& g, juce::Rectangle<int> area, juce::Colour background,
                const juce::String& title, const juce::String& note)
    {
        g.setColour (background);
        g.fillRect (area);

        // The block is 420 pixels wide at most; an area 300 wide gives 280, which leaves 10 at
        // each side.
        auto text = area.withSizeKeepingCentre (juce::jmin (area.getWidth() - 20, 420), 80).translated (0, 10);
        g.setColour (KVAppColours::StdTextColour);
        g.setFont (juce::Font (17.0f, juce::Font::bold));
        g.drawFittedText (title, text.removeFromTop (26), juce::Justification::centred, 1);

        g.setColour (KVAppColours::FramesCommentLabelTextColour);
        g.setFont (juce::Font (13.0f));
        g.drawFittedText (note, text, juce::Justification::centredTop, 3, 1.0f);
    }
}
