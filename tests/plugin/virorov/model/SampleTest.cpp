/*
 * Checks that a Sample survives being written to XML as base-64 FLAC and read back, and that
 * damaged or oversized wave data gives a null pointer and an error text. The helpers build on one
 * another: gridAudio makes repeatable audio, makeSample wraps it and writtenSample turns it into
 * an element. flacBytesOf and withFlacBytes unpack and repack the stream, so that a test can alter
 * single bytes or header fields in between. Sizes that no memory could hold are tried in a child
 * process with a capped address space.
 */
#include <gtest/gtest.h>

#include "plugin/virorov/model/Sample.h"
#include "plugin/virorov/model/SampleWaveData.h"

#include <sys/resource.h>

#include <cstdlib>
#include <fstream>
#include <string>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace SampleTestFile
{

namespace
{
    /** Audio on the grid of the given bit depth, so a lossless round trip is exact to within
        the framework's conversion (one step at most). */
    juce::AudioBuffer<float> gridAudio (int numChannels, int numFrames, int bits, int seed)
    {
        juce::Random random (seed);
        const float steps = (float) (1 << (bits - 1));
        juce::AudioBuffer<float> audio (numChannels, numFrames);

        for (int c = 0; c < numChannels; ++c)
            for (int i = 0; i < numFrames; ++i)
            {
                const float tone = 0.6f * std::sin ((float) i * 0.05f * (float) (c + 1));
                const float hiss = 0.05f * (random.nextFloat() - 0.5f);
                // Peaks stay near 0.625, so nothing clips. On the 16-bit grid 0.1 becomes round
                // (3276.8) / 32768 = 3277 / 32768.
                audio.setSample (c, i, std::round ((tone + hiss) * steps) / steps);
            }

        return audio;
    }

    std::unique_ptr<KVVirorov::Sample> makeSample (int numChannels, int numFrames, int bits, double rate = 44100.0)
    {
        auto sample = std::make_unique<KVVirorov::Sample>();
        sample->setSampleRate (rate);
        sample->setBitsPerSample (bits);
        sample->setPath ("/home/someone/Kick 01.wav");
        // Depths other than 24 use the 16-bit grid; for 32 bits, 1 << 31 would not fit gridAudio's
        // int. The frame count serves as the seed, so equal arguments give equal audio.
        sample->setData (gridAudio (numChannels, numFrames, bits == 24 ? 24 : 16, numFrames));
        return sample;
    }

    /** The element as it lands in an instrument file and comes back from it. */
    std::unique_ptr<juce::XmlElement> throughText (const juce::XmlElement& element)
    {
        return juce::parseXML (element.toString());
    }

    juce::XmlElement writtenSample (int numChannels, int numFrames, int bits)
    {
        juce::XmlElement element ("sample");
        makeSample (numChannels, numFrames, bits)->writeToXml (&element);
        return element;
    }

    juce::MemoryBlock flacBytesOf (const juce::XmlElement& element)
    {
        juce::MemoryBlock bytes;
        EXPECT_TRUE (KVVirorov::SampleWaveData::decodeBase64 (element.getStringAttribute ("waveData"), bytes).wasOk());
        return bytes;
    }

    // Encoding again also renews the byte count in front of the text, so damage inside the bytes
    // gets past the base-64 checks and reaches the FLAC reader.
    juce::XmlElement withFlacBytes (const juce::XmlElement& element, const juce::MemoryBlock& bytes)
    {
        juce::XmlElement copy (element);
        copy.setAttribute ("waveData", bytes.toBase64Encoding());
        return copy;
    }

    /** Rewrites the total frame count of the stream information block (36 bits). */
    void setDeclaredFrames (juce::MemoryBlock& flac, juce::uint64 frames)
    {
        auto* b = static_cast<juce::uint8*> (flac.getData());
        // The count's top four bits share this byte with part of the sample depth, which the mask
        // keeps. For 10000, or 0x2710, bytes 24 and 25 become 0x27 and 0x10 and the other count
        // bits 0.
        b[21] = (juce::uint8) ((b[21] & 0xf0) | ((frames >> 32) & 0x0f));
        b[22] = (juce::uint8) (frames >> 24);
        b[23] = (juce::uint8) (frames >> 16);
        b[24] = (juce::uint8) (frames >> 8);
        b[25] = (juce::uint8) frames;
    }

    void setDeclaredChannels (juce::MemoryBlock& flac, int channels)
    {
        auto* b = static_cast<juce::uint8*> (flac.getData());
        // Three bits hold the channel count less one, so 8 is stored as 7 << 1; the mask keeps the
        // neighbouring rate and depth bits.
        b[20] = (juce::uint8) ((b[20] & 0xf1) | ((channels - 1) << 1));
    }

    void expectRefused (const juce::XmlElement& element, const char* what)
    {
        juce::String error;
        EXPECT_EQ (KVVirorov::Sample::readFromXml (element, error), nullptr) << what;
        EXPECT_TRUE (error.isNotEmpty()) << what;
    }

    // Returns the VmSize figure, or 0 where the line or the file is not there. atol skips the
    // blanks after the 7-character label and stops at the unit.
    long virtualMemoryKiB()
    {
        std::ifstream status ("/proc/self/status");
        std::string line;

        while (std::getline (status, line))
            if (line.rfind ("VmSize:", 0) == 0)
                return std::atol (line.c_str() + 7);

        return 0;
    }
}

/** In a death-test child: caps the address space a little above what the process already
    uses, reads the sample and exits with 0 when it was refused with an error. */
void readUnderAddressSpaceCap (const juce::XmlElement& element)
{
    // Leaves 512 MiB of room. Even the smallest of the declared frame counts, 400000000 in two
    // channels of 4-byte floats, would take 3.2 GB.
    const auto cap = (rlim_t) (virtualMemoryKiB() + 512 * 1024) * 1024;
    // An ordinary process cannot raise its hard limit again once it is lowered, so this must run
    // in a child that exits afterwards.
    const rlimit limit { cap, cap };
    setrlimit (RLIMIT_AS, &limit);

    juce::String error;
    const bool refused = KVVirorov::Sample::readFromXml (element, error) == nullptr && error.isNotEmpty();
    // _Exit skips static destructors and exit handlers, which might need memory the cap denies;
    // the exit code alone tells the parent the result.
    std::_Exit (refused ? 0 : 1);
}

//==============================================================================
struct RoundTripCase
{
    int bits;
    int numChannels;
    int numFrames;
};

class SampleXmlRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P (SampleXmlRoundTrip, KeepsRateDepthPathAndAudioThroughFlac)
{
    const auto& c = GetParam();
    auto original = makeSample (c.numChannels, c.numFrames, c.bits, 48000.0);

    juce::XmlElement element ("sample");
    original->writeToXml (&element);
    EXPECT_EQ (element.getIntAttribute ("bitsPerSample"), c.bits);

    const auto reread = throughText (element);
    ASSERT_NE (reread, nullptr);
    juce::String error;
    auto copy = KVVirorov::Sample::readFromXml (*reread, error);
    ASSERT_NE (copy, nullptr) << error;

    EXPECT_EQ (copy->getSampleRate(), 48000.0);
    EXPECT_EQ (copy->getBitsPerSample(), c.bits);
    EXPECT_EQ (copy->getPath(), original->getPath());
    ASSERT_EQ (copy->getData().getNumChannels(), c.numChannels);
    ASSERT_EQ (copy->getNumFrames(), c.numFrames);

    const float step = 1.0f / (float) (1 << (c.bits - 1));

    for (int ch = 0; ch < c.numChannels; ++ch)
        for (int i = 0; i < c.numFrames; ++i)
        {
            // Asserted, so one bad frame ends the test instead of reporting thousands. At 16 bits
            // the margin is 1.01 / 32768, one step plus a little for float rounding.
            ASSERT_NEAR (copy->getData().getSample (ch, i), original->getData().getSample (ch, i), 1.01f * step) << ch << ":" << i;
            ASSERT_EQ (copy->getReversedData().getSample (ch, c.numFrames - 1 - i), copy->getData().getSample (ch, i));
        }
}

// The short cases are the edges: one frame, and none, where the loops do not run and only rate,
// depth, path, channel count and length are compared.
INSTANTIATE_TEST_SUITE_P (Depths, SampleXmlRoundTrip, ::testing::Values (
    RoundTripCase { 16, 2, 20000 },
    RoundTripCase { 24, 2, 20000 },
    RoundTripCase { 16, 1, 4097 },
    RoundTripCase { 24, 1, 1 },
    RoundTripCase { 16, 2, 0 }));

TEST (Sample, SetDataKeepsATimeReversedCopy)
{
    juce::AudioBuffer<float> audio (2, 5);
    for (int i = 0; i < 5; ++i)
    {
        audio.setSample (0, i, (float) i);
        audio.setSample (1, i, (float) -i);
    }

    KVVirorov::Sample sample;
    EXPECT_EQ (sample.getSampleRate(), 0.0);
    EXPECT_EQ (sample.getData().getNumChannels(), 2);
    EXPECT_EQ (sample.getNumFrames(), 0);

    sample.setData (audio);
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ (sample.getData().getSample (0, i), (float) i);
        EXPECT_EQ (sample.getReversedData().getSample (0, i), (float) (4 - i));
        // Frame 0 of the reversed second channel is frame 4 of the original, -4, hence i - 4; the
        // opposite signs tell the two channels apart.
        EXPECT_EQ (sample.getReversedData().getSample (1, i), (float) (i - 4));
    }
}

