// Audio files whose headers claim more than the file holds are refused before anything is
// allocated for them; sound files are read whole.

#include "support/plugin/ImportFixture.h"

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace SampleFileReaderTestFile
{

using namespace importing;

namespace
{
    struct Chunk
    {
        const char* id;
        juce::uint32 declaredSize;
        juce::MemoryBlock payload;
    };

    juce::MemoryBlock pcmFormat (int channels, int rate, int bits)
    {
        juce::MemoryOutputStream out;
        out.writeShort (1);
        out.writeShort ((short) channels);
        out.writeInt (rate);
        out.writeInt ((int) ((juce::int64) rate * channels * bits / 8));   // huge rates overflow an int
        out.writeShort ((short) (channels * bits / 8));
        out.writeShort ((short) bits);
        return out.getMemoryBlock();
    }

    juce::MemoryBlock zeros (size_t size)
    {
        juce::MemoryBlock block (size, true);
        return block;
    }

    /** A RIFF (or RF64) WAVE file of the chunks as given, sizes and all. */
    juce::MemoryBlock wave (const std::vector<Chunk>& chunks, bool rf64 = false)
    {
        juce::MemoryOutputStream body;

        for (const auto& c : chunks)
        {
            body.write (c.id, 4);
            body.writeInt ((int) c.declaredSize);
            body.write (c.payload.getData(), c.payload.getSize());
        }

        juce::MemoryOutputStream out;
        out.write (rf64 ? "RF64" : "RIFF", 4);
        out.writeInt (rf64 ? -1 : (int) (4 + body.getDataSize()));
        out.write ("WAVE", 4);
        out << body.getMemoryBlock();
        return out.getMemoryBlock();
    }

    juce::MemoryBlock ds64 (juce::int64 dataSize)
    {
        juce::MemoryOutputStream out;
        out.writeInt64 (dataSize + 100);   // riff size
        out.writeInt64 (dataSize);
        out.writeInt64 (dataSize / 4);     // sample count
        out.writeInt (0);
        return out.getMemoryBlock();
    }

    /** An AIFF file of 16-bit audio at 44.1 kHz whose header claims the given frames, and
        whose sound chunk claims the given bytes of audio (0: those it holds). */
    juce::MemoryBlock aiff (int channels, juce::uint32 claimedFrames, size_t audioBytes, juce::uint32 claimedBytes = 0)
    {
        juce::MemoryOutputStream comm;
        comm.writeShortBigEndian ((short) channels);
        comm.writeIntBigEndian ((int) claimedFrames);
        comm.writeShortBigEndian (16);
        const juce::uint8 rate44100[10] = { 0x40, 0x0e, 0xac, 0x44, 0, 0, 0, 0, 0, 0 };
        comm.write (rate44100, 10);

        juce::MemoryOutputStream body;
        body.write ("AIFF", 4);
        body.write ("COMM", 4);
        body.writeIntBigEndian ((int) comm.getDataSize());
        body << comm.getMemoryBlock();
        body.write ("SSND", 4);
        body.writeIntBigEndian ((int) (claimedBytes != 0 ? claimedBytes : audioBytes + 8));
        body.writeIntBigEndian (0);
        body.writeIntBigEndian (0);
        body << zeros (audioBytes);

        juce::MemoryOutputStream out;
        out.write ("FORM", 4);
        out.writeIntBigEndian ((int) body.getDataSize());
        out << body.getMemoryBlock();
        return out.getMemoryBlock();
    }

    /** An AIFF file of the given bits per sample whose header claims frames but that holds
        no sound chunk at all. */
    juce::MemoryBlock aiffWithoutSound (int bits)
    {
        juce::MemoryOutputStream comm;
        comm.writeShortBigEndian (1);
        comm.writeIntBigEndian (100);
        comm.writeShortBigEndian ((short) bits);
        const juce::uint8 rate44100[10] = { 0x40, 0x0e, 0xac, 0x44, 0, 0, 0, 0, 0, 0 };
        comm.write (rate44100, 10);

        juce::MemoryOutputStream out;
        out.write ("FORM", 4);
        out.writeIntBigEndian ((int) (4 + 8 + comm.getDataSize() + 8 + 200));
        out.write ("AIFF", 4);
        out.write ("COMM", 4);
        out.writeIntBigEndian ((int) comm.getDataSize());
        out << comm.getMemoryBlock();
        out.write ("XTRA", 4);
        out.writeIntBigEndian (200);
        out << zeros (200);
        return out.getMemoryBlock();
    }
}

TEST (SampleFileReader, RefusesDamagedAndHugeHeadersBeforeReadingAudio)
{
    DefaultGraph graph;
    kvtest::TempFolder folder;

    struct Case { const char* name; juce::MemoryBlock bytes; const char* reason; };

    const Case cases[] = {
        // A data chunk of nearly 4 GB in a file of 1 kB.
        { "huge-data.wav", wave ({ { "fmt ", 16, pcmFormat (2, 44100, 16) }, { "data", 0xffffff00u, zeros (1000) } }),
          "\"data\" chunk claims" },
        // Metadata chunks are read into memory of the size they claim.
        { "huge-smpl.wav", wave ({ { "fmt ", 16, pcmFormat (2, 44100, 16) }, { "smpl", 0x7ffffff0u, zeros (36) },
                                   { "data", 1000, zeros (1000) } }),
          "\"smpl\" chunk claims" },
        { "channels.wav", wave ({ { "fmt ", 16, pcmFormat (30000, 44100, 16) }, { "data", 120000, zeros (120000) } }),
          "channels" },
        { "rate.wav", wave ({ { "fmt ", 16, pcmFormat (2, 2000000000, 16) }, { "data", 1000, zeros (1000) } }),
          "sample rate" },
        // RF64 keeps the real data size in its "ds64" chunk: a terabyte here.
        { "huge.rf64.wav", wave ({ { "ds64", 28, ds64 ((juce::int64) 1 << 40) }, { "fmt ", 16, pcmFormat (2, 44100, 16) },
                                   { "data", 0xffffffffu, zeros (1000) } }, true),
          "claims" },
        { "long.rf64.wav", wave ({ { "ds64", 28, ds64 (40000000) }, { "fmt ", 16, pcmFormat (2, 44100, 16) },
                                   { "data", 0xffffffffu, zeros (1000) } }, true),
          "more than the file holds" },
        { "cut.aiff", aiff (2, 10000000, 1000, 40000008), "\"SSND\" chunk claims" },
        // The framework's readers divide by the frame size the bits per sample give, and
        // copy only the depths they know.
        { "zero-bits.aiff", aiffWithoutSound (0), "bits per sample" },
        { "twelve-bits.wav", wave ({ { "fmt ", 16, pcmFormat (2, 44100, 12) }, { "data", 1200, zeros (1200) } }),
          "12 bits per sample" },
        // Frames claimed and no sound chunk: the reader would read from where no chunk put it.
        { "no-sound.aiff", aiffWithoutSound (16), "no sound data" },
        { "truncated.wav", juce::MemoryBlock ("RIFF", 4), "not an audio file" },
        { "noise.wav", juce::MemoryBlock ("\x01\x02\x03\x04\x05\x06\x07\x08\x09\x10\x11\x12\x13\x14\x15\x16", 16), "not an audio file" },
        { "noise.mp3", zeros (4096), "not an audio file" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = writeBytes (folder / c.name, c.bytes);

        SampleFileReader files;
        juce::String error;
        EXPECT_EQ (files.createReaderFor (file, error), nullptr);
        EXPECT_TRUE (error.contains (c.reason)) << error;

        Receiver receiver;
        AudioImporter importer (receiver.callback());
        EXPECT_FALSE (importer.importAudio (file));
        EXPECT_EQ (receiver.calls, 0);
        ASSERT_EQ (importer.getProblems().size(), 1);
        EXPECT_TRUE (importer.getProblems()[0].contains (c.name));
    }
}

TEST (SampleFileReader, ReadsOnlyTheAudioThatIsThere)
{
    // The frame count of an AIFF header is held to the audio the file really has.
    kvtest::TempFolder folder;
    const auto file = writeBytes (folder / "claims.aiff", aiff (2, 0x7fffffff, 1000));

    SampleFileReader files;
    juce::String error;
    auto reader = files.createReaderFor (file, error);
    ASSERT_NE (reader, nullptr) << error;
    auto sample = SampleFileReader::readSample (*reader, "claims", error);
    ASSERT_NE (sample, nullptr) << error;
    EXPECT_EQ (sample->getNumFrames(), 252);
}

TEST (SampleFileReader, ReadsEveryFrameOfEveryChannel)
{
    kvtest::TempFolder folder;
    auto audio = tone::sine (441.0, 48000.0, 4801, 2);
    audio.applyGain (1, 0, audio.getNumSamples(), -0.5f);
    const auto file = folder / "stereo.aiff";

    {
        juce::AiffAudioFormat aiffFormat;
        std::unique_ptr<juce::AudioFormatWriter> writer (aiffFormat.createWriterFor (file.createOutputStream().release(), 48000.0, 2, 24, {}, 0));
        ASSERT_NE (writer, nullptr);
        ASSERT_TRUE (writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()));
    }

    SampleFileReader files;
    juce::String error;
    auto reader = files.createReaderFor (file, error);
    ASSERT_NE (reader, nullptr) << error;
    auto sample = SampleFileReader::readSample (*reader, "stereo", error);
    ASSERT_NE (sample, nullptr) << error;

    EXPECT_EQ (sample->getPath(), "stereo");
    EXPECT_EQ (sample->getSampleRate(), 48000.0);
    EXPECT_EQ (sample->getBitsPerSample(), 24);
    ASSERT_EQ (sample->getData().getNumChannels(), 2);
    ASSERT_EQ (sample->getNumFrames(), 4801);
    EXPECT_NEAR (sample->getData().getSample (0, 100), audio.getSample (0, 100), 1.0e-5);
    EXPECT_NEAR (sample->getData().getSample (1, 100), audio.getSample (1, 100), 1.0e-5);
    EXPECT_NEAR (sample->getReversedData().getSample (1, 4800), audio.getSample (1, 0), 1.0e-5);
}

namespace
{
    /** Writes the audio as a 16-bit file of the format and cuts the file to a share of its
        bytes. */
    juce::File writeCut (juce::AudioFormat& format, const juce::File& file, const juce::AudioBuffer<float>& audio,
                         double keptShare)
    {
        {
            std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (file.createOutputStream().release(),
                                                                                     44100.0, (unsigned int) audio.getNumChannels(),
                                                                                     16, {}, 0));
            EXPECT_NE (writer, nullptr);

            if (writer != nullptr)
                EXPECT_TRUE (writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()));
        }

        juce::MemoryBlock bytes;
        EXPECT_TRUE (file.loadFileAsData (bytes));
        bytes.setSize ((size_t) ((double) bytes.getSize() * keptShare));
        EXPECT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
        return file;
    }

    /** A reader whose decoder fails on every read and writes nothing, as the framework's FLAC
        reader does once its decoder is in error. */
    struct FailingReader : juce::AudioFormatReader
    {
        FailingReader() : juce::AudioFormatReader (nullptr, "failing")
        {
            sampleRate = 44100.0;
            bitsPerSample = 16;
            lengthInSamples = 1000;
            numChannels = 2;
        }

        bool readSamples (int* const*, int, int, juce::int64, int) override { return false; }
    };
}

