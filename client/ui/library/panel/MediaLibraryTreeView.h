#pragma once

#include "client/ui/library/rows/SoundsTreeViewItem.h"

/**
    The tree view of the library panel: it remembers which row layout its rows use, answers
    its root as a library row, leaves Left, Right and Return to the panel, and puts files
    dropped on the tree itself into its root folder.
*/
class MediaLibraryTreeView : public KVTreeView
{
public:
    explicit MediaLibraryTreeView (const juce::String& componentId);

    void setReducedVersionEnabled (bool reduced)    { reducedVersion = reduced; }
    bool isReducedVersionEnabled() const            { return reducedVersion; }
    /** The root as a library row, or null. */
    SoundsTreeViewItem* getRootItem() const;

    void visibilityChanged() override               { KVTreeView::visibilityChanged(); }
    bool keyPressed (const juce::KeyPress&) override;
    bool isInterestedInFileDrag (const juce::StringArray&) override { return true; }
    void filesDropped (const juce::StringArray& paths, int x, int y) override;

private:
    bool reducedVersion = false;
};
