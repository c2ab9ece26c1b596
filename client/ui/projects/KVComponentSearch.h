#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The first component of the class below `root` (root included), depth first in child order;
    null when there is none. */
template <class Target>
Target* findDescendantOfClass (juce::Component& root)
{
    if (auto* found = dynamic_cast<Target*> (&root))
        return found;

    for (auto* child : root.getChildren())
        if (auto* found = findDescendantOfClass<Target> (*child))
            return found;

    return nullptr;
}
