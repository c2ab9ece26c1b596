#include "plugin/virorov/analysis/AubioLibrary.h"

#include "platform/KVLazyLibrary.h"

const AubioLibrary* AubioLibrary::get()
{
    // Opened once for the life of the process: the analysers of every instance share it, and
    // a library missing now stays missing until the host restarts. It is never closed: the
    // library keeps what it allocated (its transforms' tables) in its own globals, which an
    // unload at exit would leave behind unreachable.
    static const AubioLibrary* const aubio = []() -> const AubioLibrary*
    {
        std::unique_ptr<AubioLibrary> opened (new AubioLibrary());
        return opened->open() ? opened.release() : nullptr;
    }();

    return aubio;
}

juce::String AubioLibrary::getUnavailableMessage()
{
    return "analysis not available: the aubio library (libaubio.so.5, Debian package libaubio5) is not installed";
}

bool AubioLibrary::open()
{
    using KVLazyLibrary::lookUp;
    auto& l = library;
    return KVLazyLibrary::openFirst (l, { "libaubio.so.5", "libaubio.so" })
        && lookUp (l, newVector, "new_fvec") && lookUp (l, deleteVector, "del_fvec")
        && lookUp (l, newOnset, "new_aubio_onset") && lookUp (l, deleteOnset, "del_aubio_onset")
        && lookUp (l, setOnsetMinimumInterval, "aubio_onset_set_minioi_ms") && lookUp (l, detectOnset, "aubio_onset_do")
        && lookUp (l, getLastOnset, "aubio_onset_get_last")
        && lookUp (l, newNotes, "new_aubio_notes") && lookUp (l, deleteNotes, "del_aubio_notes")
        && lookUp (l, detectNotes, "aubio_notes_do")
        && lookUp (l, newPitch, "new_aubio_pitch") && lookUp (l, deletePitch, "del_aubio_pitch")
        && lookUp (l, setPitchUnit, "aubio_pitch_set_unit") && lookUp (l, detectPitch, "aubio_pitch_do");
}