TEST (Sample, ADepthFlacCannotWriteBecomesTwentyFourAndStays)
{
    // Writing changes the sample as well: 32 becomes 24 both in the element and in the object, so
    // the two agree afterwards.
    auto sample = makeSample (1, 100, 32);
    juce::XmlElement element ("sample");
    sample->writeToXml (&element);

    EXPECT_EQ (element.getIntAttribute ("bitsPerSample"), 24);
    EXPECT_EQ (sample->getBitsPerSample(), 24);
    EXPECT_NE (KVVirorov::Sample::readFromXml (element), nullptr);
}

TEST (Sample, WithoutAWriterForItsRateTheWaveDataIsLeftOutAndTheSampleIsRefused)
{
    KVVirorov::Sample sample;    // rate 0: no FLAC stream can be made
    sample.setBitsPerSample (16);
    juce::XmlElement element ("sample");
    sample.writeToXml (&element);

    EXPECT_FALSE (element.hasAttribute ("waveData"));
    expectRefused (element, "no wave data");
}

TEST (Sample, AnElementMissingAnyAttributeIsRefused)
{
    const auto complete = writtenSample (2, 500, 16);
    ASSERT_NE (KVVirorov::Sample::readFromXml (complete), nullptr);

    for (auto* attribute : { "viroroVate", "bitsPerSample", "waveData", "path" })
    {
        juce::XmlElement element (complete);
        element.removeAttribute (attribute);
        expectRefused (element, attribute);
    }
}

