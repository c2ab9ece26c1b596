#pragma once

// aubio, opened when the first onset, note or pitch analysis runs rather than with the plug-in.
// Linked in, the library brings its decoders' whole family of libraries into every host that
// loads the plug-in and into every render process, though the analysers hand it decoded hops
// and never let it decode. Its functions are looked up once, here; the analysers call them
// through this table only. aubio's header gives the types and the functions' signatures.

#include <juce_core/juce_core.h>

#include <aubio/aubio.h>

class AubioLibrary
{
public:
    /** The library with every function the analysers use, opened and looked up on the first
        call from any thread; null when it, or one of its functions, is missing. */
    static const AubioLibrary* get();

    /** What the analysers tell the user when the library is missing. */
    static juce::String getUnavailableMessage();

    decltype (&::new_fvec) newVector = nullptr;
    decltype (&::del_fvec) deleteVector = nullptr;

    decltype (&::new_aubio_onset) newOnset = nullptr;
    decltype (&::del_aubio_onset) deleteOnset = nullptr;
    decltype (&::aubio_onset_set_minioi_ms) setOnsetMinimumInterval = nullptr;
    decltype (&::aubio_onset_do) detectOnset = nullptr;
    decltype (&::aubio_onset_get_last) getLastOnset = nullptr;

    decltype (&::new_aubio_notes) newNotes = nullptr;
    decltype (&::del_aubio_notes) deleteNotes = nullptr;
    decltype (&::aubio_notes_do) detectNotes = nullptr;

    decltype (&::new_aubio_pitch) newPitch = nullptr;
    decltype (&::del_aubio_pitch) deletePitch = nullptr;
    decltype (&::aubio_pitch_set_unit) setPitchUnit = nullptr;
    decltype (&::aubio_pitch_do) detectPitch = nullptr;

private:
    AubioLibrary() = default;

    /** Opens the library and looks up every function; false when anything is missing. */
    bool open();

    juce::DynamicLibrary library;

    JUCE_DECLARE_NON_COPYABLE (AubioLibrary)
};
