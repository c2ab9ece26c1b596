// The convolution reverb effect: its signal path against the formula (gains, mix law,
// anti-verb, pieces of the prepared size), edits that re-render in the background, the
// generation rule for background results, tempo-synced pre-delay, cut filters that move on
// the audio thread only, presets on disk and the saved state.

#include <gtest/gtest.h>

#include "ConvolutionReference.h"
#include "ConvolutionReverbTestSupport.h"
#include "../EffectTestSupport.h"

#include <juce_audio_formats/juce_audio_formats.h>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace ConvolutionReverbProcessorTestFile
{

using namespace convtest;
using State = ConvolutionReverbStateManager;

namespace
{
    constexpr double rate = 48000.0;

    void setNormalised (ConvolutionReverbProcessor& reverb, int index, float value)
    {
        reverb.getStateManager().getParameter (reverb.getStateManager().getParameterIds()[index])->setValueNotifyingHost (value);
    }

    std::vector<float> reversed (std::vector<float> v)
    {
        std::reverse (v.begin(), v.end());
        return v;
    }
}

struct MixCase
{
    const char* name;
    float mix;
    bool antiVerb;
    int blockSize;      // the prepared size is 256
};

class ConvolutionReverbSignalPath : public ::testing::TestWithParam<MixCase> {};

TEST_P (ConvolutionReverbSignalPath, AMonoBufferFollowsTheFormulaOnceTheGainsSettled)
{
    const auto& c = GetParam();
    PresetSandbox sandbox;
    ConvolutionReverbProcessor reverb;
    kvtest::prepareEffect (reverb, rate, 256);
    setNormalised (reverb, State::wetDryMix, c.mix);
    setNormalised (reverb, State::antiVerbMode, c.antiVerb ? 1.0f : 0.0f);

    const auto h = randomSignal (300, 11);
    reverb.setCurrentPreset (makePreset ({ h }, rate), {});
    ASSERT_TRUE (waitForNewConvolver (reverb));

    // A mono host buffer: it feeds both reverb channels, wet channel 0 comes back, no cuts.
    const int length = (int) (0.6 * rate);
    const auto x = randomSignal (length, 12, 0.5f);
    juce::AudioBuffer<float> buffer (1, length);
    std::copy (x.begin(), x.end(), buffer.getWritePointer (0));
    kvtest::processInBlocks (reverb, buffer, c.blockSize);

    const float inputGain = std::pow (6.0f / 22.0f, 2.0f), outputGain = 0.25f;
    const float b = c.mix;
    const float dryGain = c.antiVerb ? 0.0f : (1.0f - b) * (1.0f + b);
    const float wetGain = c.antiVerb ? 1.0f : (2.0f - b) * b;
    const float sign = c.antiVerb ? -1.0f : 1.0f;
    const auto convolved = direct (x, h);

    const int from = (int) (0.3 * rate);
    double worst = 0.0, peak = 0.0;

    for (int i = from; i < length; ++i)
    {
        const double expected = sign * outputGain * (dryGain * x[(size_t) i] + wetGain * 0.173f * inputGain * convolved[(size_t) i]);
        worst = std::max (worst, std::abs (buffer.getSample (0, i) - expected));
        peak = std::max (peak, std::abs (expected));
    }

    EXPECT_GT (peak, 1.0e-3) << c.name;
    EXPECT_LT (worst / peak, 3.0e-4) << c.name;
}

INSTANTIATE_TEST_SUITE_P (Mixes, ConvolutionReverbSignalPath, ::testing::Values (
    MixCase { "Default", 0.5f, false, 256 },
    MixCase { "DryOnly", 0.0f, false, 256 },
    MixCase { "WetOnly", 1.0f, false, 100 },
    MixCase { "AntiVerbWhateverTheMix", 0.3f, true, 256 },
    MixCase { "BlocksLongerThanPrepared", 0.5f, false, 1000 }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST (ConvolutionReverb, EditsRenderInTheBackgroundAndSwapIn)
{
    PresetSandbox sandbox;
    ConvolutionReverbProcessor reverb;
    kvtest::prepareEffect (reverb, rate, 256);

    const auto h = randomSignal (2000, 21);
    reverb.setCurrentPreset (makePreset ({ h }, rate), {});
    ASSERT_TRUE (waitForNewConvolver (reverb));
    EXPECT_LT (relativeError (currentResponse (reverb, 0, 2000).data(), h, 2000), 1.0e-5);

    // Reverse: the exact mirror.
    auto* before = reverb.getConvolution()->getCurrent().get();
    reverb.reverseIR (true);
    EXPECT_TRUE (reverb.getIRisReversed());
    ASSERT_TRUE (waitForNewConvolver (reverb, before));
    EXPECT_LT (relativeError (currentResponse (reverb, 1, 2000).data(), reversed (h), 2000), 1.0e-5);

    // Crop to the middle half (of the reversed response).
    reverb.reverseIR (false);
    ASSERT_TRUE (waitForJobs (reverb));
    before = reverb.getConvolution()->getCurrent().get();
    reverb.setStartPoint (0.25f);
    reverb.setEndPoint (0.75f);
    ASSERT_TRUE (waitForNewConvolver (reverb, before));
    const std::vector<float> middle (h.begin() + 500, h.begin() + 1500);
    EXPECT_EQ (reverb.getConvolution()->getCurrent()->getLength(), 1000);
    EXPECT_LT (relativeError (currentResponse (reverb, 0, 1000).data(), middle, 1000), 1.0e-5);
    EXPECT_EQ (reverb.getEndPoints(), std::make_pair (0.25f, 0.75f));

    // An envelope that closes at the middle.
    before = reverb.getConvolution()->getCurrent().get();
    juce::Array<juce::Point<float>> closing;
    for (const auto& p : { std::make_pair (0.0f, 1.0f), { 0.25f, 1.0f }, { 0.5f, 0.0f } })
        closing.add ({ p.first, p.second });
    reverb.updateEnvelope (closing);
    ASSERT_TRUE (waitForNewConvolver (reverb, before));
    const auto shaped = currentResponse (reverb, 0, 1000);
    EXPECT_NEAR (shaped[0], middle[0], 1.0e-5f);
    EXPECT_LT (std::abs (shaped[499]), 0.005f);    // a gain of 0.004 one sample before the middle
    EXPECT_NEAR (shaped[800], middle[800], 1.0e-5f);

    // A crop of no samples keeps the convolver that plays (the start moves first and its own
    // render is waited for, so only the empty crop is left to decide).
    reverb.setStartPoint (0.5f);
    ASSERT_TRUE (waitForNewConvolver (reverb, before));
    ASSERT_TRUE (waitForJobs (reverb));
    before = reverb.getConvolution()->getCurrent().get();
    reverb.setEndPoint (0.5f);
    ASSERT_TRUE (waitForJobs (reverb));
    EXPECT_EQ (reverb.getConvolution()->getCurrent().get(), before);
}

TEST (ConvolutionReverb, AResultStartedBeforeANewerPresetNeverReplacesIt)
{
    PresetSandbox sandbox;
    ConvolutionReverbProcessor reverb;
    kvtest::prepareEffect (reverb, rate, 256);

    // A file load still on its way when a preset file is loaded.
    juce::AudioBuffer<float> audio (1, 48000);
    audio.clear();
    audio.setSample (0, 0, 0.5f);
    const auto wav = sandbox.folder / "Slow.wav";
    {
        juce::WavAudioFormat format;
        std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (new juce::FileOutputStream (wav), rate, 1, 16, {}, 0));
        writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
    }

    std::unique_ptr<IRPreset> newer (makePreset ({ randomSignal (500, 31) }, rate, "newer.wav"));
    const auto presetFile = sandbox.folder / "Newer.irp";
    ASSERT_TRUE (newer->saveToFile (presetFile));

    reverb.loadIR (wav.getFullPathName());
    ASSERT_TRUE (reverb.loadPreset (presetFile));
    ASSERT_TRUE (waitForJobs (reverb));

    EXPECT_EQ (reverb.getCurrentPreset().getIRSampleFileName(), "newer.wav");
    EXPECT_EQ (reverb.getCurrentPresetFile(), presetFile);

    // Alone, the same load does arrive (normalised to 0.95).
    reverb.loadIR (wav.getFullPathName());
    ASSERT_TRUE (waitForJobs (reverb));
    EXPECT_EQ (reverb.getCurrentPreset().getIRSampleFileName(), "Slow.wav");
    EXPECT_NEAR (reverb.getCurrentPreset().getSampleBuffer().getMagnitude (0, 48000), 0.95f, 1.0e-4f);
    EXPECT_EQ (reverb.getCurrentPresetFile(), juce::File());
}

TEST (ConvolutionReverb, AResponseAtAnotherRateIsResampledBeforeItPlays)
{
    PresetSandbox sandbox;
    ConvolutionReverbProcessor reverb;
    kvtest::prepareEffect (reverb, 44100.0, 512);
    reverb.setCurrentPreset (makePreset ({ randomSignal (4800, 41), randomSignal (4800, 42) }, rate), {});

    ASSERT_TRUE (waitForNewConvolver (reverb));
    EXPECT_EQ (reverb.getCurrentPreset().getIRSampleRate(), 44100.0);
    EXPECT_NEAR (reverb.getConvolution()->getCurrent()->getLength(), 4410, 2);

    // Preparing again at other rates while jobs run: every engine left behind is safe, and
    // the last one plays the response at its rate.
    for (const double r : { 96000.0, 48000.0, 88200.0, 48000.0 })
        kvtest::prepareEffect (reverb, r, 256);

    ASSERT_TRUE (waitForNewConvolver (reverb));
    ASSERT_TRUE (waitForJobs (reverb));
    EXPECT_EQ (reverb.getCurrentPreset().getIRSampleRate(), 48000.0);
    EXPECT_NEAR (reverb.getConvolution()->getCurrent()->getLength(), 4800, 4);
}

TEST (ConvolutionReverb, TempoSyncedPreDelayFollowsTheHostAndNothingElse)
{
    PresetSandbox sandbox;
    ConvolutionReverbProcessor reverb;
    kvtest::prepareEffect (reverb, rate, 256);
    juce::AudioBuffer<float> block (2, 256);
    juce::MidiBuffer midi;

    // Without a play head nothing is recomputed.
    setNormalised (reverb, State::preDelayTime, 0.25f);
    block.clear();
    reverb.processBlock (block, midi);
    EXPECT_EQ (reverb.getPreDelay()->getTargetDelayTime_mS(), 0.0f);

    kvtest::TestPlayHead head (120.0, 4);
    reverb.setPlayHead (&head);
    reverb.processBlock (block, midi);
    EXPECT_NEAR (reverb.getPreDelay()->getTargetDelayTime_mS(), 250.0f, 0.01f);

    setNormalised (reverb, State::preDelayTime, 1.0f);
    setNormalised (reverb, State::preDelayTempoSync, 1.0f);

    struct Case { float dotted, triplet; float ms; };

    for (const auto& c : { Case { 0, 0, 1000.0f }, Case { 1, 0, 1500.0f }, Case { 0, 1, 666.667f } })
    {
        setNormalised (reverb, State::preDelayDotted, c.dotted);
        setNormalised (reverb, State::preDelayTriplet, c.triplet);
        reverb.processBlock (block, midi);
        EXPECT_NEAR (reverb.getPreDelay()->getTargetDelayTime_mS(), c.ms, 0.01f);
    }

    // A tempo change alone recomputes it.
    head.bpm = 60.0;
    reverb.processBlock (block, midi);
    EXPECT_NEAR (reverb.getPreDelay()->getTargetDelayTime_mS(), 1333.33f, 0.01f);
    reverb.setPlayHead (nullptr);
}

TEST (ConvolutionReverb, CutOffChangesReachTheFiltersOnlyInTheAudioBlock)
{
    PresetSandbox sandbox;
    ConvolutionReverbProcessor reverb;
    kvtest::prepareEffect (reverb, rate, 256);
    EXPECT_EQ (reverb.getHighCutFilter()->getParams()[2], 22050.0);
    EXPECT_EQ (reverb.getLowCutFilter()->getParams()[2], 15.0);

    // Set from another thread: the filters stay as they are until the next block.
    std::thread host ([&]
    {
        setNormalised (reverb, State::hiCut, reverb.getStateManager().getParameter ("HiCut")->convertTo0to1 (1000.0f));
        setNormalised (reverb, State::lowCut, reverb.getStateManager().getParameter ("LowCut")->convertTo0to1 (200.0f));
    });
    host.join();
    EXPECT_EQ (reverb.getHighCutFilter()->getParams()[2], 22050.0);

    juce::AudioBuffer<float> tone (2, (int) rate);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < tone.getNumSamples(); ++i)
            tone.setSample (c, i, 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * 8000.0 * i / rate));

    kvtest::processInBlocks (reverb, tone, 256);
    EXPECT_NEAR (reverb.getHighCutFilter()->getParams()[2], 1000.0, 0.5);
    EXPECT_NEAR (reverb.getLowCutFilter()->getParams()[2], 200.0, 0.5);

    // Three octaves above a fourth-order cut: about 72 dB down, once the glide is over.
    EXPECT_LT (tone.getRMSLevel (0, tone.getNumSamples() / 2, tone.getNumSamples() / 2), 0.5f * 0.25f * 0.75f * 0.001f);
}

