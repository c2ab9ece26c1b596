// SFZ instruments whose opcodes or sample files the sampler used to lose: high-resolution
// controller defaults, the sample's own root key (in WAV and FLAC files), folders spelt in
// another letter case, 64-bit float samples, samples held in the SFZ file itself, and what
// the sampler cannot hold, reported once while the rest imports.

#include "support/plugin/ImportFixture.h"
#include "support/plugin/ProcessorFixture.h"

#include <FLAC/metadata.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace SfzFilesTestFile
{

using namespace importing;

namespace
{
    // The helpers and tests share this rate. At 44100 frames a second a 441 Hz sine repeats every
    // 100 frames, so 0.2 s of it is 8820 frames, or 88.2 periods.
    constexpr double rate = 44100.0;

    /** A WAV file of floats (8 bytes each unless asked), written value by value whatever the
        values are; a chunk given (with its header) follows the data. */
    juce::MemoryBlock floatWav (const juce::AudioBuffer<float>& audio, const juce::MemoryBlock& chunkAfter = {},
                                int bytesPerValue = 8)
    {
        // The sizes are worked out in 32 unsigned bits, the width of the size fields in a RIFF
        // header, which is ample for the fraction of a second that the tests write.
        const auto channels = (juce::uint32) audio.getNumChannels();
        const auto frames = (juce::uint32) audio.getNumSamples();
        const auto bytes = (juce::uint32) bytesPerValue;
        const auto dataBytes = frames * channels * bytes;
        juce::MemoryOutputStream out;
        out.write ("RIFF", 4);
        // The RIFF size counts what follows this field: 4 bytes for "WAVE", 8 + 16 for the format
        // chunk, 8 for the data chunk's header, then the data and the extra chunk. For 1000 mono
        // frames of 8 bytes and no extra chunk that is 36 + 8000 = 8036.
        out.writeInt ((int) (4 + 8 + 16 + 8 + dataBytes + chunkAfter.getSize()));
        out.write ("WAVEfmt ", 8);
        out.writeInt (16);
        out.writeShort (3);                                     // IEEE float
        out.writeShort ((short) channels);
        out.writeInt ((int) rate);
        // Bytes per second, then bytes per frame, then bits per value, which have to agree with
        // each other: stereo at 8 bytes gives 705600, 16 and 64.
        out.writeInt ((int) (rate * channels * bytes));
        out.writeShort ((short) (channels * bytes));
        out.writeShort ((short) (8 * bytes));
        out.write ("data", 4);
        out.writeInt ((int) dataBytes);

        // WAV data is interleaved, so the channel loop runs inside the frame loop. Widening a
        // float to a double is exact, so the 8-byte form holds the same numbers as the audio
        // given.
        for (juce::uint32 i = 0; i < frames; ++i)
            for (juce::uint32 c = 0; c < channels; ++c)
                if (bytes == 8)
                    out.writeDouble ((double) audio.getSample ((int) c, (int) i));
                else
                    out.writeFloat (audio.getSample ((int) c, (int) i));

        // An empty block adds nothing here and counted as 0 in the RIFF size above. The data needs
        // no padding byte before the next chunk, because values of 4 or 8 bytes always make an
        // even length.
        out << chunkAfter;
        return out.getMemoryBlock();
    }

    // Fixes the width at 8 bytes, so that a call says by its name which kind of float the file
    // holds.
    juce::MemoryBlock float64Wav (const juce::AudioBuffer<float>& audio, const juce::MemoryBlock& chunkAfter = {})
    {
        return floatWav (audio, chunkAfter, 8);
    }

    /** The bytes of a "smpl" chunk (with its header) naming a root key and one loop. */
    juce::MemoryBlock samplerChunk (int rootKey, int loopStart, int loopEnd)
    {
        juce::MemoryOutputStream out;
        out.write ("smpl", 4);
        // The chunk's length without its 8-byte header: nine fixed fields of 4 bytes (36) and one
        // loop record of six fields (24). It must match the fifteen values below, or a reader
        // would look for the next chunk in the wrong place.
        out.writeInt (36 + 24);
        // The first row is the fixed part: the third value is the length of a frame in nanoseconds
        // (22675 at this rate), the fourth the root key, the eighth the number of loops. The
        // second row is the loop, whose end is the last frame played, so a marker that points past
        // the loop is one higher.
        const int values[] = { 0, 0, (int) (1.0e9 / rate), rootKey, 0, 0, 0, 1, 0,
                               0, 0, loopStart, loopEnd, 0, 0 };

        for (auto v : values)
            out.writeInt (v);

        return out.getMemoryBlock();
    }

    /** A 16-bit FLAC file of the audio (a sine unless given) that keeps a WAV file's "smpl"
        chunk as flac --keep-foreign-metadata does: in a "riff" application block. */
    juce::File flacWithRootKey (const juce::File& file, int rootKey, const juce::AudioBuffer<float>* audio = nullptr,
                                int loopStart = 100, int loopEnd = 5000)
    {
        {
            // An output stream on an existing file appends to it, so an older file has to go
            // first.
            file.deleteFile();
            // The fallback sine has 13230 frames, so the default loop from 100 to 5000 lies within
            // it.
            const auto sine = tone::sine (441.0, rate, (int) (0.3 * rate), 1);
            const auto& content = audio != nullptr ? *audio : sine;
            juce::FlacAudioFormat flac;
            auto stream = file.createOutputStream();
            // The writer takes over the released stream. The braces around this part destroy the
            // writer, which finishes and closes the file before libFLAC opens it by its path
            // below.
            std::unique_ptr<juce::AudioFormatWriter> writer (flac.createWriterFor (stream.release(), rate, 1, 16, {}, 0));
            EXPECT_NE (writer, nullptr);
            writer->writeFromAudioSampleBuffer (content, 0, content.getNumSamples());
        }

        // libFLAC edits metadata as a chain: read the blocks of the file, change them in memory,
        // write them back. The audio frames themselves are not encoded again.
        auto* chain = FLAC__metadata_chain_new();
        EXPECT_TRUE (FLAC__metadata_chain_read (chain, file.getFullPathName().toRawUTF8()));
        auto* block = FLAC__metadata_object_new (FLAC__METADATA_TYPE_APPLICATION);
        // The id of an application block is four plain bytes with no terminating zero, so just the
        // letters are copied.
        std::memcpy (block->data.application.id, "riff", 4);
        const auto chunk = samplerChunk (rootKey, loopStart, loopEnd);
        // The last argument has libFLAC copy the bytes. Without the copy, deleting the chain would
        // free memory that belongs to the local chunk.
        EXPECT_TRUE (FLAC__metadata_object_application_set_data (block, (FLAC__byte*) chunk.getData(), (unsigned) chunk.getSize(), true));

        auto* iterator = FLAC__metadata_iterator_new();
        FLAC__metadata_iterator_init (iterator, chain);
        // A new iterator stands at the first block, the stream info, which the format requires to
        // stay first, so the new block goes after it. Once inserted, the block belongs to the
        // chain and is freed with it.
        EXPECT_TRUE (FLAC__metadata_iterator_insert_block_after (iterator, block));
        FLAC__metadata_iterator_delete (iterator);
        // The first flag lets libFLAC use up padding in the file instead of rewriting it where
        // that fits; the second does not ask for the file's old times and owner to be kept.
        EXPECT_TRUE (FLAC__metadata_chain_write (chain, true, false));
        FLAC__metadata_chain_delete (chain);
        return file;
    }

    // Counts lines, not occurrences: a line that holds the text twice counts once. The match minds
    // letter case. Tests compare the result with 1 to show that a problem is not repeated for each
    // region.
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
    // In each case the controller's default lies inside the range of both regions. In the last,
    // set_cc64=100 is 100/127, about 0.79 on the scale of 0 to 1, which is within 0.5 to 1 and
    // also at or above 64 on the older scale, so the two scales have to be compared with each
    // other.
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
        // A default that is lost or read on the wrong scale would put a region out of its range,
        // and the count would fall below two.
        EXPECT_EQ (presetOf (sound).getNumRegions(), 2) << text << "\n" << sfz.problems();
    }
}

