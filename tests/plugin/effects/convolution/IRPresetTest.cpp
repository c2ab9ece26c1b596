// Impulse-response presets: the amplitude envelope, ".irp" round trips at every bit depth,
// and damaged presets (a length field that does not fit, missing parts, bad FLAC), which load
// as no IR or as nothing and never read outside the data.

#include <gtest/gtest.h>

#include "plugin/effects/convolution/EnvelopeProcessor.h"
#include "plugin/effects/convolution/IRPreset.h"
#include "platform/KVFolderWalk.h"
#include "support/KVTestUtils.h"

#include <atomic>
#include <filesystem>
#include <set>
#include <thread>

#include <juce_audio_formats/juce_audio_formats.h>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace IRPresetTestFile
{

namespace
{
    using Points = juce::Array<juce::Point<float>>;

    // Keeps the points in the order written, without sorting by x. The envelope test relies on
    // this to pass points that run backwards.
    Points points (std::initializer_list<std::pair<float, float>> xy)
    {
        Points p;
        for (const auto& [x, y] : xy)
            p.add ({ x, y });
        return p;
    }

    // With each sample at 1, a buffer that has been through the envelope holds the gain curve
    // itself, so a test can read gains straight from the samples.
    juce::AudioBuffer<float> ones (int numChannels, int length)
    {
        juce::AudioBuffer<float> b (numChannels, length);
        for (int c = 0; c < numChannels; ++c)
            juce::FloatVectorOperations::fill (b.getWritePointer (c), 1.0f, length);
        return b;
    }

    /** A decaying noise burst written as a WAV file of the given depth. */
    juce::File writeWav (const juce::File& file, int bits, double rate = 48000.0, int length = 4000)
    {
        juce::AudioBuffer<float> audio (2, length);
        // Seeded with the bit depth, so a given depth gets the same noise in each run.
        juce::Random random (bits);

        // The noise stays within ±0.3, so no sample clips at any depth, and it decays by a factor
        // of e every 800 samples.
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < length; ++i)
                audio.setSample (c, i, (random.nextFloat() - 0.5f) * 0.6f * std::exp (-i / 800.0f));

        // A juce::FileOutputStream opened on an existing file appends to it, so an old file has to
        // go first.
        file.deleteFile();
        juce::WavAudioFormat wav;
        // The writer owns the stream. Its destructor completes the WAV header and closes the file
        // as the function returns, so the caller gets a finished file.
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (file), rate, 2,
                                                                              bits, {}, 0));
        writer->writeFromAudioSampleBuffer (audio, 0, length);
        return file;
    }

    /** An ".irp" stream with a "sampleData" of the given bytes. */
    juce::MemoryBlock presetWithSampleData (const juce::MemoryBlock& sampleData, bool withParameters = true)
    {
        juce::ValueTree root ("IRPresetData");
        root.setProperty ("sampleData", sampleData, nullptr);

        // Without this child the stream is still a well-formed value tree, which lets a test leave
        // out the parameters alone.
        if (withParameters)
        {
            juce::ValueTree parameters ("IRPresetParameters");
            parameters.setProperty ("fileName", "x.wav", nullptr);
            root.appendChild (parameters, nullptr);
        }

        juce::MemoryBlock block;
        juce::MemoryOutputStream out (block, false);
        root.writeToStream (out);
        // The stream grows the block in larger steps than it needs. Flushing trims the block to
        // the bytes written, and must happen before the return, while the stream is still alive.
        out.flush();
        return block;
    }

    // Writes an 8-byte length field and then the bytes, without comparing the two. A length of -5
    // before 100 bytes gives 108 bytes whose field says -5.
    juce::MemoryBlock lengthThen (juce::int64 length, const juce::MemoryBlock& bytes)
    {
        juce::MemoryBlock data;
        juce::MemoryOutputStream out (data, false);
        out.writeInt64 (length);
        out.write (bytes.getData(), bytes.getSize());
        out.flush();
        return data;
    }
}

