#pragma once

#include <juce_graphics/juce_graphics.h>

/**
    The small pictures of the sound-library rows and filters, drawn once per process at the
    sizes the rows expect and shared.
*/
namespace SoundLibraryImages
{
    enum class Kind
    {
        folderOpen,     // 33 x 25
        folderClosed,   // 30 x 25
        play,           // 42 x 42
        pause,          // 42 x 42
        favourite,      // 13 x 11
        sharedMark,     // 12 x 12
        cloud,          // 14 x 9
        sync,           // 14 x 12
        wave,           // 32 x 32
        midi,           // 32 x 32
        archive,        // 32 x 32
        melody,         // 32 x 32
        metronome,      // 13 x 13
        emptyLibrary    // 64 x 64
    };

    juce::Image get (Kind kind);

    /** The picture scaled to the height, its width keeping the proportion (truncated). */
    juce::Image scaledToHeight (const juce::Image& image, int height);
}
