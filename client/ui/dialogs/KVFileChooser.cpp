/*
 * Turns the chooser's callback into a return value by running the message loop in 20-millisecond
 * slices until an answer arrives, so calls belong on the message thread and other events are
 * handled meanwhile.
 */
#include "client/ui/dialogs/KVFileChooser.h"

#include <optional>

namespace
{
    juce::File chooseWaiting (const KVFileChooser::Request& request)
    {
        std::optional<juce::Array<juce::File>> chosen;
        // The callback writes to the local above by reference; choice is declared after it and so
        // is destroyed first, while that reference is still valid.
        const auto choice = KVFileChooser::launch (request, [&chosen] (const juce::Array<juce::File>& files) { chosen = files; });

        // A program that is quitting ends the wait; letting the choice go ends its chooser.
        while (! chosen.has_value() && juce::MessageManager::getInstance()->runDispatchLoopUntil (20))
        {
        }
        // No answer (quitting) and an empty answer both give an invalid file.
        return chosen.has_value() && ! chosen->isEmpty() ? chosen->getFirst() : juce::File();
    }
}

namespace KVFileChooser
{
    juce::File chooseFile (const juce::String& title, const juce::File& startFolder, const juce::String& wildcards)
    {
        return chooseWaiting ({ title, startFolder, wildcards, false, false });
    }

    juce::File chooseFolder (const juce::String& title, const juce::File& startFolder)
    {
        return chooseWaiting ({ title, startFolder, {}, true, false });
    }
}
