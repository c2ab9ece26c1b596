/*
 * Sends the browse button's clicks to the chooser and the chosen file back into the field, through
 * a rerouting that is repeated whenever the look and feel changes.
 */
#include "platform/KVFilenameField.h"

KVFilenameField::KVFilenameField (const juce::String& name, const juce::File& currentFile, bool canEditFilename,
                                  bool isDirectory, const juce::String& w, const juce::String& textWhenNothingSelected)
    : juce::FilenameComponent (name, currentFile, canEditFilename, isDirectory, false, w, {}, textWhenNothingSelected),
      directory (isDirectory), wildcard (w)
{
    // The framework's constructor made its button before this class's override could run.
    routeBrowseButton();
}

void KVFilenameField::lookAndFeelChanged()
{
    juce::FilenameComponent::lookAndFeelChanged();
    routeBrowseButton();
}

void KVFilenameField::routeBrowseButton()
{
    // The button is recognised only by its type, so another button added as a direct child would
    // open the chooser too.
    for (auto* child : getChildren())
        if (auto* button = dynamic_cast<juce::Button*> (child))
            button->onClick = [this] { browse(); };
}

void KVFilenameField::browse()
{
    const auto current = getCurrentFile();
    const auto start = current.isDirectory() ? current : current.getParentDirectory();

    juce::Component::SafePointer<KVFilenameField> self (this);
    // Storing the new choice destroys an earlier one, whose callback then never comes: only the
    // latest click is answered.
    choice = KVFileChooser::launch ({ directory ? TRANS ("Choose a new directory") : TRANS ("Choose a new file"), start, wildcard,
                                      directory, false },
                                    [self] (const juce::Array<juce::File>& chosen)
                                    {
                                        // An empty answer, as after a cancel, leaves the field as
                                        // it was.
                                        if (self != nullptr && ! chosen.isEmpty())
                                            self->setCurrentFile (chosen.getFirst(), true);
                                    });
}
