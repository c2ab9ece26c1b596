#pragma once

// The mode chooser of the preset browser: a click beside its arrow steps to the next mode, a
// click on the arrow opens the list; the cursor keys step back and forth, cyclically.

#include <juce_gui_basics/juce_gui_basics.h>

class PresetListComboBox : public juce::ComboBox
{
public:
    using juce::ComboBox::ComboBox;

    void mouseDown (const juce::MouseEvent&) override {}
    void mouseUp (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&) override;

    void selectNextIdCyclically();
    void selectPreviousIdCyclically();
};