TEST (SfzFiles, PitchKeycenterSampleTakesTheSamplesOwnRootKey)
{
    juce::StringPairArray metadata;
    // The framework's name for the root key in a file's metadata; 62 differs from the default of
    // 60, so the two cannot be confused in the results.
    metadata.set ("MidiUnityNote", "62");

    struct Case { const char* sfz; bool withMetadata; int root; };

    // The first case has the region's "sample" replace the number 70 of its group. The second
    // gives the opcode before the sample is known. The third spells the word in capitals and has a
    // file without a root key, which leaves the default of 60.
    for (const auto& c : { Case { "<group> pitch_keycenter=70 <region> sample=x.wav pitch_keycenter=sample", true, 62 },
                           Case { "<region> pitch_keycenter=sample sample=x.wav", true, 62 },
                           Case { "<region> sample=x.wav pitch_keycenter=SAMPLE", false, 60 } })
    {
        SfzFolder sfz;
        sfz.sample ("x.wav", 441.0, 0.2, c.withMetadata ? metadata : juce::StringPairArray());
        const auto sound = sfz.load (c.sfz);
        ASSERT_EQ (presetOf (sound).getNumRegions(), 1) << c.sfz << "\n" << sfz.problems();
        EXPECT_EQ (param (*presetOf (sound).getRegion (0), Region::rootKey), c.root) << c.sfz;
        // The word is a valid value, so it must not be listed as an unreadable key number.
        EXPECT_FALSE (sfz.problems().contains ("pitch_keycenter")) << sfz.problems();
    }
}