TEST (EnvelopeProcessor, ShapesTheResponseAlongQuadraticSegments)
{
    constexpr int N = 1000;
    EnvelopeProcessor envelope;

    // Five flat points change nothing.
    auto flat = ones (2, N);
    envelope.applyEnvelopeToBuffer (flat, IRPreset::defaultEnvelope());
    // The largest magnitude being 1 rules out a boost in either channel. The minimum on the next
    // line rules out a cut in the second one.
    EXPECT_EQ (flat.getMagnitude (0, N), 1.0f);
    EXPECT_EQ (flat.findMinMax (1, 0, N).getStart(), 1.0f);

    // The middle point at 0: two quadratic curves down to 0 at the middle and back up.
    auto dipped = ones (1, N);
    // Points 1 to 3 form one curve and points 3 to 5 the next, sharing the point at 0.5. The
    // second point of each pulls the curve without lying on it: the gain at x = 0.25 is 0.75, not
    // 1.
    envelope.applyEnvelopeToBuffer (dipped, points ({ { 0, 1 }, { 0.25f, 1 }, { 0.5f, 0 }, { 0.75f, 1 }, { 1, 1 } }));
    EXPECT_NEAR (dipped.getSample (0, 0), 1.0f, 1.0e-6f);
    EXPECT_NEAR (dipped.getSample (0, 250), 0.75f, 1.0e-3f);    // t = 0.5: 0.25 + 0.5 + 0
    // On the first curve the gain is 1 - t², with t = sample / 500: 0.36 at sample 400 against
    // 0.64 at sample 300.
    EXPECT_LT (dipped.getSample (0, 400), dipped.getSample (0, 300));
    EXPECT_NEAR (dipped.getSample (0, 500), 0.0f, 1.0e-6f);
    EXPECT_NEAR (dipped.getSample (0, 750), 0.75f, 1.0e-3f);    // t = 0.5: 0 + 0.5 + 0.25
    EXPECT_NEAR (dipped.getSample (0, 999), 1.0f, 1.0e-2f);

    // Four points: one segment to x = 0.5, the fourth point is not used.
    auto four = ones (1, N);
    envelope.applyEnvelopeToBuffer (four, points ({ { 0, 0 }, { 0.2f, 0 }, { 0.5f, 0 }, { 0.9f, 0 } }));
    // Samples 0 to 499 are silenced by the one full segment. Samples 500 to 999 lie past its end
    // and keep their 1.
    EXPECT_EQ (four.getMagnitude (0, 0, 500), 0.0f);
    EXPECT_EQ (four.findMinMax (0, 500, 500).getStart(), 1.0f);

    // Two points, or another curve type: nothing.
    auto untouched = ones (1, N);
    // A segment takes three points, so two points form none.
    envelope.applyEnvelopeToBuffer (untouched, points ({ { 0, 0 }, { 1, 0 } }));
    EXPECT_EQ (untouched.findMinMax (0, 0, N).getStart(), 1.0f);

    // Points out of order (from a damaged preset) stay inside the buffer.
    auto scrambled = ones (1, N);
    // The second segment starts at x = 1 and ends at x = 0, so its end lies before its start. No
    // particular curve is expected from this, just a finite last sample.
    envelope.applyEnvelopeToBuffer (scrambled, points ({ { 0, 0 }, { 0.9f, 0 }, { 1.0f, 0 }, { 0.1f, 0.5f }, { 0.0f, 2 } }));
    EXPECT_TRUE (std::isfinite (scrambled.getSample (0, N - 1)));
}

TEST (IRPreset, StartAndEndStayInOrder)
{
    IRPreset preset;
    preset.setStartPoint (0.6f);
    EXPECT_EQ (preset.getEndPoint(), 1.0f);
    // An end before the start is raised to the start: 0.3 becomes 0.6. In the other direction, a
    // start past the end pushes the end along, as 0.8 does below.
    preset.setEndPoint (0.3f);
    EXPECT_EQ (preset.getEndPoint(), 0.6f);
    preset.setStartPoint (0.8f);
    EXPECT_EQ (preset.getEndPoint(), 0.8f);
}

