/*
 * Moves playback from one row of a project tree to a neighbour under the same parent. forRow()
 * stores the row's tree and its parent's identifier in one shared stepper, and each call replaces
 * what the last one stored. A later playNeighbour() looks the parent up again and tries whatever
 * rows it has by then.
 */
#include "client/ui/projects/tree/ProjectTreeStepper.h"

#include "client/ui/projects/tree/ProjectTreeViewItem.h"

ProjectTreeStepper& ProjectTreeStepper::forRow (ProjectTreeViewItem& row)
{
    static ProjectTreeStepper stepper;
    stepper.tree = row.getOwnerView();
    auto* parent = row.getParentItem();
    // A row directly under the root leaves the identifier empty, which playNeighbour() reads as
    // the root.
    stepper.parentId = parent != nullptr && stepper.tree != nullptr && parent != stepper.tree->getRootItem()
                           ? parent->getItemIdentifierString() : juce::String();
    return stepper;
}

bool ProjectTreeStepper::playNeighbour (int index, int step)
{
    auto* view = tree.getComponent();
    if (view == nullptr || step == 0)
        return false;

    auto* parent = parentId.isEmpty() ? view->getRootItem() : view->findItemFromIdentifierString (parentId);
    if (parent == nullptr)
        return false;

    // Next only below the last row, previous only after the first.
    if ((step > 0 && index >= parent->getNumSubItems()) || (step < 0 && index <= 0))
        return false;

    // From index 2 with step -1, rows 1 and 0 are tried; getSubItem (-1) then gives null, which
    // ends the loop.
    for (int i = index + step;; i += step)
    {
        auto* row = dynamic_cast<ProjectTreeViewItem*> (parent->getSubItem (i));
        if (row == nullptr)
            return false;

        if (row->play())
        {
            row->setSelected (true, true, juce::sendNotification);
            return true;
        }
    }
}
