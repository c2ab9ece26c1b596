/*
 * Turns clicks and the left and right cursor keys into steps through the items. A step works on
 * item ids, not indexes, so it needs the ids to run from 1 to the number of items without gaps.
 */
#include "plugin/presets/browser/PresetListComboBox.h"

void PresetListComboBox::mouseUp (const juce::MouseEvent& e)
{
    // The arrow is the rightmost 25 pixels at full height, measured on the first box clicked.
    static const juce::Rectangle<int> arrowButtonBounds (juce::jmax (0, getWidth() - 25), 0, 25, getHeight());

    if (! e.mods.isPopupMenu() && ! arrowButtonBounds.contains (e.getMouseDownPosition()))
        selectNextIdCyclically();
    else
        showPopup();
}

bool PresetListComboBox::keyPressed (const juce::KeyPress& key)
{
    if (key.isKeyCode (juce::KeyPress::leftKey))
    {
        selectPreviousIdCyclically();
        return true;
    }

    if (key.isKeyCode (juce::KeyPress::rightKey))
    {
        selectNextIdCyclically();
        return true;
    }

    return false;
}

void PresetListComboBox::selectNextIdCyclically()
{
    const int n = getNumItems();
    if (n < 2)
        return;

    // With four items, id 4 wraps to 1; id 0, which JUCE returns when nothing is selected, also
    // goes to 1.
    const int id = getSelectedId();
    setSelectedId (id >= n ? 1 : id + 1, juce::sendNotificationAsync);
}

void PresetListComboBox::selectPreviousIdCyclically()
{
    const int n = getNumItems();
    if (n < 2)
        return;

    // Ids 0 (nothing selected) and 1 both wrap to the last item.
    const int id = getSelectedId();
    setSelectedId (id < 2 ? n : id - 1, juce::sendNotificationAsync);
}
