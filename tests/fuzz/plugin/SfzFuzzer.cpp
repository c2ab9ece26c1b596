// SFZ instruments as the sampler imports them: the input is the text of an SFZ file in a folder
// that also holds a short WAV sample ("a.wav") and a second SFZ file to include
// ("parts/inside.sfz"), so sample loading and includes are reached as well.

#include "FuzzSupport.h"

#include "plugin/virorov/import/SfzParser.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>

namespace
{
    const juce::File& instrumentFolder()
    {
        static const auto folder = []
        {
            const auto dir = kvfuzz::scratchFolder().getChildFile ("instrument");
            dir.getChildFile ("parts").createDirectory();
            dir.getChildFile ("parts/inside.sfz").replaceWithText ("<region> sample=../a.wav lokey=60 hikey=72\n");

            // A tenth of a second of a quiet tone, 16-bit mono.
            juce::AudioBuffer<float> tone (1, 4410);
            for (int i = 0; i < tone.getNumSamples(); ++i)
                tone.setSample (0, i, 0.25f * std::sin ((float) i * 0.0627f));

            juce::WavAudioFormat wav;
            const auto wavFile = dir.getChildFile ("a.wav");
            wavFile.deleteFile();
            std::unique_ptr<juce::AudioFormatWriter> writer (
                wav.createWriterFor (new juce::FileOutputStream (wavFile), 44100.0, 1, 16, {}, 0));
            if (writer != nullptr)
                writer->writeFromAudioSampleBuffer (tone, 0, tone.getNumSamples());
            return dir;
        }();

        return folder;
    }
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    kvfuzz::initialiseFramework();
    const auto file = instrumentFolder().getChildFile ("Fuzz.sfz");
    file.replaceWithData (data, size);

    KVVirorov::SfzParser parser;
    const auto sound = parser.load (file);
    kvfuzz::runPendingMessages();
    return 0;
}
