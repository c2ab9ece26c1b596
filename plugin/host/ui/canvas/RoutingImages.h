#pragma once

// The small pictures of the graph editor: the canvas's background tile and the two pin shapes.
// They are painted the first time a view asks for one and kept in the framework's image cache,
// so every view of the process shares one copy.

#include <juce_graphics/juce_graphics.h>

#include <functional>

namespace RoutingImages
{
    /** The 100 x 100 tile that the canvas (and the host editor document) paint tiled. */
    juce::Image routing_window_background_png();

    /** An input pin, 5 x 5. */
    juce::Image routing_window_pin_in_png();

    /** An output pin's lower part, 5 x 18 (the pin paints its coloured cap above it). */
    juce::Image routing_window_pin_out_png();

    /** The cached picture under key, painted by paint at width x height when the cache has none. */
    juce::Image cachedPicture (const char* key, int width, int height, const std::function<void (juce::Graphics&)>& paint);
}
