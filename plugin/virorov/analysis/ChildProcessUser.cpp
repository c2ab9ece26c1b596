#include "plugin/virorov/analysis/ChildProcessUser.h"

#include <juce_gui_basics/juce_gui_basics.h>

const juce::StringArray& ChildProcessUser::getDependancyPaths() const
{
    static const juce::StringArray none;
    return none;
}

bool ChildProcessUser::isInstalled() const
{
    for (const auto& path : getDependancyPaths())
        if (! juce::File::isAbsolutePath (path) || ! juce::File (path).existsAsFile())
            return false;

    return true;
}

juce::String ChildProcessUser::getMissingDependanciesMessage() const
{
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
