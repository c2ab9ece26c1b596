// Instrument and preset files as the sampler reads them from the library: the input is read as
// an instrument file (".sound", with nothing beside it), as a preset file (".lumrp") beside an
// instrument that has a sample, and, when it is UTF-8 text, as the instrument and preset texts
// the link hands over.

#include "FuzzSupport.h"

#include "support/plugin/SamplerFixture.h"

namespace
{
    using KVVirorov::Sound;

    /** An instrument with one short sample (identifier "0") and a preset on it, read back from
        its own file as the sampler would hold it; presets read beside it name that sample. */
    Sound& instrumentWithASample()
    {
        static const auto sound = []
        {
            const auto file = kvfuzz::scratchFolder().getChildFile ("presets/Instrument.sound");
            file.getParentDirectory().createDirectory();

            Sound made;
            auto* sample = sampler::addSine (made, "tone.wav", 441.0, 44100.0, 400, 1);
            sampler::addPreset (made, "Base", sample, 60);
            made.saveToFile (file);

            // Only its preset file read by the fuzzer stays beside it.
            for (const auto& preset : file.getParentDirectory().findChildFiles (juce::File::findFiles, false, "*.lumrp"))
                preset.deleteFile();

            auto loaded = Sound::loadFromFile (file);
            return loaded != nullptr ? std::move (loaded) : std::make_unique<Sound>();
        }();

        return *sound;
    }
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    kvfuzz::initialiseFramework();
    auto& base = instrumentWithASample();

    {
        juce::String error;
        const auto instrument = kvfuzz::writeScratchFile ("instrument/Fuzz.sound", data, size);
        const auto sound = Sound::loadFromFile (instrument, error);
    }

    if (kvfuzz::isUtf8 (data, size))
    {
        const auto text = kvfuzz::utf8Text (data, size);
        const auto sound = Sound::loadFromMemory (text);
        base.loadPresetFromMemory (text);
    }

    // Reading the preset files replaces the presets, those from the text included.
    const auto preset = kvfuzz::writeScratchFile ("presets/Fuzz.lumrp", data, size);
    base.loadPresetsFromFile (preset.getSiblingFile ("Instrument.sound"));

    kvfuzz::runPendingMessages();
    return 0;
}
