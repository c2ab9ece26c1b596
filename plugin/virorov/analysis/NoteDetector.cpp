/*
 * Feeds a file hop by hop to aubio's note detector and turns its note-on and note-off values into
 * timed entries. The buffer overload goes through a temporary file to the same code. Results
 * gather in a local list that replaces the member only after the whole pass.
 */
#include "plugin/virorov/analysis/NoteDetector.h"

#include "plugin/virorov/analysis/AubioFileReader.h"

#include <cmath>

bool NoteDetector::detectNotes (const juce::File& file)
{
    const auto* aubio = AubioLibrary::get();

    if (aubio == nullptr)
        return false;

    AubioFileReader reader (file);
    const auto detector = reader.createDetector<aubio_notes_t> ([aubio] (uint_t rate)
        { return aubio->newNotes ("default", 512, AubioFileReader::hopSize, rate); }, aubio->deleteNotes);

    const auto output = makeAubioVector (*aubio, 3); // new note pitch, velocity, released note pitch

    if (detector == nullptr || output == nullptr)
        return false;

    const uint_t rate = reader.getSampleRate();
    std::vector<NoteInfo> found;
    double framesRead = 0.0, lastStart = 0.0;
    int lastNote = 0;

    reader.forEachHop ([&] (const fvec_t& block)
    {
        const double t = framesRead / rate;
        // At 44100 Hz hop 20 starts at 5120 frames, 0.116 s, and is reported as 0.066 s.
        const double shifted = t > 0.05 ? t - 0.05 : t;

        aubio->detectNotes (detector.get(), &block, output.get());

        // The release is handled before the new note, since one hop may carry both and the new
        // note overwrites the start and pitch this entry needs.
        if (output->data[2] != 0)
            found.push_back ({ lastStart, shifted, lastNote });

        if (output->data[0] != 0)
        {
            lastStart = shifted;
            lastNote = (int) std::floor (output->data[0]);
        }

        framesRead += AubioFileReader::hopSize;
    });

    found.push_back ({ lastStart, framesRead / rate, lastNote });

    notes = std::move (found);
    return true;
}

bool NoteDetector::detectNotes (const juce::AudioBuffer<float>& buffer, double sampleRate)
{
    return AubioFileReader::analyseBuffer (buffer, sampleRate,
                                           [this] (const juce::File& f) { return detectNotes (f); });
}
