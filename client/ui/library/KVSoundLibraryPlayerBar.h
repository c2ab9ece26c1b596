#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The preview player bar of the sound library: what plays, its position and the volume.
    Until the player controls are built it shows that nothing plays.
*/
class KVSoundLibraryPlayerBar : public juce::Component
{
public:
    /** `reduced`: the variant of the status-bar popup (80 px high instead of 45). */
    explicit KVSoundLibraryPlayerBar (bool reduced);
    ~KVSoundLibraryPlayerBar() override;

    void paint (juce::Graphics&) override;

private:
    bool reduced;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVSoundLibraryPlayerBar)
};
