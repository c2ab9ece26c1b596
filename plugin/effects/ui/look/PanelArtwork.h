#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/**
    The pictures of the effect panels (backgrounds, knob bodies, levers, toggles). They are
    painted in code the first time a panel asks for one and kept in the framework's image
    cache under their resource name, so every panel of a process shares one copy.
*/
namespace PanelArtwork
{
    /** The cached picture of that name, painted by draw when the cache has none. */
    juce::Image get (const char* resourceName, const std::function<juce::Image()>& draw);

    /** A transparent ARGB picture of the given size, filled in by paint. */
    juce::Image paintImage (int width, int height, const std::function<void (juce::Graphics&)>& paint);

    /** A round knob body: a shaded disc with a rim, and a pointer line when withPointer is set. */
    juce::Image knobBody (int size, juce::Colour face, juce::Colour rim, bool withPointer, juce::Colour pointer);
}
