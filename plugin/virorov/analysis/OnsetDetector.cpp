#include "plugin/virorov/analysis/OnsetDetector.h"

#include "plugin/virorov/analysis/AubioFileReader.h"

const juce::StringArray& OnsetDetector::getDependancyPaths() const
{
    static const juce::StringArray none;
    return none;
}

bool OnsetDetector::detectOnsets (const juce::File& file)
{
    AubioFileReader reader (file);

    if (! reader.isOpen())
        return false;

    auto* onset = new_aubio_onset (onsetMethod.toRawUTF8(), 512, AubioFileReader::hopSize, reader.getSampleRate());

    if (onset == nullptr)
        return false;

    aubio_onset_set_minioi_ms (onset, 400);
    auto* output = new_fvec (1);
    std::vector<uint32_t> found;

    reader.forEachHop ([&] (const fvec_t& block)
    {
        aubio_onset_do (onset, &block, output);

        if (output->data[0] != 0)
            found.push_back ((uint32_t) aubio_onset_get_last (onset));
    });

    del_fvec (output);
    del_aubio_onset (onset);

    found.shrink_to_fit();
    onsets = std::move (found);
    return true;
}

bool OnsetDetector::detectOnsets (const juce::AudioBuffer<float>& buffer, double sampleRate)
{
    return AubioFileReader::analyseBuffer (buffer, sampleRate,
                                           [this] (const juce::File& f) { return detectOnsets (f); });
}
