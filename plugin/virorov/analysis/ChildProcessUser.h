#pragma once

// Base of the analysers that slicing and audio import use. It lists the extra files an
// analyser needs and tells the user when one, or the detectors' library, is missing. The
// detectors run inside the process and need no extra files, but the editor still asks before
// every slicing command, which opens the library.

#include <juce_core/juce_core.h>

class ChildProcessUser
{
public:
    virtual ~ChildProcessUser() = default;

    /** Full paths of the files the analyser needs; none for the detectors, which run inside
        the process. */
    virtual const juce::StringArray& getDependancyPaths() const;
    virtual juce::String getProcessName() const = 0;

    /** True when the detectors' library can be opened and every dependency exists. */
    bool isInstalled() const;

    /** A warning box naming the analyser and listing its dependencies; returns at once. */
    void showMissingDependanciesErrorWindow() const;

    /** The text of that box. */
    juce::String getMissingDependanciesMessage() const;
};
