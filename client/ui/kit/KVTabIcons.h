#pragma once

#include <juce_graphics/juce_graphics.h>

/**
    The icons of the launch window's tab buttons, drawn once per process in light strokes for
    the dark tab column.
*/
namespace KVTabIcons
{
    juce::Image newProject();
    juce::Image loadProject();
    juce::Image browse();
    juce::Image soundLibrary();
    juce::Image invites();
    juce::Image notifications();
}
