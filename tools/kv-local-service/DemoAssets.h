#pragma once

// The bytes of the demo's files, made the same way on every run: short WAV sounds (previews
// that play, files of revisions) and PNG pictures (avatars, project covers, notification
// pictures), plus the storage names under which the local service keeps them.

#include "StoredFiles.h"

#include <juce_graphics/juce_graphics.h>

#include <string>

namespace demo
{
    /** A mono 16-bit WAV at 22050 Hz: a decaying tone of the frequency with a touch of its
        octave, `seconds` long. */
    std::string toneWav (double frequency, double seconds);

    /** A drum-like WAV: a falling tone (kick) or a noise burst (snare, hat), deterministic. */
    std::string drumWav (bool noise, double seconds);

    /** A square PNG picture: a diagonal gradient of the two colours with a few discs. */
    std::string picturePng (juce::Colour from, juce::Colour to, int size, int seed);

    /** Stores the bytes under "demo/<name>" and returns that storage name. */
    std::string store (StoredFiles& files, const std::string& name, const std::string& bytes);

    /** The storage name of a picture, "demo/pictures/<name>.png", made and stored when the
        storage does not have it yet. */
    std::string storePicture (StoredFiles& files, const std::string& name, juce::Colour from, juce::Colour to, int seed);
}
