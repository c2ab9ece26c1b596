/*
 * Runs aubio's onset detector over a file and collects the frame position of each onset it
 * reports. A buffer takes the same path by way of a temporary file. The member list is replaced
 * only at the end, so a failed run leaves the earlier result in place.
 */
#include "plugin/virorov/analysis/OnsetDetector.h"

#include "plugin/virorov/analysis/AubioFileReader.h"

bool OnsetDetector::detectOnsets (const juce::File& file)
{
    const auto* aubio = AubioLibrary::get();

    if (aubio == nullptr)
        return false;

    AubioFileReader reader (file);
    const auto onset = reader.createDetector<aubio_onset_t> ([this, aubio] (uint_t rate)
        { return aubio->newOnset (onsetMethod.toRawUTF8(), 512, AubioFileReader::hopSize, rate); }, aubio->deleteOnset);

    const auto output = makeAubioVector (*aubio, 1);

    if (onset == nullptr || output == nullptr)
        return false;

    aubio->setOnsetMinimumInterval (onset.get(), 400);
    std::vector<uint32_t> found;

    reader.forEachHop ([&] (const fvec_t& block)
    {
        aubio->detectOnset (onset.get(), &block, output.get());

        // The output only flags that this hop completed an onset; the position comes from the
        // detector itself, which counts frames from the start of the file.
        if (output->data[0] != 0)
            found.push_back ((uint32_t) aubio->getLastOnset (onset.get()));
    });

    found.shrink_to_fit();
    onsets = std::move (found);
    return true;
}

bool OnsetDetector::detectOnsets (const juce::AudioBuffer<float>& buffer, double sampleRate)
{
    return AubioFileReader::analyseBuffer (buffer, sampleRate,
                                           [this] (const juce::File& f) { return detectOnsets (f); });
}
