/*
 * Sends each request for a file to the function held in one process-wide slot, or to KVFileChooser
 * while that slot is empty.
 */
#include "client/ui/projects/wizards/newproject/KVNSPFileChooser.h"

#include "client/ui/dialogs/KVFileChooser.h"

namespace
{
    // Set and read on the message thread only.
    KVNSPFileChooser::Chooser& installed()
    {
        // Built on first use, so it is ready even during static initialisation.
        static KVNSPFileChooser::Chooser chooser;
        return chooser;
    }
}

namespace KVNSPFileChooser
{
    void setChooser (Chooser chooser) { installed() = std::move (chooser); }

    juce::File chooseFile (const juce::String& title, const juce::String& wildcards)
    {
        if (installed())
            return installed() (title, wildcards);
        return KVFileChooser::chooseFile (title, juce::File::getSpecialLocation (juce::File::userHomeDirectory), wildcards);
    }
}
