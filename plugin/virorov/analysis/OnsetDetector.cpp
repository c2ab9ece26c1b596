#include "plugin/virorov/analysis/OnsetDetector.h"

#include "plugin/virorov/analysis/AubioFileReader.h"

bool OnsetDetector::detectOnsets (const juce::File& file)
{
    AubioFileReader reader (file);
    const auto onset = reader.createDetector<aubio_onset_t, del_aubio_onset> ([this] (uint_t rate)
        { return new_aubio_onset (onsetMethod.toRawUTF8(), 512, AubioFileReader::hopSize, rate); });

    if (onset == nullptr)
        return false;

    aubio_onset_set_minioi_ms (onset.get(), 400);
    const AubioVector output (new_fvec (1));
    std::vector<uint32_t> found;

    reader.forEachHop ([&] (const fvec_t& block)
    {
        aubio_onset_do (onset.get(), &block, output.get());

        if (output->data[0] != 0)
            found.push_back ((uint32_t) aubio_onset_get_last (onset.get()));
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