// Samples the framework's own readers cannot read keep the root key and loop of their sampler
// chunk as a WAV file does: FLAC (the chunk kept as flac --keep-foreign-metadata keeps it) and
// WAV files of 64-bit floats (read through libsndfile).
TEST (SfzFiles, FlacAnd64BitFloatSamplesKeepTheirRootKeyAndLoopAsAWavFileWould)
{
    // Each case writes its own file through a function, so one set of checks serves both formats.
    struct Case { const char* name; std::function<void (const juce::File&)> write; };

    // Both files hold a 441 Hz sine with root key 64 and a loop from 100 to 5000.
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
        // The chunk names the last frame of the loop, 5000, while the marker stands just past it.
        EXPECT_EQ (marker (r, Region::loopEnd), 5001u);
        // Played at its root key the sample keeps its pitch. Had the root fallen back to 60, key
        // 64 would sound four semitones higher, at about 556 Hz.
        EXPECT_NEAR (playedHz (presetOf (sound), 64), 441.0, 2.0);
    }
}

TEST (SfzFiles, FoldersSpeltInAnotherLetterCaseAreFound)
{
    SfzFolder sfz;
    sfz.sample ("Samples/Grand Piano/C4.wav");
    // The first region spells the whole path in another case; the second gets its folder from
    // default_path and its name from the opcode, so both the joined and the plain path are looked
    // up.
    const auto sound = sfz.load ("<region> sample=samples/GRAND PIANO/c4.WAV key=60\n"
                                 "<control> default_path=SAMPLES/grand piano/\n<region> sample=c4.wav key=62");
    ASSERT_EQ (presetOf (sound).getNumRegions(), 2) << sfz.problems();
    EXPECT_EQ (sound->getNumSamples(), 1) << "one file, read once";
    // The two regions spell the path differently, so each spelling gets a line of its own although
    // they lead to the same file.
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

    // Steps of 97 frames share no factor with the sine's period of 100 frames, so the 91 frames
    // compared in a channel fall on 91 different points of the wave.
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < audio.getNumSamples(); i += 97)
            ASSERT_NEAR (data.getSample (c, i), audio.getSample (c, i), 1.0e-6f) << c << ", " << i;

    // The file names no root key, so key 60 plays it at its own pitch.
    EXPECT_NEAR (playedHz (presetOf (sound), 60), 441.0, 2.0);
}

