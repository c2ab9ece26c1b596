// An imported SFZ instrument plays at the level the format defines (volume, amplitude,
// velocity tracking and curve, controller gains, equal-power pan), mixed below full scale, and
// bends its pitch as its pitch envelope says.

#include "support/plugin/ImportFixture.h"

#include <cmath>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace SfzLevelTestFile
{

using namespace importing;

namespace
{
    constexpr double rate = 44100.0;

    /** A one-second mono sine at full scale. */
    juce::File fullScaleSine (SfzFolder& sfz, const juce::String& name, double hz = 441.0)
    {
        const auto file = sfz.folder.get().getChildFile (name);
        EXPECT_TRUE (kvtest::writeWav (file, tone::sine (hz, rate, (int) rate, 1, 1.0f), rate));
        return file;
    }

    /** The peak level (dB, from the RMS of the steady part) of each side for one note. */
    std::pair<double, double> noteLevel (Preset& preset, int note, int velocity)
    {
        Renderer renderer (preset, rate);
        juce::MidiBuffer events;
        noteOn (events, 0, note, (float) velocity / 127.0f);
        const auto out = renderer.render ((int) (0.5 * rate), events);
        const auto decibels = [&] (int channel)
        {
            return 20.0 * std::log10 (std::max (1.0e-9, tone::rms (out, channel, (int) (0.1 * rate), (int) (0.4 * rate)) * std::sqrt (2.0)));
        };

        return { decibels (0), decibels (1) };
    }

    double decibels (double gain) { return 20.0 * std::log10 (gain); }
}

TEST (SfzLevel, EachNotePlaysAtTheLevelOfTheFormatsFormula)
{
    // The format: volume (dB) + amplitude (%) + the velocity curve tracked by amp_veltrack +
    // controller gains at the controllers' first values, and the equal-power pan; the
    // sampler mixes it all SfzParser::playLevelDecibels below.
    struct Case
    {
        const char* opcodes;
        double (*velocityGain) (int velocity);  // the format's velocity curve after tracking
        double fixedDecibels;                   // volume, amplitude and controller gains
        double pan;                             // -1..1
    };

    const auto squared = [] (int v) { return (double) v * v / (127.0 * 127.0); };

    const Case cases[] = {
        { "", squared, 0.0, 0.0 },
        { "volume=-6 amplitude=50", squared, -6.0 + decibels (0.5), 0.0 },
        { "amp_veltrack=0", [] (int) { return 1.0; }, 0.0, 0.0 },
        { "amp_veltrack=50", [] (int v) { return 0.5 + 0.5 * v * v / (127.0 * 127.0); }, 0.0, 0.0 },
        { "amp_velcurve_64=0.8", [] (int v) { return v <= 64 ? 0.8 * v / 64.0 : 0.8 + 0.2 * (v - 64) / 63.0; }, 0.0, 0.0 },
        { "pan=50", squared, 0.0, 0.5 },
        { "pan=-100", squared, 0.0, -1.0 },
        { "gain_cc7=-12", squared, -12.0 * 100.0 / 127.0, 0.0 },     // with set_cc7=100 below
    };

    for (const auto& c : cases)
    {
        SfzFolder sfz;
        fullScaleSine (sfz, "sine.wav");
        const auto sound = sfz.load (juce::String ("<control> set_cc7=100\n<region> sample=sine.wav lokey=0 hikey=127 ") + c.opcodes);
        ASSERT_EQ (presetOf (sound).getNumRegions(), 1) << c.opcodes << "\n" << sfz.problems();
        EXPECT_FALSE (sfz.problems().contains ("not understood")) << c.opcodes << "\n" << sfz.problems();

        for (const int velocity : { 127, 100, 64, 32 })
        {
            const auto angle = juce::MathConstants<double>::pi * 0.25 * (1.0 + c.pan);
            const auto base = SfzParser::playLevelDecibels + c.fixedDecibels + decibels (c.velocityGain (velocity));
            const auto [left, right] = noteLevel (presetOf (sound), 69, velocity);

            EXPECT_NEAR (left, base + decibels (std::cos (angle) + 1.0e-12), 0.5) << c.opcodes << ", velocity " << velocity;

            if (c.pan > -1.0)
                EXPECT_NEAR (right, base + decibels (std::sin (angle)), 0.5) << c.opcodes << ", velocity " << velocity;
            else
                EXPECT_LT (right, -80.0) << c.opcodes;
        }
    }
}

TEST (SfzLevel, EightFullScaleNotesAtVelocity100StayBelowFullScale)
{
    SfzFolder sfz;
    fullScaleSine (sfz, "sine.wav");
    const auto sound = sfz.load ("<region> sample=sine.wav pitch_keycenter=69 loop_mode=loop_continuous");
    ASSERT_EQ (presetOf (sound).getNumRegions(), 1) << sfz.problems();

    // Notes that start together in phase: their peaks meet.
    Renderer renderer (presetOf (sound), rate);
    juce::MidiBuffer events;

    for (const int note : { 57, 60, 62, 64, 65, 67, 69, 72 })
        noteOn (events, 0, note, 100.0f / 127.0f);

    const auto out = renderer.render ((int) (1.0 * rate), events);
    EXPECT_GT (out.getMagnitude (0, 0, out.getNumSamples()), 0.3f);
    EXPECT_LT (out.getMagnitude (0, 0, out.getNumSamples()), 1.0f);
    EXPECT_LT (out.getMagnitude (1, 0, out.getNumSamples()), 1.0f);
}

TEST (SfzLevel, TheLevelLawsAreSavedWithTheSound)
{
    SfzFolder sfz;
    fullScaleSine (sfz, "sine.wav");
    const auto sound = sfz.load ("<region> sample=sine.wav amp_velcurve_10=0.5 pan=30");
    ASSERT_EQ (presetOf (sound).getNumRegions(), 1) << sfz.problems();

    const auto file = sfz.folder.get().getChildFile ("saved.sound");
    ASSERT_TRUE (sound->saveToFile (file));
    const auto reloaded = Sound::loadFromFile (file);
    ASSERT_NE (reloaded, nullptr);

    const auto& before = presetOf (sound).getRegion (0)->getLevel();
    const auto& after = presetOf (reloaded).getRegion (0)->getLevel();
    EXPECT_TRUE (after.isEqualPowerPan());
    ASSERT_EQ (after.getVelocityGains().size(), before.getVelocityGains().size());

    for (size_t v = 0; v < before.getVelocityGains().size(); ++v)
        EXPECT_NEAR (after.getVelocityGains()[v], before.getVelocityGains()[v], 1.0e-6f) << v;
}

TEST (SfzPitchEnvelope, PitchegOpcodesBendTheNoteAsTheFormatSays)
{
    struct Case
    {
        const char* opcodes;
        double from, to;            // seconds
        double expectedSemitones;   // relative to the played note
    };

    const Case cases[] = {
        { "", 0.13, 0.17, 0.0 },
        // Up an octave over 0.3 s and held there.
        { "pitcheg_depth=1200 pitcheg_attack=0.3", 0.13, 0.17, 6.0 },
        { "pitcheg_depth=1200 pitcheg_attack=0.3", 0.35, 0.48, 12.0 },
        // At once down seven semitones, then back over 0.3 s to none.
        { "pitcheg_depth=-700 pitcheg_decay=0.3 pitcheg_sustain=0", 0.005, 0.03, -6.6 },
        { "pitcheg_depth=-700 pitcheg_decay=0.3 pitcheg_sustain=0", 0.35, 0.48, 0.0 },
        // Half of the depth held; the delay lengthens the attack.
        { "pitcheg_depth=1200 pitcheg_delay=0.1 pitcheg_attack=0.05 pitcheg_decay=0.05 pitcheg_sustain=50", 0.35, 0.48, 6.0 },
    };

    for (const auto& c : cases)
    {
        SfzFolder sfz;
        fullScaleSine (sfz, "sine.wav");
        const auto sound = sfz.load (juce::String ("<region> sample=sine.wav pitch_keycenter=69 ") + c.opcodes);
        ASSERT_EQ (presetOf (sound).getNumRegions(), 1) << c.opcodes << "\n" << sfz.problems();
        EXPECT_EQ (presetOf (sound).getRegion (0)->getParams().getParamValue<bool> (Region::pitchEnvelopeOn),
                   juce::String (c.opcodes).isNotEmpty()) << c.opcodes;

        Renderer renderer (presetOf (sound), rate);
        juce::MidiBuffer events;
        noteOn (events, 0, 69);
        const auto out = renderer.render ((int) (0.5 * rate), events);
        const auto hz = tone::frequencyOf (out, 0, (int) (c.from * rate), (int) (c.to * rate), rate);

        ASSERT_GT (hz, 0.0) << c.opcodes;
        EXPECT_NEAR (tone::semitones (hz, 441.0), c.expectedSemitones, 0.5) << c.opcodes << ", " << c.from << " s to " << c.to << " s";
    }
}

} // namespace SfzLevelTestFile