// The parameter is the bit depth of the WAV file the preset is made from.
class IRPresetRoundTrip : public ::testing::TestWithParam<int> {};

TEST_P (IRPresetRoundTrip, AFileSavedAndLoadedKeepsTheSamplesAndEdits)
{
    const int bits = GetParam();
    kvtest::TempFolder folder;
    const auto wav = writeWav (folder / "Hall.wav", bits);

    IRPreset preset;
    ASSERT_TRUE (preset.loadIRSample (wav.getFullPathName(), nullptr));
    EXPECT_TRUE (preset.isIRSampleValid());
    EXPECT_EQ (preset.getIRSampleFileName(), "Hall.wav");
    EXPECT_EQ (preset.getIRSampleRate(), 48000.0);
    // The edits differ from a new preset's values, so one lost in saving or loading shows up
    // below.
    preset.setReversed (true);
    preset.setStartPoint (0.1f);
    preset.setEndPoint (0.7f);
    preset.setAmplitudeEnvelopeControlPoints (points ({ { 0, 1 }, { 0.3f, 0.5f }, { 0.6f, 0.2f } }));

    const auto file = folder / "Hall.irp";
    ASSERT_TRUE (preset.saveToFile (file));
    // Saving names the preset after the file, without its extension.
    EXPECT_EQ (preset.getName(), "Hall");
    EXPECT_FALSE (file.getSiblingFile ("Hall.irp.tmp").exists());

    const auto loaded = IRPreset::loadFromFile (file);
    ASSERT_NE (loaded, nullptr);
    // The name is not part of the saved content, so a loaded preset starts without one although
    // the saved one is now "Hall".
    EXPECT_EQ (loaded->getName(), "");
    EXPECT_TRUE (loaded->isReversed());
    EXPECT_FLOAT_EQ (loaded->getStartPoint(), 0.1f);
    EXPECT_FLOAT_EQ (loaded->getEndPoint(), 0.7f);
    EXPECT_EQ (loaded->getAmplitudeEnvelopeControlPoints(), preset.getAmplitudeEnvelopeControlPoints());
    EXPECT_EQ (loaded->getIRSampleFileName(), "Hall.wav");
    EXPECT_EQ (loaded->getIRSampleRate(), 48000.0);

    // Lossless at 16 and 24 bits; other depths are kept at the nearest of the two.
    const auto& a = preset.getSampleBuffer();
    const auto& b = loaded->getSampleBuffer();
    ASSERT_EQ (b.getNumChannels(), 2);
    ASSERT_EQ (b.getNumSamples(), a.getNumSamples());
    // One quantisation step of the depth kept: 8 and 16 bits are stored as 16 (1 / 2^15), 24 and
    // 32 bits as 24 (1 / 2^23).
    const float step = bits > 16 ? 1.0f / 8388608.0f : 1.0f / 32768.0f;

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < a.getNumSamples(); i += 7)
            ASSERT_NEAR (b.getSample (c, i), a.getSample (c, i), step) << bits << " bits, sample " << i;

    // The memory form is the file's content.
    juce::MemoryBlock block, onDisk;
    // The block comes from the loaded preset, not the original. Equal bytes therefore also show
    // that loading and saving again changes nothing.
    ASSERT_TRUE (loaded->saveToMemoryBlock (block));
    ASSERT_TRUE (file.loadFileAsData (onDisk));
    EXPECT_EQ (block, onDisk);
}

INSTANTIATE_TEST_SUITE_P (BitDepths, IRPresetRoundTrip, ::testing::Values (8, 16, 24, 32));

TEST (IRPreset, WithoutAValidSampleNothingIsSaved)
{
    kvtest::TempFolder folder;
    IRPreset preset;
    juce::MemoryBlock block;
    // A refused save leaves the block empty and, below, creates no file.
    EXPECT_FALSE (preset.saveToMemoryBlock (block));
    EXPECT_EQ (block.getSize(), 0u);
    EXPECT_FALSE (preset.saveToFile (folder / "Empty.irp"));
    EXPECT_FALSE ((folder / "Empty.irp").exists());
    EXPECT_FALSE (preset.loadIRSample ((folder / "missing.wav").getFullPathName(), nullptr));
    EXPECT_FALSE (preset.loadIRSample ("relative.wav", nullptr));
}