TEST (ConvolutionReverb, PresetsOnDiskAndTheirNames)
{
    PresetSandbox sandbox;
    ConvolutionReverbProcessor reverb;
    const auto folder = ConvolutionReverbProcessor::getPresetDirectory();
    EXPECT_TRUE (folder.isDirectory());
    EXPECT_TRUE (folder.isAChildOf (sandbox.folder.get()));
    EXPECT_TRUE (folder.getFullPathName().endsWith ("Audio/Presets/Korvanthell/Convolution Reverb"));

    // Nothing to save without an IR.
    EXPECT_FALSE (reverb.saveCurrentPreset ("Empty"));

    reverb.setCurrentPreset (makePreset ({ randomSignal (100, 51) }, rate), {});
    EXPECT_TRUE (reverb.saveCurrentPreset ("Room"));
    EXPECT_EQ (reverb.getCurrentPresetFile(), folder.getChildFile ("Room.irp"));
    EXPECT_TRUE (reverb.getKnownFiles().contains (folder.getChildFile ("Room.irp")));

    // A name is a file name inside the folder, nothing else.
    for (const auto* bad : { "../Escaped", "sub/Room", "", "~root" })
        EXPECT_FALSE (reverb.saveCurrentPreset (juce::String (bad))) << bad;

    EXPECT_FALSE (sandbox.folder.get().getChildFile ("config/Audio/Presets/Korvanthell/Escaped.irp").exists());

    // A file that is not a preset changes nothing.
    const auto notAPreset = sandbox.folder / "notes.irp";
    notAPreset.replaceWithText ("hello");
    EXPECT_FALSE (reverb.loadPreset (notAPreset));
    EXPECT_EQ (reverb.getCurrentPresetFile(), folder.getChildFile ("Room.irp"));

    reverb.createNewPreset();
    EXPECT_FALSE (reverb.getCurrentPreset().isIRSampleValid());
    EXPECT_EQ (reverb.getCurrentPresetFile(), juce::File());
}

