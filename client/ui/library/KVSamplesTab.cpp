#include "client/ui/library/KVSamplesTab.h"

#include "client/ui/kit/KVAppColours.h"
#include "client/ui/kit/KVPlaceholderNote.h"

KVSamplesTab::KVSamplesTab (bool reducedVariant) : reduced (reducedVariant)
{
    buttonText = "Samples";
}

KVSamplesTab::~KVSamplesTab() = default;

void KVSamplesTab::updateIfScreenIsEmpty (bool)
{
    ++emptyScreenUpdates;
    repaint();
}

void KVSamplesTab::sideButtonClicked (long index)
{
    chosenSideButton = index;
    repaint();
}

void KVSamplesTab::filesDroppedOnButton (long index, const juce::StringArray& files)
{
    lastDropIndex = index;
    lastDroppedFiles = files;
    repaint();
}

void KVSamplesTab::paint (juce::Graphics& g)
{
    juce::String note = "The sound library's folders, tags and previews will be shown here.";
    if (lastDropIndex >= 0)
        note = juce::String (lastDroppedFiles.size()) + " file(s) dropped on side folder " + juce::String (lastDropIndex + 1)
             + "; adding them to the library comes with the library views.";

    KVPlaceholderNote::paint (g, getLocalBounds(), KVAppColours::SoundLibItemBackgroundColour,
                              reduced ? "Sounds" : "Sound Library", note);
}