TEST (IRPreset, DamagedPresetsLoadAsNoIROrAsNothing)
{
    kvtest::TempFolder folder;
    IRPreset good;
    ASSERT_TRUE (good.loadIRSample (writeWav (folder / "a.wav", 16).getFullPathName(), nullptr));
    juce::MemoryBlock full;
    ASSERT_TRUE (good.saveToMemoryBlock (full));

    // The FLAC bytes of the good preset, to build damaged ones around.
    const auto root = juce::ValueTree::readFromData (full.getData(), full.getSize());
    const auto* sampleData = root["sampleData"].getBinaryData();
    ASSERT_NE (sampleData, nullptr);
    // Skips the 8-byte length field and copies the rest, so the damaged cases can put a field of
    // their own in front of intact FLAC data.
    const juce::MemoryBlock flac (static_cast<const char*> (sampleData->getData()) + 8, sampleData->getSize() - 8);

    // "loads" says whether a preset object comes back, not whether it has a sample: those that do
    // come back must report no valid IR.
    struct Case { const char* name; juce::MemoryBlock data; bool loads; };
    juce::MemoryBlock garbage ("not a value tree at all", 23);

    // A length field that does not fit costs the sample but keeps the preset. If the length fits
    // but the bytes do not decode, as with the 40 zero bytes, or a part is missing, no preset
    // comes back.
    const Case cases[] =
    {
        { "length 0",                        presetWithSampleData (lengthThen (0, flac)),                     true },
        { "negative length",                 presetWithSampleData (lengthThen (-5, flac)),                    true },
        { "length past the data",            presetWithSampleData (lengthThen ((juce::int64) flac.getSize() + 1, flac)), true },
        { "huge length",                     presetWithSampleData (lengthThen ((juce::int64) 1 << 62, flac)), true },
        { "shorter than a length field",     presetWithSampleData (juce::MemoryBlock ("abc", 3)),             true },
        { "FLAC that is not FLAC",           presetWithSampleData (lengthThen (40, juce::MemoryBlock (40, true))), false },
        { "no sampleData",                   [] { juce::ValueTree r ("IRPresetData"); r.appendChild (juce::ValueTree ("IRPresetParameters"), nullptr);
                                                  // Built by hand, because presetWithSampleData sets
                                                  // "sampleData" in each tree it makes.
                                                  juce::MemoryBlock b; juce::MemoryOutputStream o (b, false); r.writeToStream (o); o.flush(); return b; }(), false },
        { "no IRPresetParameters",           presetWithSampleData (lengthThen ((juce::int64) flac.getSize(), flac), false), false },
        { "not a value tree",                garbage,                                                          false },
        { "truncated",                       juce::MemoryBlock (full.getData(), full.getSize() / 2),          false },
    };

    for (const auto& c : cases)
    {
        const auto preset = IRPreset::loadFromMemoryBlock (c.data);
        ASSERT_EQ (preset != nullptr, c.loads) << c.name;

        if (preset != nullptr)
        {
            EXPECT_FALSE (preset->isIRSampleValid()) << c.name;
            // The parameters in these cases do carry the name "x.wav". It must not be shown when
            // the sample it belongs to was dropped.
            EXPECT_EQ (preset->getIRSampleFileName(), "(no IR sample loaded)") << c.name;
        }
    }

    // The exact length loads the sample.
    const auto exact = IRPreset::loadFromMemoryBlock (presetWithSampleData (lengthThen ((juce::int64) flac.getSize(), flac)));
    // The counterpart to the cases above: the same bytes and parameters load once the length is
    // right, so the length was what failed there. It is also the upper limit, as one more is
    // refused.
    ASSERT_NE (exact, nullptr);
    EXPECT_TRUE (exact->isIRSampleValid());
    EXPECT_EQ (exact->getIRSampleFileName(), "x.wav");
}