TEST (SampleFileReader, AFileCutShortGivesItsAudioAndSilenceOrAClearError)
{
    kvtest::TempFolder folder;
    const auto audio = tone::sine (441.0, 44100.0, 44100, 2);
    juce::FlacAudioFormat flac;
    juce::WavAudioFormat wav;

    struct Case { const char* name; juce::AudioFormat& format; const char* refusal; };

    const Case cases[] = {
        // FLAC keeps its length in the stream header; the frames after the cut read as zeros.
        { "cut.flac", flac, nullptr },
        // A WAV data chunk that claims more than the file holds is refused before any read.
        { "cut.wav", wav, "\"data\" chunk claims" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = writeCut (c.format, folder / c.name, audio, 0.5);

        SampleFileReader files;
        juce::String error;
        auto reader = files.createReaderFor (file, error);

        if (c.refusal != nullptr)
        {
            EXPECT_EQ (reader, nullptr);
            EXPECT_TRUE (error.contains (c.refusal)) << error;
            continue;
        }

        ASSERT_NE (reader, nullptr) << error;
        auto sample = SampleFileReader::readSample (*reader, c.name, error);
        ASSERT_NE (sample, nullptr) << error;
        ASSERT_EQ (sample->getNumFrames(), audio.getNumSamples());
        ASSERT_EQ (sample->getData().getNumChannels(), 2);

        // Every frame is the file's audio up to where the file ends and exact silence after.
        int decoded = 0;

        for (int ch = 0; ch < 2; ++ch)
        {
            int lastMatching = -1;

            for (int i = 0; i < audio.getNumSamples(); ++i)
            {
                const float value = sample->getData().getSample (ch, i);

                if (value != 0.0f)
                {
                    ASSERT_NEAR (value, audio.getSample (ch, i), 1.0e-4f) << "channel " << ch << " frame " << i;
                    lastMatching = i;
                }
            }

            decoded = std::max (decoded, lastMatching + 1);
        }

        EXPECT_GT (decoded, audio.getNumSamples() / 4);
        EXPECT_LT (decoded, audio.getNumSamples() * 3 / 4);
    }
}

TEST (SampleFileReader, AReadThatFailsGivesAnErrorAndNoSample)
{
    FailingReader reader;
    juce::String error;
    EXPECT_EQ (SampleFileReader::readSample (reader, "failing", error), nullptr);
    EXPECT_TRUE (error.contains ("could not be decoded")) << error;
}

} // namespace SampleFileReaderTestFile