//==============================================================================
TEST (Sample, DamagedBase64IsRefused)
{
    const auto good = writtenSample (2, 2000, 16);
    const auto text = good.getStringAttribute ("waveData");
    const auto dot = text.indexOfChar ('.');
    const auto count = text.substring (0, dot).getLargeIntValue();
    const auto body = text.substring (dot + 1);

    // The text is a byte count, a full stop and the encoded body. The first two cases replace the
    // character 40 places after the stop and so keep the length, which leaves only the character
    // itself to give them away.
    const std::pair<const char*, juce::String> cases[] = {
        { "a character outside the alphabet", text.substring (0, dot + 40) + "!" + text.substring (dot + 41) },
        { "a line break inside", text.substring (0, dot + 40) + "\n" + text.substring (dot + 41) },
        { "one character short", text.dropLastCharacters (1) },
        { "cut in half", text.substring (0, text.length() / 2) },
        { "one character too many", text + "A" },
        { "a count one too high", juce::String (count + 1) + "." + body },
        { "a count far too high", "4000000000." + body },
        { "a negative count", "-5." + body },
        { "no count", "." + body },
        { "no full stop", body },
        { "empty", "" },
    };

    for (const auto& [what, damaged] : cases)
    {
        juce::XmlElement element (good);
        element.setAttribute ("waveData", damaged);
        expectRefused (element, what);
    }
}