TEST (IRPreset, AValueTreeThatAsksForHugeCountsIsRefusedWithoutAllocatingThem)
{
    // A tree type, no properties, and then two billion children announced in five bytes.
    juce::MemoryBlock block;
    {
        // The inner scope ends the stream before the block is read, and its destructor flushes
        // what was written.
        juce::MemoryOutputStream out (block, false);
        out.writeString ("IRPresetData");
        out.writeCompressedInt (0);
        out.writeCompressedInt (0x7fffffff);
    }

    EXPECT_EQ (IRPreset::loadFromMemoryBlock (block), nullptr);

    // Nesting far deeper than any preset.
    juce::MemoryBlock deep;
    {
        juce::MemoryOutputStream out (deep, false);

        // Each level is a type name, no properties and one child, five bytes in all, so about 500
        // kB describe 100000 nested trees. A reader that calls itself for each level without a
        // limit would run out of stack.
        for (int i = 0; i < 100000; ++i)
        {
            out.writeString ("n");
            out.writeCompressedInt (0);
            out.writeCompressedInt (1);
        }
    }

    EXPECT_EQ (IRPreset::loadFromMemoryBlock (deep), nullptr);
}

TEST (IRPreset, ASaveIntoALibraryFolderShowsAWalkOnlyTheFileItReplaces)
{
    kvtest::TempFolder home;
    const auto folder = (home / "Library").getChildFile ("Reverbs");
    ASSERT_TRUE (folder.createDirectory());

    // Seconds of noise: the preset's encoding takes long enough for many walks to meet it.
    juce::Random random (7);
    juce::AudioBuffer<float> noise (2, 48000 * 8);
    for (int c = 0; c < noise.getNumChannels(); ++c)
        for (int i = 0; i < noise.getNumSamples(); ++i)
            noise.setSample (c, i, random.nextFloat() * 2.0f - 1.0f);

    IRPreset preset;
    preset.setIRSampleData (noise, 48000.0);
    preset.setIRBitsPerSample (24);
    const auto file = folder.getChildFile ("Hall.irp");
    // The first save puts the file in place before the walker starts, so the save under test is a
    // replacement.
    ASSERT_TRUE (preset.saveToFile (file));

    // The library's re-check walks the folder while the preset is saved again over itself.
    std::atomic<bool> saving { true };
    std::atomic<int> walks { 0 };
    // Not locked: the walker alone touches it until the join, and the test reads it after that.
    std::set<juce::String> seen;
    std::thread walker ([&]
    {
        while (saving)
        {
            for (const auto& found : KVFolderWalk::childrenOf (folder, juce::File::findFiles))
                seen.insert (found.getFileName());
            // Counted after the names are stored, so a counted walk is a complete one.
            ++walks;
        }
    });
    // Waits up to about five seconds for the first full walk, so that the thread's start-up does
    // not use up the save.
    for (int waited = 0; walks == 0 && waited < 5000; ++waited)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));

    const int walksBefore = walks;
    // The result is kept for later instead of asserted here: a failed ASSERT returns at once, and
    // destroying a thread that was not joined ends the whole program.
    const bool saved = preset.saveToFile (file);
    const int walksDuring = walks - walksBefore;
    saving = false;
    walker.join();

    ASSERT_TRUE (saved);
    // The first walk counted may have begun before the save. The second began after it, so more
    // than one is needed.
    EXPECT_GT (walksDuring, 1) << "no walk met the save";
    // The set collects the names from all walks, so a temporary file seen in a single walk is
    // enough to fail.
    EXPECT_EQ (seen, std::set<juce::String> { "Hall.irp" });

    // Nothing is left beside it, hidden or not.
    std::set<std::string> left;
    // Lists the folder through the standard library, independently of what KVFolderWalk chooses to
    // report.
    for (const auto& entry : std::filesystem::directory_iterator (folder.getFullPathName().toStdString()))
        left.insert (entry.path().filename().string());
    EXPECT_EQ (left, std::set<std::string> { "Hall.irp" });
    EXPECT_NE (IRPreset::loadFromFile (file), nullptr);
}

} // namespace IRPresetTestFile
