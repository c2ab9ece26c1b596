/*
 * Answers whether an analyser can run and words the message for when it can't. Both answers test
 * the shared aubio library first and then the paths the subclass lists, so a change to one test
 * belongs in the other too.
 */
#include "plugin/virorov/analysis/ChildProcessUser.h"

#include "plugin/virorov/analysis/AubioLibrary.h"

#include <juce_gui_basics/juce_gui_basics.h>

const juce::StringArray& ChildProcessUser::getDependancyPaths() const
{
    // Static because a reference to it is returned and must outlive the call.
    static const juce::StringArray none;
    return none;
}

bool ChildProcessUser::isInstalled() const
{
    // The detectors' library is opened here at the latest, before the first analysis.
    if (AubioLibrary::get() == nullptr)
        return false;

    // With the empty default list this loop has nothing to reject, so the library alone decides. A
    // relative path counts as missing.
    for (const auto& path : getDependancyPaths())
        if (! juce::File::isAbsolutePath (path) || ! juce::File (path).existsAsFile())
            return false;

    return true;
}

juce::String ChildProcessUser::getMissingDependanciesMessage() const
{
    if (AubioLibrary::get() == nullptr)
        return getProcessName() + ": " + AubioLibrary::getUnavailableMessage();

    juce::String text ("One or more of the following files are missing:");

    for (const auto& path : getDependancyPaths())
        text << "\n" << path;

    return text;
}

void ChildProcessUser::showMissingDependanciesErrorWindow() const
{
    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon,
                                            "Missing " + getProcessName(),
                                            getMissingDependanciesMessage(),
                                            "Ok");
}