TEST (Sample, DamagedFlacIsRefused)
{
    const auto good = writtenSample (2, 20000, 16);
    const auto flac = flacBytesOf (good);
    ASSERT_GT (flac.getSize(), 1000u);

    auto noMagic = flac;
    static_cast<char*> (noMagic.getData())[3] = 'X';
    expectRefused (withFlacBytes (good, noMagic), "stream marker");

    // The header stays as it was and eight bytes in the middle change, since XOR with a non-zero
    // value alters each one; the damage shows only when the frames are decoded.
    auto flipped = flac;
    for (size_t i = flac.getSize() / 2; i < flac.getSize() / 2 + 8; ++i)
        static_cast<juce::uint8*> (flipped.getData())[i] ^= 0x5a;
    expectRefused (withFlacBytes (good, flipped), "frame damage");

    juce::MemoryBlock truncated (flac.getData(), flac.getSize() / 2);
    expectRefused (withFlacBytes (good, truncated), "truncated");

    juce::MemoryBlock noise (3000);
    juce::Random (4).fillBitsRandomly (noise.getData(), noise.getSize());
    expectRefused (withFlacBytes (good, noise), "not FLAC");

    auto moreChannels = flac;
    setDeclaredChannels (moreChannels, 8);
    expectRefused (withFlacBytes (good, moreChannels), "channel count");

    auto fewerFrames = flac;
    setDeclaredFrames (fewerFrames, 10000);
    expectRefused (withFlacBytes (good, fewerFrames), "more audio than announced");
}

// A header that asks for absurd sizes must be refused before anything of that size is
// allocated. The read runs in a child process whose address space is capped a little above
// what the test already uses: a trusting reader would fail there or be killed.
TEST (SampleDeathTest, AbsurdSizesInAHeaderAreRefusedWithoutAHugeAllocation)
{
    // This style starts the test program anew for the child and runs this test again up to the
    // death check, so what comes before it has to give the same result each time.
    GTEST_FLAG_SET (death_test_style, "threadsafe");

    const auto good = writtenSample (2, 44100, 16);
    const auto flac = flacBytesOf (good);

    std::vector<std::pair<const char*, juce::XmlElement>> cases;

    // The largest count 36 bits can hold, the largest signed 32-bit number, and one that fits an
    // int but not the memory cap.
    for (juce::uint64 frames : { (juce::uint64) 0xfffffffffull, (juce::uint64) 0x7fffffff, (juce::uint64) 400000000 })
    {
        auto patched = flac;
        setDeclaredFrames (patched, frames);
        cases.emplace_back ("declared frames", withFlacBytes (good, patched));
    }

    {
        juce::XmlElement hugeCount (good);
        const auto text = good.getStringAttribute ("waveData");
        hugeCount.setAttribute ("waveData", "2000000000" + text.fromFirstOccurrenceOf (".", true, false));
        cases.emplace_back ("base-64 count", std::move (hugeCount));
    }

    for (const auto& [what, element] : cases)
    {
        EXPECT_EXIT (readUnderAddressSpaceCap (element), ::testing::ExitedWithCode (0), "") << what;
    }
}

} // namespace SampleTestFile
