// Audio files as the sampler's import opens and reads them (WAV, AIFF, FLAC, Ogg Vorbis and MP3
// through libmpg123): the first byte chooses the file's extension, which decides the format
// tried first; the rest is the file.

#include "FuzzSupport.h"

#include "plugin/virorov/import/SampleFileReader.h"

#include <cmath>

namespace
{
    // Eight names: the findings' first bytes 0x06 and 0xdd chose FLAC and MP3.
    const char* const extensions[] = { ".wav", ".aif", ".aiff", ".ogg", ".bwf", ".mp3", ".flac", ".sample" };
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;

    kvfuzz::initialiseFramework();
    static KVVirorov::SampleFileReader reader;

    const juce::String name = juce::String ("import/Fuzz") + extensions[data[0] % std::size (extensions)];
    const auto file = kvfuzz::writeScratchFile (name, data + 1, size - 1);

    juce::String error;
    auto audioReader = reader.createReaderFor (file, error);

    if (audioReader == nullptr)
        return 0;

    // A FLAC stream may carry a second stream-info block, and the framework's reader takes its
    // length over while decoding: the sample holds what was announced before.
    const auto announced = audioReader->lengthInSamples;
    auto sample = KVVirorov::SampleFileReader::readSample (*audioReader, file.getFullPathName(), error);

    if (sample != nullptr)
    {
        // What was decoded is what the header announced, and every value is a number (a WAV
        // or AIFF file of floats holds whatever values it holds).
        const auto& audio = sample->getData();

        if ((juce::int64) audio.getNumSamples() != announced)
            __builtin_trap();

        const auto format = audioReader->getFormatName();
        const bool storedFloats = audioReader->usesFloatingPointData && (format == "WAV file" || format == "AIFF file");

        for (int c = 0; c < (storedFloats ? 0 : audio.getNumChannels()); ++c)
            for (int i = 0; i < audio.getNumSamples(); ++i)
                if (! std::isfinite (audio.getSample (c, i)))
                    __builtin_trap();
    }

    return 0;
}
