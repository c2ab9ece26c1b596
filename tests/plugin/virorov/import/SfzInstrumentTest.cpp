// SFZ instruments as their authors wrote them: the levels above a region, the samples' own
// metadata beside the opcodes, loops, paths, numbers and keys as SFZ files spell them, regions
// for moments the sampler does not have, and problems listed once.

#include "support/plugin/ImportFixture.h"

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace SfzInstrumentTestFile
{

using namespace importing;

namespace
{
    // The rate at which notes are rendered. A sample of 0.2 s has 8820 frames, the number that the
    // loop and end markers below are held to.
    constexpr double rate = 44100.0;

    /** How often each line of the problem list contains the text. */
    int linesWith (const SfzParser& parser, const juce::String& text)
    {
        int n = 0;

        for (const auto& line : parser.getProblems())
            n += line.contains (text) ? 1 : 0;

        return n;
    }

    // Lists the root keys in the order of the regions. As key= sets the root too, the list shows
    // in one comparison which regions were kept, in which order and how often.
    std::vector<int> rootsOf (const Preset& preset)
    {
        std::vector<int> roots;

        for (auto* region : preset.getRegions())
            roots.push_back (param (*region, Region::rootKey));

        return roots;
    }

    /** A note held for the given time on the preset, without the loop crossfade. */
    juce::AudioBuffer<float> hold (Preset& preset, int note, double seconds)
    {
        // Sets the parameter on the preset itself, so it stays at zero after the call. With a
        // crossfade the frames around the loop's ends would be blended, which would blur the
        // checks of pitch and level.
        preset.getParams().setParamValue<float> (Preset::crossfadeAmount, 0.0f);
        Renderer renderer (preset, rate);
        juce::MidiBuffer events;
        // There is no note-off, so the note is still held when the rendering ends.
        noteOn (events, 0, note);
        return renderer.render ((int) (seconds * rate), events);
    }
}

TEST (SfzInstrument, TheOpcodesWinOverTheSamplesOwnValuesWhereverTheyAreGiven)
{
    juce::StringPairArray metadata;
    // Values unlike the defaults, so that each can be traced to the file. Detune is in cents, so
    // -20 becomes a fine tune of -0.2 semitones, and the last loop frame 2999 becomes a marker at
    // 3000.
    metadata.set ("MidiUnityNote", "62");
    metadata.set ("LowNote", "30");
    metadata.set ("HighNote", "90");
    metadata.set ("LowVelocity", "10");
    metadata.set ("HighVelocity", "100");
    metadata.set ("Detune", "-20");
    metadata.set ("NumSampleLoops", "1");
    metadata.set ("Loop0Start", "1000");
    metadata.set ("Loop0End", "2999");

    // An SFZ text and the values that the single region must end up with.
    struct Case
    {
        const char* sfz;
        int root, keyLow, keyHigh, velocityLow, velocityHigh;
        float fineTune;
        uint loopStart, loopEnd;
        Region::tLoopMode mode;
    };

    // An opcode replaces only what it names. With lovel=20 the upper velocity stays at the file's
    // 100; with loop_start=8 the loop still ends at 3000; key=50 sets the root and both ends of
    // the key range. no_loop turns the looping off but leaves the loop markers in place.
    const Case cases[] = {
        // The file alone.
        { "<region> sample=x.wav", 62, 30, 90, 10, 100, -0.2f, 1000, 3000, Region::Continuous },
        // Opcodes before the sample, in the region.
        { "<region> loop_start=4 loop_end=124 sample=x.wav", 62, 30, 90, 10, 100, -0.2f, 4, 125, Region::Continuous },
        { "<region> tune=5 lovel=20 pitch_keycenter=64 sample=x.wav", 64, 30, 90, 20, 100, 0.05f, 1000, 3000, Region::Continuous },
        // Opcodes in the group, the sample in the region.
        { "<group> pitch_keycenter=70 lokey=40 loop_mode=no_loop <region> sample=x.wav", 70, 40, 90, 10, 100, -0.2f, 1000, 3000, Region::None },
        { "<group> key=50 hivel=90 loop_start=8 <region> sample=x.wav", 50, 50, 50, 10, 90, -0.2f, 8, 3000, Region::Continuous },
        // The sample in the group, opcodes after it in the region.
        { "<group> sample=x.wav <region> hikey=80 tune=-3", 62, 30, 80, 10, 100, -0.03f, 1000, 3000, Region::Continuous },
    };

    for (const auto& c : cases)
    {
        SfzFolder sfz;
        sfz.sample ("x.wav", 441.0, 0.2, metadata);
        const auto sound = sfz.load (c.sfz);
        ASSERT_EQ (presetOf (sound).getNumRegions(), 1) << c.sfz << "\n" << sfz.problems();
        const auto& r = *presetOf (sound).getRegion (0);

        EXPECT_EQ (param (r, Region::rootKey), c.root) << c.sfz;
        EXPECT_EQ (param (r, Region::keyLow), c.keyLow) << c.sfz;
        EXPECT_EQ (param (r, Region::keyHigh), c.keyHigh) << c.sfz;
        EXPECT_EQ (param (r, Region::velocityLow), c.velocityLow) << c.sfz;
        EXPECT_EQ (param (r, Region::velocityHigh), c.velocityHigh) << c.sfz;
        // An opcode replaces the file's detune and is not added to it: tune=5 over -20 gives 0.05,
        // where a sum would give -0.15.
        EXPECT_FLOAT_EQ (value (r, Region::fineTune), c.fineTune) << c.sfz;
        EXPECT_EQ (marker (r, Region::loopStart), c.loopStart) << c.sfz;
        EXPECT_EQ (marker (r, Region::loopEnd), c.loopEnd) << c.sfz;
        EXPECT_EQ (r.getLoopMode(), c.mode) << c.sfz;
    }
}

TEST (SfzInstrument, GlobalAndMasterOpcodesReachEveryRegionBelowThem)
{
    SfzFolder sfz;
    sfz.sample ("a.wav");

    // The levels set overlapping opcodes. For the first region lokey is 20, the master's value
    // over the global 10, and hikey is 90, the group's value over the global 100; release and
    // volume come down from the global header untouched.
    const auto sound = sfz.load ("<global> ampeg_release=2 lokey=10 hikey=100 volume=-6\n"
                                 "<master> lokey=20 tune=10\n"
                                 "<group> hikey=90\n"
                                 "<region> sample=a.wav\n"
                                 "<region> sample=a.wav lokey=30\n"
                                 "<master> pitch_keycenter=40\n"
                                 "<region> sample=a.wav\n"
                                 "<global>\n"
                                 "<region> sample=a.wav\n");
    auto& preset = presetOf (sound);
    ASSERT_EQ (preset.getNumRegions(), 4) << sfz.problems();

    // The values that tell which levels were in force when a region was read; the rows follow the
    // order of the regions in the text.
    struct Expected { int keyLow, keyHigh, root; float release, fineTune, gain; };
    const Expected expected[] = {
        { 20, 90, 60, 2.0f, 0.1f, 0.501f },     // region over group over master over global
        { 30, 90, 60, 2.0f, 0.1f, 0.501f },
        { 10, 100, 40, 2.0f, 0.0f, 0.501f },    // a new master ends the group and the master before
        { 0, 127, 60, 0.125f, 0.0f, 1.0f },     // a new global ends all of them
    };

    for (int i = 0; i < 4; ++i)
    {
        const auto& r = *preset.getRegion (i);
        const auto& e = expected[i];
        EXPECT_EQ (param (r, Region::keyLow), e.keyLow) << i;
        EXPECT_EQ (param (r, Region::keyHigh), e.keyHigh) << i;
        EXPECT_EQ (param (r, Region::rootKey), e.root) << i;
        EXPECT_FLOAT_EQ (value (r, Region::releaseTime_sec), e.release) << i;
        EXPECT_FLOAT_EQ (value (r, Region::fineTune), e.fineTune) << i;
        // -6 dB is a factor of 10^(-6/20), about 0.5012, which the table rounds to 0.501; hence
        // the tolerance.
        EXPECT_NEAR (value (r, Region::gain), e.gain, 0.001) << i;
    }
}

TEST (SfzInstrument, LoopsRunFromTheirFirstToTheirLastFrame)
{
    // 441 Hz repeats every 100 frames at 44.1 kHz: a loop of whole periods keeps the pitch,
    // a loop one frame short raises it.
    struct Case { const char* sfz; uint loopStart, loopEnd; };

    // Without loop points the loop is the whole sample, 0 to 8820. loop_end names the last frame
    // played, so 99 gives a marker at 100, a loop of exactly one period. The spellings without an
    // underscore mean the same opcodes. From 4020 to the end there are 4800 frames, 48 whole
    // periods.
    const Case cases[] = {
        { "<region> sample=a.wav pitch_keycenter=69 loop_mode=loop_continuous", 0, 8820 },
        { "<region> sample=a.wav pitch_keycenter=69 loop_mode=loop_sustain", 0, 8820 },
        { "<region> sample=a.wav pitch_keycenter=69 loop_mode=loop_continuous loop_start=0 loop_end=99", 0, 100 },
        { "<region> sample=a.wav pitch_keycenter=69 loopmode=loop_continuous loopstart=1000 loopend=1099", 1000, 1100 },
        { "<region> sample=a.wav pitch_keycenter=69 loop_mode=loop_continuous loop_start=4020", 4020, 8820 },
    };

    for (const auto& c : cases)
    {
        SfzFolder sfz;
        sfz.sample ("a.wav", 441.0, 0.2);
        const auto sound = sfz.load (c.sfz);
        ASSERT_EQ (presetOf (sound).getNumRegions(), 1) << c.sfz;
        const auto& r = *presetOf (sound).getRegion (0);
        EXPECT_EQ (marker (r, Region::loopStart), c.loopStart) << c.sfz;
        EXPECT_EQ (marker (r, Region::loopEnd), c.loopEnd) << c.sfz;
        EXPECT_EQ (marker (r, Region::end), 8820u) << c.sfz;      // every frame of the sample

        // Held well past the sample's end, the note sounds on at the sample's pitch, at the
        // level of an SFZ note (the 0.5 sine mixed below full scale, centred by the
        // equal-power pan): most of its steady RMS.
        const auto steady = 0.5 * std::pow (10.0, SfzParser::playLevelDecibels / 20.0) * std::sqrt (0.5) * std::sqrt (0.5);
        // The sample lasts only 0.2 s at its root key, so what sounds from 0.35 s on comes from
        // the loop. A note that stopped at the sample's end would fail on its level.
        const auto out = hold (presetOf (sound), 69, 0.6);
        EXPECT_GT (tone::rms (out, 0, (int) (0.35 * rate), (int) (0.55 * rate)), 0.8 * steady) << c.sfz;
        // For the loops of 100 frames, losing one frame would give 44100 / 99, about 445.5 Hz,
        // which is 0.17 semitones sharp and well outside the tolerance.
        EXPECT_NEAR (tone::semitones (tone::frequencyOf (out, 0, (int) (0.35 * rate), (int) (0.55 * rate), rate), 441.0),
                     0.0, 0.05) << c.sfz;
    }
}

TEST (SfzInstrument, SamplePathsFindTheFileWhateverItsLetterCase)
{
    SfzFolder sfz;
    sfz.sample ("Drums/Kick.WAV");
    sfz.sample ("Pads/x.wav");
    sfz.sample ("y.wav");

    // Each key marks one way to a file: 36 and 37 share a path in the wrong letter case, 38 needs
    // the default path, and 39 is found only if that path no longer applies.
    const auto sound = sfz.load ("<region> sample=Drums/kick.wav key=36\n"
                                 "<region> sample=Drums/kick.wav key=37\n"
                                 "<control> default_path=Pads/\n"
                                 "<region> sample=x.wav key=38\n"
                                 "<control>\n"    // a new <control> starts without a default path
                                 "<region> sample=y.wav key=39\n");
    auto& preset = presetOf (sound);
    EXPECT_EQ (rootsOf (preset), (std::vector<int> { 36, 37, 38, 39 })) << sfz.problems();
    // Three samples for four regions, as the two regions of the kick share one.
    EXPECT_EQ (sound->getNumSamples(), 3);
    // The same misspelt path is used twice but reported once, and the line gives the name as it
    // stands on disk.
    EXPECT_EQ (linesWith (*sfz.parser, "letter case"), 1) << sfz.problems();
    EXPECT_EQ (linesWith (*sfz.parser, "Kick.WAV"), 1) << sfz.problems();
}

TEST (SfzInstrument, NumbersAndKeysAreReadAsSfzFilesWriteThem)
{
    struct Case { const char* opcodes; int index; double expected; };

    // Middle C, c4, is 60, so db4 is 61, eb3 is 51 and Bb2 is 46, with the letters in either case.
    // Tuning is in cents: -12.5 gives -0.125 semitones. A lokey of -1 beside a valid hikey starts
    // the range at 0. Whole numbers may carry a decimal point, even with nothing after it.
    const Case cases[] = {
        { "key=db4", Region::rootKey, 61 },
        { "pitch_keycenter=eb3", Region::rootKey, 51 },
        { "pitch_keycenter=Bb2", Region::rootKey, 46 },
        { "lokey=-1 hikey=40", Region::keyLow, 0 },
        { "tune=-12.5", Region::fineTune, -0.125 },
        { "tune=+7", Region::fineTune, 0.07 },
        { "transpose=1.0", Region::transpose, 1 },
        { "lovel=64.0", Region::velocityLow, 64 },
        { "hivel=100.", Region::velocityHigh, 100 },
        { "offset=50.0", Region::start, 50 },
    };

    for (const auto& c : cases)
    {
        SfzFolder sfz;
        sfz.sample ("a.wav");
        const auto sound = sfz.load (juce::String ("<region> sample=a.wav ") + c.opcodes);
        ASSERT_EQ (presetOf (sound).getNumRegions(), 1) << c.opcodes;
        const auto& r = *presetOf (sound).getRegion (0);
        // Reads the result in the form its kind is kept in: the two tunings as floats, the start
        // as a frame marker, the others as whole numbers.
        const double actual = c.index == Region::fineTune || c.index == Region::transpose ? (double) value (r, c.index)
                            : c.index == Region::start ? (double) marker (r, c.index)
                                                       : (double) param (r, c.index);
        EXPECT_NEAR (actual, c.expected, 1.0e-6) << c.opcodes << "\n" << sfz.problems();
        // These spellings are ordinary ones, so being understood is not enough: they must not be
        // listed as problems either.
        EXPECT_TRUE (sfz.problems().isEmpty()) << c.opcodes << "\n" << sfz.problems();
    }

    // A region that no key plays is not one that every key plays.
    SfzFolder sfz;
    sfz.sample ("a.wav");
    const auto sound = sfz.load ("<region> sample=a.wav key=60\n<region> sample=a.wav key=-1\n"
                                 "<region> sample=a.wav lokey=-1 hikey=-1 pitch_keycenter=62\n");
    // The third region gives a root of 62, so it would show up in the list if it were kept. Both
    // unplayable regions share the single line checked next.
    EXPECT_EQ (rootsOf (presetOf (sound)), (std::vector<int> { 60 })) << sfz.problems();
    EXPECT_EQ (linesWith (*sfz.parser, "no key plays"), 1) << sfz.problems();
}

TEST (SfzInstrument, RegionsForMomentsTheSamplerDoesNotHaveAreLeftOut)
{
    SfzFolder sfz;
    sfz.sample ("a.wav");

    // Keys 61 and 71 go, as they sound on a release or a controller. Of the pairs at 63 and 64 the
    // first stays. Switch c1 is used first, so 65 stays once, and 66 stays because 24 is the same
    // key. Controller 64 rests at 0, which drops 67 and keeps 68; controller 7 is set to 100,
    // which keeps 69 and drops 70.
    const auto sound = sfz.load ("<control> set_cc7=100\n"
                                 "<group> sample=a.wav\n"
                                 "<region> key=60\n"
                                 "<region> key=61 trigger=release\n"
                                 "<region> key=61 trigger=release\n"
                                 "<region> key=62 trigger=attack\n"
                                 "<group> sample=a.wav seq_length=2\n"
                                 "<region> key=63 seq_position=1\n"
                                 "<region> key=63 seq_position=2\n"
                                 "<region> key=64 lorand=0 hirand=0.5\n"
                                 "<region> key=64 lorand=0.5 hirand=1\n"
                                 "<group> sample=a.wav sw_lokey=24 sw_hikey=26\n"
                                 "<region> key=65 sw_last=c1\n"
                                 "<region> key=65 sw_last=d1\n"
                                 "<region> key=66 sw_last=24\n"
                                 "<group> sample=a.wav\n"
                                 "<region> key=67 locc64=64 hicc64=127\n"
                                 "<region> key=68 locc64=0 hicc64=63\n"
                                 "<region> key=69 locc7=64\n"
                                 "<region> key=70 hicc7=64\n"
                                 "<region> key=71 on_locc1=0 on_hicc1=127\n"
                                 "<region> key=72 group=1 off_by=2\n");
    auto& preset = presetOf (sound);
    // A root listed twice would mean that both regions of a pair were kept. Key 72 stays although
    // its off_by is reported, since only the cutting off is lost and not the note.
    EXPECT_EQ (rootsOf (preset), (std::vector<int> { 60, 62, 63, 64, 65, 66, 68, 69, 72 })) << sfz.problems();

    // Each kind is named once, with where it was first met.
    for (const auto* kind : { "trigger=release", "round-robin", "key-switched", "controller", "off_by" })
        EXPECT_EQ (linesWith (*sfz.parser, kind), 1) << kind << "\n" << sfz.problems();

    EXPECT_EQ (linesWith (*sfz.parser, "test.sfz:4:"), 1) << sfz.problems();

    // The switch the instrument names as its first wins over the first one used.
    const auto named = sfz.load ("<global> sw_default=d1 sample=a.wav\n"
                                 "<region> key=65 sw_last=c1\n"
                                 "<region> key=66 sw_last=d1\n");
    // The default switch is d1, so now the region at c1 is left out, though it comes first in the
    // text.
    EXPECT_EQ (rootsOf (presetOf (named)), (std::vector<int> { 66 })) << sfz.problems();
}

TEST (SfzInstrument, EachProblemIsListedOnceWithItsLine)
{
    SfzFolder sfz;
    sfz.sample ("a.wav");

    const auto sound = sfz.load ("<control> label_cc7=Main Volume Knob label_key60=Big Drum\n"
                                 "<sample> name=embedded.wav data=\n"
                                 "UklGRiQAAABXQVZFZm10IBAAAAABAAEA\n"
                                 "RKwAAIhYAQACABAAZGF0YQAAAAA=\n"
                                 "QUJD/DEF+GHI\n"
                                 "<group> lovel=300 fil_type=lpf_2p\n"
                                 "<region> sample=a.wav key=60 three stray words\n"
                                 "<region> sample=a.wav key=61\n"
                                 "<region> sample=a.wav key=62\n");
    const auto& parser = *sfz.parser;
    // None of the problems costs a region: the three import in spite of the group's lovel=300 and
    // the stray words.
    EXPECT_EQ (rootsOf (presetOf (sound)), (std::vector<int> { 60, 61, 62 })) << sfz.problems();

    // The text of a label runs on over its spaces, so its later words are no stray words.
    EXPECT_EQ (linesWith (parser, "Volume"), 0) << sfz.problems();
    EXPECT_EQ (linesWith (parser, "Knob"), 0) << sfz.problems();
    EXPECT_EQ (linesWith (parser, "Drum"), 0) << sfz.problems();
    // One piece from each line of the data. The last line has "/" and "+" in it and still must not
    // be read as SFZ text.
    EXPECT_EQ (linesWith (parser, "UklGR"), 0) << sfz.problems();
    EXPECT_EQ (linesWith (parser, "QUJD"), 0) << sfz.problems();
    EXPECT_EQ (linesWith (parser, "AAAA"), 0) << sfz.problems();
    EXPECT_EQ (linesWith (parser, "<sample>"), 1) << sfz.problems();
    // The value belongs to the group and reaches three regions, yet it is reported once, at the
    // line where it was written.
    EXPECT_EQ (linesWith (parser, "test.sfz:6: lovel=300"), 1) << sfz.problems();
    EXPECT_EQ (linesWith (parser, "fil_type"), 1) << sfz.problems();
    // The first stray word stands for the run: it is quoted with its line, and the words after it
    // are not listed one by one.
    EXPECT_EQ (linesWith (parser, "test.sfz:7: \"three\""), 1) << sfz.problems();
    EXPECT_EQ (linesWith (parser, "stray"), 0) << sfz.problems();
}

TEST (SfzInstrument, MalformedFilesImportWithoutHangingOrCrashing)
{
    SfzFolder sfz;
    sfz.sample ("a.wav", 441.0, 0.05);

    // The pieces the random files are made of: headers whole and broken, opcodes without a value
    // or a number, values outside their ranges or not finite, and valid ones that let some regions
    // get as far as a sample.
    const juce::StringArray words {
        "<region>", "<group>", "<master>", "<global>", "<control>", "<sample>", "<curve>", "<", ">", "<>",
        "sample=a.wav", "sample=A.WAV", "sample=", "sample=missing.wav", "sample=../", "default_path=", "default_path=/",
        "key=-1", "key=", "hikey=-1", "lokey=-1", "key=cb-1", "key=db", "key=b", "key=#", "lovel=1e9", "tune=-.",
        "loop_mode=loop_continuous", "loopmode=loop_sustain", "loop_start=4294967295", "loop_end=4294967295",
        "loopend=-1", "end=-1", "end=0", "offset=1e30", "count=99999", "trigger=release", "seq_position=nan",
        "lorand=-inf", "sw_last=", "sw_last=c-1", "sw_default=zz", "locc=5", "locc999999999=5", "hicc64=x",
        "on_locc", "set_cc=1", "set_cc99999=1", "off_by=", "label_cc1=", "label_cc1=a b c", "pan=1e400",
        "volume=-1e400", "=", "==", "//", "/", "a/b=c", "\t", "x",
    };

    // The seed is fixed, so each run builds the same 200 files and a failure can be repeated.
    juce::Random random (1425);

    for (int file = 0; file < 200; ++file)
    {
        juce::String text;

        // A file has 1 to 30 lines. The number is drawn once, before the loop, and does not change
        // while the lines are written.
        for (int line = 0, lines = 1 + random.nextInt (30); line < lines; ++line)
        {
            // Up to five pieces on a line, with a space after about half of them. The others run
            // into the next piece, which gives joins such as "key=<region>" that a list of whole
            // opcodes would not contain.
            for (int w = 0, n = random.nextInt (6); w < n; ++w)
                text << words[random.nextInt (words.size())] << (random.nextBool() ? " " : "");

            text << "\n";
        }

        SfzParser parser;
        const auto sound = parser.load (sfz.text ("fuzz.sfz", text));
        // However broken the text, loading gives a sound with one preset, even if no region could
        // be made; a failure prints the text that caused it.
        ASSERT_NE (sound, nullptr) << text;
        ASSERT_EQ (sound->getNumPresets(), 1) << text;

        // A region whose sample is missing must be left out and not kept without one.
        for (auto* region : sound->getPreset (0)->getRegions())
            EXPECT_NE (region->getSample(), nullptr) << text;
    }

    // A group of very many opcodes over very many regions stays quick.
    juce::MemoryOutputStream big;
    big << "<group> sample=a.wav";

    // The same opcode 20000 times in one group. Applying them anew to each of the 5000 regions
    // below would take 100 million steps, the cost that this part is there to notice.
    for (int i = 0; i < 20000; ++i)
        big << " tune=" << (i % 100);

    for (int i = 0; i < 5000; ++i)
        big << "\n<region> key=" << (i % 128);

    // The time runs from here, so it covers writing the file as well as parsing it.
    const auto started = juce::Time::getMillisecondCounterHiRes();
    SfzParser parser;
    const auto sound = parser.load (sfz.text ("big.sfz", big.toString()));
    ASSERT_NE (sound, nullptr);
    // The keys repeat after 127, so many regions share a key, and none of them may be dropped for
    // that.
    EXPECT_EQ (sound->getPreset (0)->getNumRegions(), 5000);
    // A generous limit, stretched further for builds with sanitizers, so a slow machine does not
    // fail the test.
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - started, 60000.0 * kvtest::sanitizedSlowdown);   // "does not hang"
}

} // namespace SfzInstrumentTestFile
