#pragma once

#include "client/library/AudioPlayManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

class ProjectTreeViewItem;

/**
    Next and Previous of the player in a tree of project rows: from the row that played last,
    the rows beside it under the same parent are tried in the step's direction until one has a
    preview; that row plays and becomes the selection. The tree is held safely (a tree deleted
    since ends the walk) and the parent row is found again by its identifier, never kept.
*/
class ProjectTreeStepper : public AudioPlayManager::Stepper
{
public:
    /** The stepper of the process, set to the row that is about to play. */
    static ProjectTreeStepper& forRow (ProjectTreeViewItem& row);

    bool playNeighbour (int index, int step) override;

private:
    juce::Component::SafePointer<juce::TreeView> tree;
    juce::String parentId;   // empty: the root
};
