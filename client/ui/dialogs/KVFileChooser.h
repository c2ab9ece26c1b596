#pragma once

#include "platform/KVFileChooser.h"

/**
    The client's waiting form of the programs' one chooser door (platform/KVFileChooser): the
    chooser is shown as there, and the message loop runs until it answers, so a caller reads
    the answer as a result. The client only: the plug-in runs no loops of its own.
*/
namespace KVFileChooser
{
    /** One existing file, the chooser starting in the folder; wildcards such as
        "*.wav;*.aiff" (empty: any file). An invalid file when cancelled. */
    juce::File chooseFile (const juce::String& title, const juce::File& startFolder, const juce::String& wildcards);

    /** One existing folder, the chooser starting in startFolder. An invalid file when
        cancelled. */
    juce::File chooseFolder (const juce::String& title, const juce::File& startFolder);
}
