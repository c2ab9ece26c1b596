#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The settings every image button of the chat views shares: images not resized with the
    button, proportions kept, more opaque under the mouse and when pressed, transparent
    overlays, connected on top and bottom. */
namespace KVChatButtons
{
    void setUp (juce::ImageButton& button, const juce::Image& image, juce::Button::Listener* listener,
                float normal = 0.6f, float over = 0.8f, float down = 1.0f);
}