TEST (ConvolutionReverb, TheStateCarriesTheIRAndOnlyWhileThereIsOne)
{
    PresetSandbox sandbox;
    juce::MemoryBlock state;
    const auto h = randomSignal (3000, 61);
    {
        ConvolutionReverbProcessor reverb;
        kvtest::prepareEffect (reverb, rate, 256);
        reverb.setCurrentPreset (makePreset ({ h }, rate, "Plate.wav"), {});
        reverb.reverseIR (true);
        reverb.setStartPoint (0.1f);
        setNormalised (reverb, State::wetDryMix, 0.8f);
        ASSERT_TRUE (reverb.saveCurrentPreset ("Plate"));
        reverb.getStateInformation (state);
        ASSERT_TRUE (waitForJobs (reverb));
    }

    // The preset file may be gone: the state alone brings the IR back.
    ConvolutionReverbProcessor::getPresetDirectory().getChildFile ("Plate.irp").deleteFile();
    ConvolutionReverbProcessor restored;
    kvtest::prepareEffect (restored, rate, 256);
    restored.setStateInformation (state.getData(), (int) state.getSize());
    ASSERT_TRUE (waitForNewConvolver (restored));

    EXPECT_EQ (restored.getCurrentPreset().getIRSampleFileName(), "Plate.wav");
    EXPECT_TRUE (restored.getIRisReversed());
    EXPECT_FLOAT_EQ (restored.getEndPoints().first, 0.1f);
    EXPECT_EQ (restored.getCurrentPresetFile(), juce::File());
    EXPECT_NEAR (restored.getStateManager().getParamValNorm (State::wetDryMix), 0.8f, 1.0e-6f);
    EXPECT_EQ (restored.getCurrentPreset().getSampleBuffer().getNumSamples(), 3000);

    // A preset without an IR leaves no IR data of an earlier one in the state.
    restored.createNewPreset();
    juce::MemoryBlock empty;
    restored.getStateInformation (empty);
    const auto tree = juce::ValueTree::readFromData (empty.getData(), empty.getSize());
    EXPECT_TRUE (tree.hasType ("ConvolutionReverbState"));
    EXPECT_FALSE (tree.hasProperty ("IRPresetBinaryData"));

    // Damaged or foreign states change nothing.
    setNormalised (restored, State::wetDryMix, 0.3f);
    juce::MemoryBlock foreign;
    {
        juce::MemoryOutputStream out (foreign, false);
        juce::ValueTree ("SomethingElse").setProperty ("WetDryMix", 1.0, nullptr).writeToStream (out);
    }

    for (const auto& bad : { foreign, juce::MemoryBlock ("\x01\x02garbage", 9), juce::MemoryBlock (state.getData(), state.getSize() / 3) })
    {
        restored.setStateInformation (bad.getData(), (int) bad.getSize());
        EXPECT_NEAR (restored.getStateManager().getParamValNorm (State::wetDryMix), 0.3f, 1.0e-6f);
    }
}

} // namespace ConvolutionReverbProcessorTestFile
