#include "client/ui/library/KVSoundLibraryPlayerBar.h"

#include "client/ui/kit/KVAppColours.h"

KVSoundLibraryPlayerBar::KVSoundLibraryPlayerBar (bool reducedVariant) : reduced (reducedVariant)
{
    setName ("playerBar");
    setOpaque (true);
}

KVSoundLibraryPlayerBar::~KVSoundLibraryPlayerBar() = default;

void KVSoundLibraryPlayerBar::paint (juce::Graphics& g)
{
    g.fillAll (KVAppColours::TabHeaderBackgroundColour);
    g.setColour (KVAppColours::TagsPanelSeparatiorLineColour);
    g.drawHorizontalLine (0, 0.0f, (float) getWidth());

    // The play triangle, greyed: nothing to play yet.
    const float h = (float) getHeight();
    juce::Path play;
    play.addTriangle (16.0f, h * 0.5f - 7.0f, 16.0f, h * 0.5f + 7.0f, 28.0f, h * 0.5f);
    g.setColour (KVAppColours::ComboBoxTriangleColour.withAlpha (0.5f));
    g.fillPath (play);

    g.setColour (KVAppColours::FramesCommentLabelTextColour);
    g.setFont (13.0f);
    g.drawText (reduced ? "Nothing playing" : "Nothing playing: choose a sound to preview it",
                40, 0, getWidth() - 50, getHeight(), juce::Justification::centredLeft, true);
}
