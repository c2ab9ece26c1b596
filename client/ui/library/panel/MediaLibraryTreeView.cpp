/*
 * Ties the base tree view to library rows: the root comes through a checked cast, three keys are
 * turned away and dropped files go to the root row.
 */
#include "client/ui/library/panel/MediaLibraryTreeView.h"

#include "client/ui/library/rows/SoundsTreeViewItemComponent.h"

MediaLibraryTreeView::MediaLibraryTreeView (const juce::String& componentId) : KVTreeView (componentId)
{
}

SoundsTreeViewItem* MediaLibraryTreeView::getRootItem() const
{
    // Null also when the root is another kind of item, so callers must check.
    return dynamic_cast<SoundsTreeViewItem*> (KVTreeView::getRootItem());
}

bool MediaLibraryTreeView::keyPressed (const juce::KeyPress& key)
{
    // False tells JUCE the key was not used, so it can travel on to parent components.
    if (key == juce::KeyPress::leftKey || key == juce::KeyPress::rightKey || key == juce::KeyPress::returnKey)
        return false;
    return KVTreeView::keyPressed (key);
}

void MediaLibraryTreeView::filesDropped (const juce::StringArray& paths, int, int)
{
    // The rows take drops on themselves; a hidden root has no component and takes none.
    auto* root = getRootItem();
    if (root == nullptr)
        return;
    if (auto* component = root->getComponent())
        if (component->isInterestedInFileDrag (paths))
            root->addFiles (paths, false, false, 0);
}
