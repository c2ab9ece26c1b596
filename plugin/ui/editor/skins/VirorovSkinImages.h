#pragma once

// The pictures of the sampler editor's skins and panel: knob faces, toggles, wheels, icons and
// the panel backdrop. They are painted once at their fixed sizes and kept in the framework's
// image cache, so every skin and editor of the process shares one copy of each.

#include <juce_gui_basics/juce_gui_basics.h>

namespace VirorovSkinImages
{
    /** The picture of that name at its size (see the table in the source), or an invalid
        image for an unknown name. */
    juce::Image get (const juce::String& name);

    /** The size a named picture has; empty for an unknown name. */
    juce::Rectangle<int> sizeOf (const juce::String& name);
}
