// Imports an SFZ file that holds its own sample in base 64 (a mono WAV of 32-bit floats, 16 s
// at 44.1 kHz unless asked), once with the data on one line and once wrapped at 72 columns, and
// prints the best time of each over a few runs. Wrapped data must cost about what one line
// does: collecting it is linear in its size.
//
//     bench_sfz_import [seconds of sample] [runs]

#include "bench/BenchNote.h"
#include "plugin/virorov/import/SfzParser.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace
{
    constexpr double sampleRate = 44100.0;

    juce::MemoryBlock floatWav (double seconds)
    {
        const auto note = bench::makeNote (220.0, sampleRate, seconds);
        juce::MemoryBlock bytes;

        // The writer owns its stream, which writes into the block.
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::MemoryOutputStream (bytes, false),
                                                                              sampleRate, 1, 32, {}, 0));
        writer->writeFromAudioSampleBuffer (note, 0, note.getNumSamples());
        writer.reset();
        return bytes;
    }

    /** The best time of the runs, in seconds, of importing the SFZ text; regions counted. */
    double timeImport (const juce::File& folder, const juce::String& sfz, int runs, int& regions)
    {
        const auto file = folder.getChildFile ("held.sfz");
        file.replaceWithText (sfz, false, false, "\n");
        double best = 1.0e9;

        for (int run = 0; run < runs; ++run)
        {
            KVVirorov::SfzParser parser;
            const auto start = std::chrono::steady_clock::now();
            const auto sound = parser.load (file);
            best = std::min (best, std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count());
            regions = sound != nullptr ? sound->getPreset (0)->getNumRegions() : 0;
        }

        return best;
    }
}

int main (int argc, char** argv)
{
    const double seconds = argc > 1 ? std::atof (argv[1]) : 16.0;
    const int runs = argc > 2 ? std::max (1, std::atoi (argv[2])) : 3;

    const auto wav = floatWav (seconds);
    const auto base64 = juce::Base64::toBase64 (wav.getData(), wav.getSize());
    juce::MemoryOutputStream lines;

    // The text is ASCII: its lines are cut from its bytes. A String's index counts characters,
    // each look-up walking its UTF-8 from the start, which made cutting the lines quadratic.
    const auto* text = base64.toRawUTF8();
    const auto size = base64.getNumBytesAsUTF8();

    for (size_t i = 0; i < size; i += 72)
    {
        lines.write (text + i, std::min<size_t> (72, size - i));
        lines << "\n";
    }

    const juce::String region = "\n<region> sample=held.wav key=60\n";
    const juce::TemporaryFile folderName;
    const auto folder = folderName.getFile();
    folder.createDirectory();

    int oneLineRegions = 0, wrappedRegions = 0;
    const auto oneLine = timeImport (folder, "<sample> name=held.wav base64data=" + base64 + region, runs, oneLineRegions);
    const auto wrapped = timeImport (folder, "<sample> name=held.wav base64data=\n" + lines.toString() + region, runs, wrappedRegions);
    folder.deleteRecursively();

    std::printf ("sample: %.1f s mono 32-bit float at %.0f Hz, %.1f MB of base 64\n", seconds, sampleRate,
                 (double) base64.length() / (1024.0 * 1024.0));
    std::printf ("one line:            %.3f s (%d region)\n", oneLine, oneLineRegions);
    std::printf ("wrapped at 72:       %.3f s (%d region), %.2fx the one line\n", wrapped, wrappedRegions, wrapped / oneLine);
    return oneLineRegions == 1 && wrappedRegions == 1 ? 0 : 1;
}
