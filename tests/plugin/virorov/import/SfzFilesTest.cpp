// SFZ instruments whose opcodes or sample files the sampler used to lose: high-resolution
// controller defaults, the sample's own root key (in WAV and FLAC files), folders spelt in
// another letter case, 64-bit float samples, samples held in the SFZ file itself, and what
// the sampler cannot hold, reported once while the rest imports.

#include "support/plugin/ImportFixture.h"

#include <FLAC/metadata.h>

#include <cmath>
#include <cstring>
#include <functional>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace SfzFilesTestFile
{

using namespace importing;

namespace
{
    constexpr double rate = 44100.0;

    /** A WAV file of 64-bit floats; a chunk given (with its header) follows the data. */
    juce::MemoryBlock float64Wav (const juce::AudioBuffer<float>& audio, const juce::MemoryBlock& chunkAfter = {})
    {
        const auto channels = (juce::uint32) audio.getNumChannels();
        const auto frames = (juce::uint32) audio.getNumSamples();
        const auto dataBytes = frames * channels * 8;
        juce::MemoryOutputStream out;
        out.write ("RIFF", 4);
        out.writeInt ((int) (4 + 8 + 16 + 8 + dataBytes + chunkAfter.getSize()));
        out.write ("WAVEfmt ", 8);
        out.writeInt (16);
        out.writeShort (3);                                     // IEEE float
        out.writeShort ((short) channels);
        out.writeInt ((int) rate);
        out.writeInt ((int) (rate * channels * 8));
        out.writeShort ((short) (channels * 8));
        out.writeShort (64);
        out.write ("data", 4);
        out.writeInt ((int) dataBytes);

        for (juce::uint32 i = 0; i < frames; ++i)
            for (juce::uint32 c = 0; c < channels; ++c)
                out.writeDouble ((double) audio.getSample ((int) c, (int) i));

        out << chunkAfter;
        return out.getMemoryBlock();
    }

    /** The bytes of a "smpl" chunk (with its header) naming a root key and one loop. */
    juce::MemoryBlock samplerChunk (int rootKey, int loopStart, int loopEnd)
    {
        juce::MemoryOutputStream out;
        out.write ("smpl", 4);
        out.writeInt (36 + 24);
        const int values[] = { 0, 0, (int) (1.0e9 / rate), rootKey, 0, 0, 0, 1, 0,
                               0, 0, loopStart, loopEnd, 0, 0 };

        for (auto v : values)
            out.writeInt (v);

        return out.getMemoryBlock();
    }

    /** A FLAC file of a sine that keeps a WAV file's "smpl" chunk as flac
        --keep-foreign-metadata does: in a "riff" application block. */
    juce::File flacWithRootKey (const juce::File& file, int rootKey)
    {
        {
            file.deleteFile();
            juce::FlacAudioFormat flac;
            auto stream = file.createOutputStream();
            std::unique_ptr<juce::AudioFormatWriter> writer (flac.createWriterFor (stream.release(), rate, 1, 16, {}, 0));
            EXPECT_NE (writer, nullptr);
            writer->writeFromAudioSampleBuffer (tone::sine (441.0, rate, (int) (0.3 * rate), 1), 0, (int) (0.3 * rate));
        }

        auto* chain = FLAC__metadata_chain_new();
        EXPECT_TRUE (FLAC__metadata_chain_read (chain, file.getFullPathName().toRawUTF8()));
        auto* block = FLAC__metadata_object_new (FLAC__METADATA_TYPE_APPLICATION);
        std::memcpy (block->data.application.id, "riff", 4);
        const auto chunk = samplerChunk (rootKey, 100, 5000);
        EXPECT_TRUE (FLAC__metadata_object_application_set_data (block, (FLAC__byte*) chunk.getData(), (unsigned) chunk.getSize(), true));

        auto* iterator = FLAC__metadata_iterator_new();
        FLAC__metadata_iterator_init (iterator, chain);
        EXPECT_TRUE (FLAC__metadata_iterator_insert_block_after (iterator, block));
        FLAC__metadata_iterator_delete (iterator);
        EXPECT_TRUE (FLAC__metadata_chain_write (chain, true, false));
        FLAC__metadata_chain_delete (chain);
        return file;
    }

    int linesWith (const SfzParser& parser, const juce::String& text)
    {
        int n = 0;

        for (const auto& line : parser.getProblems())
            n += line.contains (text) ? 1 : 0;

        return n;
    }
}

TEST (SfzFiles, HighResolutionControllerDefaultsKeepTheRegionsThatDependOnThem)
{
    const char* cases[] = {
        "<control> set_hdcc64=1\n<region> sample=a.wav locc64=64\n<region> sample=a.wav lokey=70 locc64=127",
        "<control> set_hdcc64=0.75\n<region> sample=a.wav lohdcc64=0.5\n<region> sample=a.wav lokey=70 lohdcc64=0.7 hihdcc64=0.8",
        "<control> set_cc64=100\n<region> sample=a.wav lohdcc64=0.5 hihdcc64=1\n<region> sample=a.wav lokey=70 locc64=64",
    };

    for (const auto* text : cases)
    {
        SfzFolder sfz;
        sfz.sample ("a.wav");
        const auto sound = sfz.load (text);
        EXPECT_EQ (presetOf (sound).getNumRegions(), 2) << text << "\n" << sfz.problems();
    }
}

TEST (SfzFiles, PitchKeycenterSampleTakesTheSamplesOwnRootKey)
{
    juce::StringPairArray metadata;
    metadata.set ("MidiUnityNote", "62");

    struct Case { const char* sfz; bool withMetadata; int root; };

    for (const auto& c : { Case { "<group> pitch_keycenter=70 <region> sample=x.wav pitch_keycenter=sample", true, 62 },
                           Case { "<region> pitch_keycenter=sample sample=x.wav", true, 62 },
                           Case { "<region> sample=x.wav pitch_keycenter=SAMPLE", false, 60 } })
    {
        SfzFolder sfz;
        sfz.sample ("x.wav", 441.0, 0.2, c.withMetadata ? metadata : juce::StringPairArray());
        const auto sound = sfz.load (c.sfz);
        ASSERT_EQ (presetOf (sound).getNumRegions(), 1) << c.sfz << "\n" << sfz.problems();
        EXPECT_EQ (param (*presetOf (sound).getRegion (0), Region::rootKey), c.root) << c.sfz;
        EXPECT_FALSE (sfz.problems().contains ("pitch_keycenter")) << sfz.problems();
    }
}

// Samples the framework's own readers cannot read keep the root key and loop of their sampler
// chunk as a WAV file does: FLAC (the chunk kept as flac --keep-foreign-metadata keeps it) and
// WAV files of 64-bit floats (read through libsndfile).
TEST (SfzFiles, FlacAnd64BitFloatSamplesKeepTheirRootKeyAndLoopAsAWavFileWould)
{
    struct Case { const char* name; std::function<void (const juce::File&)> write; };

    const Case cases[] = {
        { "x.flac", [] (const juce::File& f) { flacWithRootKey (f, 64); } },
        { "wide.wav", [] (const juce::File& f)
          { writeBytes (f, float64Wav (tone::sine (441.0, rate, (int) (0.3 * rate), 1, 0.7f), samplerChunk (64, 100, 5000))); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        SfzFolder sfz;
        c.write (sfz.folder.get().getChildFile (c.name));
        const auto sound = sfz.load (juce::String ("<region> sample=") + c.name);
        ASSERT_EQ (presetOf (sound).getNumRegions(), 1) << sfz.problems();
        const auto& r = *presetOf (sound).getRegion (0);

        EXPECT_EQ (param (r, Region::rootKey), 64);
        EXPECT_EQ (r.getLoopMode(), Region::Continuous);
        EXPECT_EQ (marker (r, Region::loopStart), 100u);
        EXPECT_EQ (marker (r, Region::loopEnd), 5001u);
        EXPECT_NEAR (playedHz (presetOf (sound), 64), 441.0, 2.0);
    }
}

TEST (SfzFiles, FoldersSpeltInAnotherLetterCaseAreFound)
{
    SfzFolder sfz;
    sfz.sample ("Samples/Grand Piano/C4.wav");
    const auto sound = sfz.load ("<region> sample=samples/GRAND PIANO/c4.WAV key=60\n"
                                 "<control> default_path=SAMPLES/grand piano/\n<region> sample=c4.wav key=62");
    ASSERT_EQ (presetOf (sound).getNumRegions(), 2) << sfz.problems();
    EXPECT_EQ (sound->getNumSamples(), 1) << "one file, read once";
    EXPECT_EQ (linesWith (*sfz.parser, "letter case differs"), 2) << sfz.problems();
}

TEST (SfzFiles, SamplesOf64BitFloatsAreRead)
{
    SfzFolder sfz;
    const auto audio = tone::sine (441.0, rate, (int) (0.2 * rate), 2, 0.7f);
    writeBytes (sfz.folder.get().getChildFile ("wide.wav"), float64Wav (audio));
    const auto sound = sfz.load ("<region> sample=wide.wav");
    ASSERT_EQ (presetOf (sound).getNumRegions(), 1) << sfz.problems();

    const auto& data = sound->getSampleAt (0)->getData();
    ASSERT_EQ (data.getNumChannels(), 2);
    ASSERT_EQ (data.getNumSamples(), audio.getNumSamples());

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < audio.getNumSamples(); i += 97)
            ASSERT_NEAR (data.getSample (c, i), audio.getSample (c, i), 1.0e-6f) << c << ", " << i;

    EXPECT_NEAR (playedHz (presetOf (sound), 60), 441.0, 2.0);
}

TEST (SfzFiles, SamplesHeldInTheSfzFileInBase64Play)
{
    juce::MemoryBlock wav;
    {
        kvtest::TempFolder temp;
        ASSERT_TRUE (writeSine (temp.get().getChildFile ("s.wav"), 441.0, rate, 0.3).loadFileAsData (wav));
    }

    const auto base64 = juce::Base64::toBase64 (wav.getData(), wav.getSize());
    ASSERT_TRUE (base64.containsChar ('/') || base64.containsChar ('+') || base64.endsWithChar ('='));

    // On the line of its name, or over the lines that follow "data=" (64 characters each).
    juce::String lines;

    for (int i = 0; i < base64.length(); i += 64)
        lines << base64.substring (i, i + 64) << "\n";

    for (const auto& data : { base64, "\n" + lines })
    {
        SfzFolder sfz;
        const auto sound = sfz.load ("<sample> name=Inline Sine.wav data=" + data
                                     + "\n<region> sample=Inline Sine.wav key=60\n<region> sample=Inline Sine.wav key=62");
        ASSERT_EQ (presetOf (sound).getNumRegions(), 2) << sfz.problems();
        EXPECT_EQ (sound->getNumSamples(), 1);
        EXPECT_NEAR (playedHz (presetOf (sound), 60), 441.0, 2.0);
        EXPECT_TRUE (sfz.problems().isEmpty()) << sfz.problems();
    }
}

// The format's own name for the data, "base64data", unpadded as some writers leave it, in a
// <sample> that comes after the region playing it.
TEST (SfzFiles, ARegionPlaysAnUnpaddedBase64SampleHeldFurtherOnInTheFile)
{
    // A length that base 64 pads (not a multiple of three bytes).
    juce::MemoryBlock wav;

    for (const auto seconds : { 0.3, 0.30005 })
    {
        kvtest::TempFolder temp;
        ASSERT_TRUE (writeSine (temp.get().getChildFile ("s.wav"), 441.0, rate, seconds).loadFileAsData (wav));

        if (wav.getSize() % 3 != 0)
            break;
    }

    juce::AudioBuffer<float> decoded;
    {
        std::unique_ptr<juce::AudioFormatReader> reader (juce::WavAudioFormat().createReaderFor (new juce::MemoryInputStream (wav, false), true));
        ASSERT_NE (reader, nullptr);
        decoded.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
        reader->read (&decoded, 0, decoded.getNumSamples(), 0, true, true);
    }

    const auto base64 = juce::Base64::toBase64 (wav.getData(), wav.getSize()).trimCharactersAtEnd ("=");
    ASSERT_NE (base64.length() % 4, 0);

    juce::String lines;

    for (int i = 0; i < base64.length(); i += 64)
        lines << base64.substring (i, i + 64) << "\n";

    for (const auto& data : { base64, "\n" + lines })
    {
        SfzFolder sfz;
        const auto sound = sfz.load ("<region> sample=kick.wav key=36\n<sample> name=kick.wav base64data=" + data);
        ASSERT_EQ (presetOf (sound).getNumRegions(), 1) << sfz.problems();
        ASSERT_EQ (sound->getNumSamples(), 1);

        const auto& audio = sound->getSampleAt (0)->getData();
        ASSERT_EQ (audio.getNumChannels(), decoded.getNumChannels());
        ASSERT_EQ (audio.getNumSamples(), decoded.getNumSamples());

        for (int c = 0; c < audio.getNumChannels(); ++c)
            EXPECT_EQ (std::memcmp (audio.getReadPointer (c), decoded.getReadPointer (c), sizeof (float) * (size_t) audio.getNumSamples()), 0) << c;

        EXPECT_TRUE (sfz.problems().isEmpty()) << sfz.problems();
    }
}

TEST (SfzFiles, WhatTheSamplerCannotHoldIsReportedOnceByNameAndTheRestImports)
{
    SfzFolder sfz;
    sfz.sample ("a.wav");
    const auto sound = sfz.load ("<region> sample=*sine key=50\n<region> sample=*sine key=51\n<region> sample=*saw key=52\n"
                                 "<region> sample=a.wav key=60 trigger=release\n<region> sample=a.wav key=61 trigger=release\n"
                                 "<region> sample=a.wav key=62 seq_position=2\n<region> sample=a.wav key=63 seq_position=3\n"
                                 "<region> sample=a.wav key=64\n");
    ASSERT_EQ (presetOf (sound).getNumRegions(), 1) << sfz.problems();
    EXPECT_EQ (linesWith (*sfz.parser, "*sine"), 1) << sfz.problems();
    EXPECT_EQ (linesWith (*sfz.parser, "generated"), 1) << sfz.problems();
    EXPECT_EQ (linesWith (*sfz.parser, "trigger=release"), 1) << sfz.problems();
    EXPECT_EQ (linesWith (*sfz.parser, "round-robin"), 1) << sfz.problems();
}

} // namespace SfzFilesTestFile
