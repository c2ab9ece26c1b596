#include "client/ui/projects/wizards/newproject/KVNSPFileChooser.h"

namespace
{
    // Set and read on the message thread only.
    KVNSPFileChooser::Chooser& installed()
    {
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
       #if JUCE_MODAL_LOOPS_PERMITTED
        juce::FileChooser chooser (title, juce::File::getSpecialLocation (juce::File::userHomeDirectory), wildcards, true);
        if (chooser.browseForFileToOpen())
            return chooser.getResult();
       #endif
        return {};
    }
}