TEST (SfzFiles, SamplesHeldInTheSfzFileInBase64Play)
{
    juce::MemoryBlock wav;
    {
        // The file lies in a folder of its own and is read into memory here. The SFZ folders below
        // never hold it, so the sound can come only from the text.
        kvtest::TempFolder temp;
        ASSERT_TRUE (writeSine (temp.get().getChildFile ("s.wav"), 441.0, rate, 0.3).loadFileAsData (wav));
    }

    const auto base64 = juce::Base64::toBase64 (wav.getData(), wav.getSize());
    // Makes sure the text holds a character that also means something in SFZ: "/" occurs in paths
    // and comments, "=" in opcodes. Without one the test would prove less.
    ASSERT_TRUE (base64.containsChar ('/') || base64.containsChar ('+') || base64.endsWithChar ('='));

    // On the line of its name, or over the lines that follow "data=" (64 characters each).
    juce::String lines;

    for (int i = 0; i < base64.length(); i += 64)
        lines << base64.substring (i, i + 64) << "\n";

    // The second form starts with a line break, which leaves "data=" with nothing after it on its
    // own line.
    for (const auto& data : { base64, "\n" + lines })
    {
        SfzFolder sfz;
        // The name contains a space, so its value has to run on up to the next opcode, "data=",
        // and not stop at the first blank.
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

    // The second length is two frames longer (13232 against 13230), tried when the first makes a
    // file whose size divides by three and would need no padding.
    for (const auto seconds : { 0.3, 0.30005 })
    {
        kvtest::TempFolder temp;
        ASSERT_TRUE (writeSine (temp.get().getChildFile ("s.wav"), 441.0, rate, seconds).loadFileAsData (wav));

        if (wav.getSize() % 3 != 0)
            break;
    }

    // The expected frames come from the framework's own WAV reader, independent of the SFZ import.
    juce::AudioBuffer<float> decoded;
    {
        // The stream refers to the bytes in wav without copying them, so wav has to outlive the
        // reader. The last argument deletes the stream if no reader can be made.
        std::unique_ptr<juce::AudioFormatReader> reader (juce::WavAudioFormat().createReaderFor (new juce::MemoryInputStream (wav, false), true));
        ASSERT_NE (reader, nullptr);
        decoded.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
        reader->read (&decoded, 0, decoded.getNumSamples(), 0, true, true);
    }

    const auto base64 = juce::Base64::toBase64 (wav.getData(), wav.getSize()).trimCharactersAtEnd ("=");
    // Padding fills base 64 up to a multiple of four characters. A remainder here proves that the
    // trimming took something away, whichever length the loop settled on.
    ASSERT_NE (base64.length() % 4, 0);

    juce::String lines;

    for (int i = 0; i < base64.length(); i += 64)
        lines << base64.substring (i, i + 64) << "\n";

    for (const auto& data : { base64, "\n" + lines })
    {
        SfzFolder sfz;
        // The region names kick.wav before any <sample> holds it and no such file is in the
        // folder, so the name can be settled only once the later header has been read.
        const auto sound = sfz.load ("<region> sample=kick.wav key=36\n<sample> name=kick.wav base64data=" + data);
        ASSERT_EQ (presetOf (sound).getNumRegions(), 1) << sfz.problems();
        ASSERT_EQ (sound->getNumSamples(), 1);

        const auto& audio = sound->getSampleAt (0)->getData();
        ASSERT_EQ (audio.getNumChannels(), decoded.getNumChannels());
        ASSERT_EQ (audio.getNumSamples(), decoded.getNumSamples());

        // Compares the bits rather than values within a tolerance: a wrong last group of
        // characters, the part that padding concerns, would show in the final frames.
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
    // Of the eight regions only key 64 remains: three play generated sounds, two sound on release,
    // and two are later turns of a round-robin.
    ASSERT_EQ (presetOf (sound).getNumRegions(), 1) << sfz.problems();
    EXPECT_EQ (linesWith (*sfz.parser, "*sine"), 1) << sfz.problems();
    // The *sine and *saw regions share this one line, since the limit they meet is the same.
    EXPECT_EQ (linesWith (*sfz.parser, "generated"), 1) << sfz.problems();
    EXPECT_EQ (linesWith (*sfz.parser, "trigger=release"), 1) << sfz.problems();
    EXPECT_EQ (linesWith (*sfz.parser, "round-robin"), 1) << sfz.problems();
}

namespace
{
    /** A recorded drum hit, 16-bit mono at 44.1 kHz, whose tail fades into the smallest values:
        their base 64 ("////") starts lines wherever it is wrapped. */
    juce::MemoryBlock kickWav()
    {
        juce::MemoryBlock bytes;
        // EXPECT rather than ASSERT, which would need a function that returns nothing. If the
        // fixture cannot be read, the test is marked as failed and the block stays empty.
        EXPECT_TRUE (juce::File (KV_TEST_FIXTURES).getChildFile ("audio/kick-16bit-mono.wav").loadFileAsData (bytes));
        return bytes;
    }

    // Decodes with the framework's reader, which gives the audio from which the 64-bit and FLAC
    // forms of the same kick are made. The stream only borrows the bytes, and the reader is gone
    // before the function returns.
    juce::AudioBuffer<float> decodeWav (const juce::MemoryBlock& wav)
    {
        std::unique_ptr<juce::AudioFormatReader> reader (juce::WavAudioFormat().createReaderFor (new juce::MemoryInputStream (wav, false), true));
        EXPECT_NE (reader, nullptr);
        juce::AudioBuffer<float> audio ((int) reader->numChannels, (int) reader->lengthInSamples);
        reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
        return audio;
    }

    /** The text in lines of the width, each after the indent. */
    juce::String wrapped (const juce::String& text, int width, const juce::String& indent = {})
    {
        juce::MemoryOutputStream lines;

        // The last line may be shorter: ten characters at width 4 give lines of 4, 4 and 2, each
        // with the indent before it and a line break after it.
        for (int i = 0; i < text.length(); i += width)
            lines << indent << text.substring (i, i + width) << "\n";

        return lines.toString();
    }

    // Equal means the same shape and the same bits. The shape is compared first because memcmp
    // reads a's length from both buffers. By bits 0.0 and -0.0 differ, which a comparison of
    // values would let pass.
    bool sameFrames (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
            return false;

        for (int c = 0; c < a.getNumChannels(); ++c)
            if (std::memcmp (a.getReadPointer (c), b.getReadPointer (c), sizeof (float) * (size_t) a.getNumSamples()) != 0)
                return false;

        return true;
    }

    // False at the first infinity or NaN in any channel; a buffer without frames counts as finite.
    bool allFinite (const juce::AudioBuffer<float>& audio)
    {
        for (int c = 0; c < audio.getNumChannels(); ++c)
            for (int i = 0; i < audio.getNumSamples(); ++i)
                if (! std::isfinite (audio.getSample (c, i)))
                    return false;

        return true;
    }
}

// Samples held in the SFZ file in base 64, laid out as writers and the base64 tool lay them
// out, import exactly as the same file beside the SFZ file does: its frames, root key and loop.
TEST (SfzFiles, EmbeddedSamplesImportAsTheSameFileOnDiskInEveryLayout)
{
    const auto kick = kickWav();
    const auto kickAudio = decodeWav (kick);
    // The loop from 1000 to 9000 that the other two samples carry has to lie within the kick.
    ASSERT_EQ (kickAudio.getNumSamples(), 13000);

    // A root of -1 marks a sample written without a sampler chunk, for which the root key and loop
    // of the reference are not checked against fixed numbers.
    struct Sample { const char* name; std::function<void (const juce::File&)> write; int root; };
    const Sample samples[] = {
        { "kick.wav", [&] (const juce::File& f) { writeBytes (f, kick); }, -1 },
        { "kick wide.wav", [&] (const juce::File& f) { writeBytes (f, float64Wav (kickAudio, samplerChunk (40, 1000, 9000))); }, 40 },
        { "kick.flac", [&] (const juce::File& f) { flacWithRootKey (f, 40, &kickAudio, 1000, 9000); }, 40 },
    };

    using Layout = std::function<juce::String (const juce::String& name, const juce::String& base64)>;
    // The keys without "key=", which would give the region its root too.
    const juce::String region = "<region> sample=$N lokey=36 hikey=40\n";
    // Both functions capture by value: the returned layout is called later, when the width passed
    // in here no longer exists.
    const auto sampleFirst = [region] (int width)
    {
        return Layout ([=] (const juce::String&, const juce::String& data)
                       { return "<sample> name=$N base64data=" + wrapped (data, width) + region; });
    };

    // Each layout returns SFZ text with $N where the name belongs. Widths 64 and 76 break between
    // groups of four characters; 61, 77 and 101 break inside a group, so lines cannot be decoded
    // one by one. The last layout puts a definition and a real comment right after data whose own
    // lines may also start with "//".
    const std::pair<const char*, Layout> layouts[] = {
        { "one line", [&] (auto&, auto& data) { return "<sample> name=$N base64data=" + data + "\n" + region; } },
        { "wrapped at 61", sampleFirst (61) },
        { "wrapped at 64", sampleFirst (64) },
        { "wrapped at 76", sampleFirst (76) },
        { "wrapped at 77", sampleFirst (77) },
        { "wrapped at 101", sampleFirst (101) },
        { "alone on its line, the data below", [&] (auto&, auto& data)
          { return "<sample>\nname=$N\nbase64data=\n" + wrapped (data, 76) + region; } },
        { "unpadded", [&] (auto&, auto& data)
          { return "<sample> name=$N base64data=" + wrapped (data.trimCharactersAtEnd ("="), 76) + region; } },
        { "after its region", [&] (auto&, auto& data)
          { return region + "<sample> name=$N base64data=\n" + wrapped (data, 76); } },
        { "indented", [&] (auto&, auto& data)
          { return "<sample> name=$N\n  base64data=\n" + wrapped (data, 64, "\t  ") + region; } },
        { "the next header on its last line", [&] (auto&, auto& data)
          { return "<sample> name=$N base64data=" + data + region; } },
        { "ended by a definition", [&] (auto&, auto& data)
          { return "<sample> name=$N base64data=\n" + wrapped (data, 76) + "#define $KEY 36\n// the kit\n"
                   "<region> sample=$N lokey=$KEY hikey=40\n"; } },
    };

    for (const auto& sample : samples)
    {
        SCOPED_TRACE (sample.name);

        // The same file beside the SFZ file.
        SfzFolder onDisk;
        const auto file = onDisk.folder.get().getChildFile (sample.name);
        sample.write (file);
        const auto reference = onDisk.load (juce::String ("<region> sample=") + sample.name + " lokey=36 hikey=40");
        ASSERT_EQ (presetOf (reference).getNumRegions(), 1) << onDisk.problems();
        const auto& expected = *presetOf (reference).getRegion (0);

        // Holds the reference to known numbers first. Otherwise the embedded import could agree
        // with a file import that had lost the same values.
        if (sample.root >= 0)
        {
            EXPECT_EQ (param (expected, Region::rootKey), sample.root);
            EXPECT_EQ (expected.getLoopMode(), Region::Continuous);
            EXPECT_EQ (marker (expected, Region::loopStart), 1000u);
            EXPECT_EQ (marker (expected, Region::loopEnd), 9001u);
        }

        juce::MemoryBlock bytes;
        // The text is made from the very bytes of the file on disk, so a difference in the results
        // can come only from the way they were embedded.
        ASSERT_TRUE (file.loadFileAsData (bytes));
        const auto base64 = juce::Base64::toBase64 (bytes.getData(), bytes.getSize());

        // These two checks guard the fixture: a kick without padding, or without a line that
        // starts with "//", would leave the layouts passing without testing those cases.
        if (juce::String (sample.name) == "kick.wav")
        {
            ASSERT_TRUE (base64.endsWith ("=")) << "the padded and unpadded layouts differ";
            ASSERT_TRUE (wrapped (base64, 76).contains ("\n//")) << "a line of data starts like a comment";
        }

        for (const auto& [what, layout] : layouts)
        {
            SCOPED_TRACE (what);
            SfzFolder sfz;
            // Base 64 has no "$", so the replacement touches only the names, and $KEY is left for
            // the SFZ parser to expand.
            const auto sound = sfz.load (layout (sample.name, base64).replace ("$N", sample.name));
            ASSERT_EQ (presetOf (sound).getNumRegions(), 1) << sfz.problems();
            ASSERT_EQ (sound->getNumSamples(), 1);
            EXPECT_TRUE (sfz.problems().isEmpty()) << sfz.problems();

            const auto& r = *presetOf (sound).getRegion (0);
            EXPECT_TRUE (sameFrames (sound->getSampleAt (0)->getData(), reference->getSampleAt (0)->getData()));
            EXPECT_EQ (param (r, Region::rootKey), param (expected, Region::rootKey));
            EXPECT_EQ (r.getLoopMode(), expected.getLoopMode());
            EXPECT_EQ (marker (r, Region::loopStart), marker (expected, Region::loopStart));
            EXPECT_EQ (marker (r, Region::loopEnd), marker (expected, Region::loopEnd));
            // In the last layout this also shows that $KEY was expanded to 36 and that the
            // definition was not swallowed as data.
            EXPECT_EQ (param (r, Region::keyLow), 36);
        }
    }
}

// A damaged file of floats holds values that are no numbers: they play as silence, the import
// says so once, and nothing that is no number leaves the processor.
TEST (SfzFiles, ValuesThatAreNoNumbersPlayAsSilence)
{
    auto audio = tone::sine (441.0, rate, (int) (0.5 * rate), 1, 0.5f);
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    // Three single values here and the run of eleven below make the 14 that the import has to
    // count. The two values of 1.0e30 are huge but finite, so they do not count.
    audio.setSample (0, 100, inf);
    audio.setSample (0, 200, -inf);
    audio.setSample (0, 300, nan);
    audio.setSample (0, 400, 1.0e30f);
    audio.setSample (0, 401, -1.0e30f);

    for (int i = 5000; i < 5011; ++i)
        audio.setSample (0, i, nan);

    const auto wav = floatWav (audio, {}, 4);

    SfzFolder sfz;
    writeBytes (sfz.folder.get().getChildFile ("broken.wav"), wav);
    const auto sound = sfz.load ("<region> sample=broken.wav key=60\n<region> sample=broken.wav key=62\n"
                                 "<region> sample=held.wav key=64\n<sample> name=held.wav base64data="
                                 + juce::Base64::toBase64 (wav.getData(), wav.getSize()));
    ASSERT_EQ (presetOf (sound).getNumRegions(), 3) << sfz.problems();
    // Two lines, one for each sample: broken.wav is named once although two regions play it, and
    // held.wav has the same 14 values in its text.
    EXPECT_EQ (linesWith (*sfz.parser, "14 values that are no numbers (infinite or NaN) play as silence"), 2) << sfz.problems();

    for (int i = 0; i < sound->getNumSamples(); ++i)
    {
        const auto& data = sound->getSampleAt (i)->getData();
        EXPECT_TRUE (allFinite (data));
        EXPECT_EQ (data.getSample (0, 100), 0.0f);
        EXPECT_EQ (data.getSample (0, 400), 1.0e30f) << "a number, however large, is kept";
        // An ordinary frame near the damaged ones has to come through exactly as it was written.
        EXPECT_EQ (data.getSample (0, 1000), audio.getSample (0, 1000));
    }

    // Through the processor, as a host plays it: a held note, then a melody over the regions.
    proc::LoadedProcessor loaded;
    const auto sfzFile = sfz.folder.get().getChildFile ("test.sfz");
    const auto dropped = sfz.folder.get().getChildFile ("broken.wav");

    // The same damaged file enters one processor in two ways, through the SFZ file and then
    // directly as audio, and both have to pass the same checks.
    for (const auto& import : { std::function<bool()> ([&] { return loaded.processor.importSfz (sfzFile); }),
                                std::function<bool()> ([&] { return loaded.processor.importAudio (dropped); }) })
    {
        ASSERT_TRUE (import());
        proc::settle (loaded.processor);

        juce::MidiBuffer events;
        sampler::noteOn (events, 0, 60);
        sampler::noteOff (events, (int) (0.3 * rate), 60);

        // Plays 60, 62, 64 and the same again, one note every 0.1 s from 0.35 s on, each held for
        // 0.08 s. The last ends at 0.93 s, which leaves time in the 1.2 s rendered for its
        // release.
        for (int k = 0; k < 6; ++k)
        {
            sampler::noteOn (events, (int) ((0.35 + 0.1 * k) * rate), 60 + 2 * (k % 3));
            sampler::noteOff (events, (int) ((0.43 + 0.1 * k) * rate), 60 + 2 * (k % 3));
        }

        const auto out = proc::render (loaded.processor, (int) (1.2 * rate), events);
        EXPECT_TRUE (allFinite (out));
        // Silence would pass the check above, so the held note has to be heard as well. The range
        // starts at 0.05 s and is 0.2 s long, so it ends before the note does at 0.3 s.
        EXPECT_GT (out.getMagnitude (0, (int) (0.05 * rate), (int) (0.2 * rate)), 0.01f) << "the numbers still play";
    }
}

} // namespace SfzFilesTestFile
