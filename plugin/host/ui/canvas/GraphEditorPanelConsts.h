/*
 * Holds a font name, a font builder and a flat palette of named colours, with no logic of its own.
 * The variables are inline, so all source files that include the header share one object per name.
 * General borders, headers and wires come first, then the FILTERCOMP sets of borders and gradient
 * pairs. PinComponent paints the caps of its output pins from this palette, so a change to the
 * connection colours shows there too.
 */
#pragma once

// The fonts and colours that every view of the graph editor shares: the routing canvas, its node
// boxes, pins and wires, and the host editor document around them. All colours are opaque RGB.

#include <juce_graphics/juce_graphics.h>

namespace GraphEditorPanelConsts
{
    /** "Arial" is served by Liberation Sans on Linux. */
    inline const juce::String FONT_NAME_ARIAL { "Liberation Sans" };

    // Returns a new Font by value on each call, so a caller may alter its copy without affecting
    // other views.
    inline juce::Font FONT_HEADER()             { return juce::Font (FONT_NAME_ARIAL, 14.0f, juce::Font::plain); }

    inline const juce::Colour COLOUR_BORDER                       { 44, 44, 44 };
    inline const juce::Colour COLOUR_BORDER_SECTIONS              { 102, 102, 102 };
    inline const juce::Colour COLOUR_CHANNELS_HEADER_BG           { 68, 68, 68 };
    inline const juce::Colour COLOUR_CHANNELS_HEADER_TEXT         { 255, 255, 255 };
    // PinComponent::paint caps an output pin with this colour on the MIDI channel and with
    // COLOUR_CONNECTION_AUDIO on any other; it does not tell left from right.
    inline const juce::Colour COLOUR_CONNECTION_MIDI              { 119, 150, 236 };
    inline const juce::Colour COLOUR_CONNECTION_AUDIO             { 56, 228, 169 };
    inline const juce::Colour COLOUR_CONNECTION_AUDIO_LEFT        { 0, 0, 255 };
    inline const juce::Colour COLOUR_CONNECTION_AUDIO_RIGHT       { 255, 0, 0 };
    inline const juce::Colour COLOUR_DEVICES_BG                   { 131, 131, 131 };
    inline const juce::Colour COLOUR_DEVICES_HEADER_BG            { 120, 120, 120 };
    inline const juce::Colour COLOUR_DEVICES_HEADER_TEXT          { 255, 255, 255 };
    inline const juce::Colour COLOUR_POPUP_BUTTON_BG              { 100, 101, 101 };
    inline const juce::Colour COLOUR_TOP_BAR_GRADIENT_START       { 60, 63, 65 };
    inline const juce::Colour COLOUR_TOP_BAR_GRADIENT_END         { 46, 49, 50 };

    // The audio input and output sets hold equal values under separate names, so a change meant
    // for both must be made twice. The MIDI sets below are paired the same way.
    inline const juce::Colour COLOUR_FILTERCOMP_AUDIO_IN_BORDER          { 34, 67, 53 };
    inline const juce::Colour COLOUR_FILTERCOMP_AUDIO_IN_GRADIENT_START  { 71, 177, 126 };
    inline const juce::Colour COLOUR_FILTERCOMP_AUDIO_IN_GRADIENT_END    { 57, 143, 102 };
    inline const juce::Colour COLOUR_FILTERCOMP_AUDIO_OUT_BORDER         { 34, 67, 53 };
    inline const juce::Colour COLOUR_FILTERCOMP_AUDIO_OUT_GRADIENT_START { 71, 177, 126 };
    inline const juce::Colour COLOUR_FILTERCOMP_AUDIO_OUT_GRADIENT_END   { 57, 143, 102 };
    inline const juce::Colour COLOUR_FILTERCOMP_EFFECT_BORDER            { 58, 58, 58 };
    inline const juce::Colour COLOUR_FILTERCOMP_EFFECT_GRADIENT_START    { 136, 136, 136 };
    inline const juce::Colour COLOUR_FILTERCOMP_EFFECT_GRADIENT_END      { 117, 117, 117 };
    // In each gradient pair END is a darker shade of START, here 255, 106, 183 down to 205, 85,
    // 147.
    inline const juce::Colour COLOUR_FILTERCOMP_EFFECT_SIDE_GRADIENT_START     { 255, 106, 183 };
    inline const juce::Colour COLOUR_FILTERCOMP_EFFECT_SIDE_GRADIENT_END       { 205, 85, 147 };
    inline const juce::Colour COLOUR_FILTERCOMP_INSTRUMENT_SIDE_GRADIENT_START { 74, 187, 229 };
    inline const juce::Colour COLOUR_FILTERCOMP_INSTRUMENT_SIDE_GRADIENT_END   { 59, 150, 184 };
    inline const juce::Colour COLOUR_FILTERCOMP_MIDI_IN_BORDER           { 47, 58, 88 };
    inline const juce::Colour COLOUR_FILTERCOMP_MIDI_IN_GRADIENT_START   { 101, 128, 205 };
    inline const juce::Colour COLOUR_FILTERCOMP_MIDI_IN_GRADIENT_END     { 82, 104, 166 };
    inline const juce::Colour COLOUR_FILTERCOMP_MIDI_OUT_BORDER          { 47, 58, 88 };
    inline const juce::Colour COLOUR_FILTERCOMP_MIDI_OUT_GRADIENT_START  { 101, 128, 205 };
    inline const juce::Colour COLOUR_FILTERCOMP_MIDI_OUT_GRADIENT_END    { 82, 104, 166 };
}
