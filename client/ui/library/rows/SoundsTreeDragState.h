#pragma once

/** What a library row asks the view that holds its tree: whether that view is dragging
    library files out to the desktop right now (drops onto rows are then ignored). */
class SoundsTreeDragState
{
public:
    virtual ~SoundsTreeDragState() = default;
    virtual bool isExternalDrag() const = 0;
};
