#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The wizard that makes a cloud project from a local folder. Hidden until shown; shown with a
    folder it starts on that folder, with an empty path the user picks one.
*/
class KVNewServerProjectView : public juce::Component
{
public:
    KVNewServerProjectView();
    ~KVNewServerProjectView() override;

    /** Opens on its first step, on the folder when one is given. */
    void show (const juce::String& path);
    juce::String getPath() const { return path; }

    void paint (juce::Graphics&) override;

private:
    juce::String path;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVNewServerProjectView)
};
