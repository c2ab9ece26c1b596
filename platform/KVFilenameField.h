#pragma once

#include "platform/KVFileChooser.h"

/**
    The framework's file-name field (a box to type a path in, a browse button beside it) whose
    browse button asks through the programs' chooser door (KVFileChooser): the framework's own
    button would show its native chooser, which forks `which` and waits for it on the message
    thread. The answer is set as the field's file, and the listeners hear of it as of a typed
    one.
*/
class KVFilenameField : public juce::FilenameComponent
{
public:
    KVFilenameField (const juce::String& name, const juce::File& currentFile, bool canEditFilename, bool isDirectory,
                     const juce::String& wildcard, const juce::String& textWhenNothingSelected);

    /** The framework makes the browse button again here; it is routed to the door again. */
    void lookAndFeelChanged() override;

private:
    void routeBrowseButton();
    void browse();

    const bool directory;
    const juce::String wildcard;
    std::unique_ptr<KVFileChooser::Choice> choice;
};
