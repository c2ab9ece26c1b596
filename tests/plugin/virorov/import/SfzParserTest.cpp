// SFZ instruments: the tokenizer, the opcodes on regions and groups, sample paths, #define and
// #include, the samples' own metadata, bad input, and what the imported sound plays.

#include "plugin/virorov/import/SfzParser.h"
#include "support/plugin/ImportFixture.h"

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace SfzParserTestFile
{

using namespace importing;
using KVVirorov::SfzParser;

namespace
{
    double hz (int note) { return kvtest::midiToHz (note); }

    std::vector<std::pair<juce::String, juce::String>> tokensOf (const juce::String& line)
    {
        std::queue<SfzParser::tToken> queue;
        SfzParser::tokenizeLine (line, 1, queue);
        std::vector<std::pair<juce::String, juce::String>> tokens;

        // The queue can only be read from its front, so each token is copied out before the pop
        // that destroys it.
        for (; ! queue.empty(); queue.pop())
            tokens.emplace_back (queue.front().name, queue.front().value);

        return tokens;
    }
}

TEST (SfzParser, TokenizesHeadersOpcodesPathsAndComments)
{
    using Tokens = std::vector<std::pair<juce::String, juce::String>>;

    // A value keeps its blanks until a word with "=" follows, a header opens or a comment starts:
    // in "sample=Grand Piano/C4 soft.wav lokey=58" the path ends before "lokey". Backslashes in
    // paths come out as forward slashes. A single slash is part of a path but cuts off any other
    // value together with the rest of its line, so "lokey=60/comment hikey=70" gives one token.
    // Headers and stray words travel in the same queue under the names HEADER and BADTOKEN.
    const std::pair<const char*, Tokens> cases[] = {
        { "sample=Grand Piano/C4 soft.wav lokey=58", { { "sample", "Grand Piano/C4 soft.wav" }, { "lokey", "58" } } },
        { "sample=piano\\c4.wav", { { "sample", "piano/c4.wav" } } },
        { "sample=/abs/a b.wav hikey=9", { { "sample", "/abs/a b.wav" } , { "hikey", "9" } } },
        { "sample=a.wav // soft layer", { { "sample", "a.wav" } } },
        { "sample=a.wav <region> sample=b.wav", { { "sample", "a.wav" }, { "HEADER", "region" }, { "sample", "b.wav" } } },
        { "<region>sample=a.wav key=60", { { "HEADER", "region" }, { "sample", "a.wav" }, { "key", "60" } } },
        { "  <group>  lovel=10\thivel=20  ", { { "HEADER", "group" }, { "lovel", "10" }, { "hivel", "20" } } },
        { "lokey=60/comment hikey=70", { { "lokey", "60" } } },
        { "// a whole line of comment", {} },
        { "junk <control> default_path=My Samples\\ <region>",
          { { "BADTOKEN", "junk" }, { "HEADER", "control" }, { "default_path", "My Samples/" }, { "HEADER", "region" } } },
        { "<>", { { "HEADER", "" } } },
        { "=5 a==b", { { "", "5" }, { "a", "=b" } } },
        { "", {} },
    };

    for (const auto& [line, expected] : cases)
        EXPECT_EQ (tokensOf (line), expected) << line;

    // Lines are counted from 1, whatever ends them.
    const juce::String text ("<region>\r\nkey=60\rlovel=1\n\nhivel=2");
    // The last argument tells the stream not to copy the bytes, so the text must stay alive and
    // unchanged for as long as the stream is read.
    juce::MemoryInputStream stream (text.toRawUTF8(), text.getNumBytesAsUTF8(), false);
    std::queue<SfzParser::tToken> queue;
    SfzParser::tokenizeFile (stream, queue);
    std::vector<int> lines;

    for (; ! queue.empty(); queue.pop())
        lines.push_back (queue.front().line);

    EXPECT_EQ (lines, (std::vector<int> { 1, 2, 3, 5 }));
}

// An embedded sample's data runs from its "=" to the next header, whatever its lines start
// with; elsewhere the same words are opcodes and comments as usual.
TEST (SfzParser, EmbeddedDataRunsOverLinesUpToTheNextHeader)
{
    using Tokens = std::vector<std::pair<juce::String, juce::String>>;

    // The opcode base64data gives a token named "data" with what stands on its own line, even when
    // that is empty, and each further line of data gives a BASE64 token with its blanks removed.
    // In the first case "//8A/w" must survive, as "/" is a base64 digit; in the second,
    // "name=x.wav" is swallowed as data because no header came before it. In the third, the
    // #define line is split into bad tokens, and the lines after it are read as a comment and an
    // opcode again.
    const std::pair<const char*, Tokens> cases[] = {
        { "<sample> name=a b.wav base64data=\n//8A/w\n  AB== <region> sample=a b.wav",
          { { "HEADER", "sample" }, { "name", "a b.wav" }, { "data", "" }, { "BASE64", "//8A/w" }, { "BASE64", "AB==" },
            { "HEADER", "region" }, { "sample", "a b.wav" } } },
        { "<sample> base64data=UklG Rg==\nname=x.wav\n<region>",
          { { "HEADER", "sample" }, { "data", "UklGRg==" }, { "BASE64", "name=x.wav" }, { "HEADER", "region" } } },
        { "<sample> name=x.wav\nbase64data=//8A\n#define $A 1\n// a comment\nlokey=1",
          { { "HEADER", "sample" }, { "name", "x.wav" }, { "data", "//8A" }, { "BADTOKEN", "#define" }, { "BADTOKEN", "$A" },
            { "BADTOKEN", "1" }, { "lokey", "1" } } },
        // Outside <sample> the data means nothing and ends at a blank.
        { "<region> base64data=AB // x\nlokey=1", { { "HEADER", "region" }, { "data", "AB" }, { "lokey", "1" } } },
        { "<region>\n//8A\nQUJD", { { "HEADER", "region" }, { "BADTOKEN", "QUJD" } } },
    };

    for (const auto& [text, expected] : cases)
    {
        // The stream below reads this string's bytes in place, so the string needs a name and a
        // lifetime of its own.
        const juce::String source (text);
        juce::MemoryInputStream stream (source.toRawUTF8(), source.getNumBytesAsUTF8(), false);
        std::queue<SfzParser::tToken> queue;
        SfzParser::tokenizeFile (stream, queue);
        Tokens tokens;

        for (; ! queue.empty(); queue.pop())
            tokens.emplace_back (queue.front().name, queue.front().value);

        EXPECT_EQ (tokens, expected) << text;
    }
}

TEST (SfzParser, ReadsIntegersAndKeysStrictly)
{
    // The value is compared only where ok is true; what a refused text leaves in the output is not
    // part of the contract tested here.
    struct IntegerCase { const char* text; long long minimum, maximum; bool ok; long long value; };

    // An empty text is accepted and reads as 0. Numbers outside the given range are refused, not
    // clamped, and the 23-digit one must be refused too, where a careless conversion would wrap
    // round into the range. A plus sign, a leading blank, a fraction or a trailing character each
    // spoil the whole text.
    for (const auto& c : { IntegerCase { "42", 0, 127, true, 42 },     IntegerCase { "-1", -1, 10, true, -1 },
                           IntegerCase { "", 0, 10, true, 0 },         IntegerCase { "128", 0, 127, false, 0 },
                           IntegerCase { "4294967295", 0, 4294967295LL, true, 4294967295LL },
                           IntegerCase { "4294967296", 0, 4294967295LL, false, 0 },
                           IntegerCase { "99999999999999999999999", 0, 4294967295LL, false, 0 },
                           IntegerCase { "1.5", 0, 10, false, 0 },     IntegerCase { "+1", 0, 10, false, 0 },
                           IntegerCase { "1-", 0, 10, false, 0 },      IntegerCase { " 1", 0, 10, false, 0 } })
    {
        long long value = 0;
        EXPECT_EQ (SfzParser::parseInteger (c.text, value, c.minimum, c.maximum), c.ok) << c.text;

        if (c.ok)
            EXPECT_EQ (value, c.value) << c.text;
    }

    struct KeyCase { const char* text; int key; };   // -1: refused

    // Octaves are numbered so that c-1 is 0, which makes a name 12 * (octave + 1) plus its step:
    // c#4 is 12 * 5 + 1 = 61 and eb4 is 60 + 3 = 63. The top is g9 = 120 + 7 = 127, so g#9 would
    // be 128 and is refused. Letters may be of either case.
    for (const auto& c : { KeyCase { "60", 60 }, KeyCase { "127", 127 }, KeyCase { "128", -1 }, KeyCase { "c4", 60 },
                           KeyCase { "C4", 60 }, KeyCase { "c#4", 61 }, KeyCase { "B3", 59 }, KeyCase { "a-1", 9 },
                           KeyCase { "c-1", 0 }, KeyCase { "g9", 127 }, KeyCase { "g#9", -1 }, KeyCase { "eb4", 63 },
                           KeyCase { "h4", -1 }, KeyCase { "c10", -1 }, KeyCase { "c-2", -1 }, KeyCase { "-5", -1 } })
    {
        // Starts outside the range of keys, so a parseKey that returned true without writing a key
        // would fail the comparison.
        unsigned char key = 200;
        EXPECT_EQ (SfzParser::parseKey (c.text, key), c.key >= 0) << c.text;

        if (c.key >= 0)
            EXPECT_EQ ((int) key, c.key) << c.text;
    }
}

TEST (SfzParser, OpcodesSetTheRegionParameters)
{
    SfzFolder sfz;
    // Has to be longer than the markers set below: the second region's end shows 22050 frames,
    // which leaves room for end=20000 and the loop up to 15000.
    sfz.sample ("a.wav", 441.0, 0.5);

    // The first region gives ordinary values, each different from its neighbours so that swapped
    // parameters would show. The second gives the special ones: a key name, an end of -1, and a
    // volume and a pan beyond what the region can hold.
    const auto sound = sfz.load ("<region> sample=a.wav lochan=2 hichan=9 lokey=c3 hikey=72 pitch_keycenter=62\n"
                                 "lovel=20 hivel=100 transpose=-12 tune=-25 pitch_keytrack=50 bend_up=1200 bend_down=-700\n"
                                 "offset=100 end=20000 loop_mode=loop_sustain loop_start=5000 loop_end=15000\n"
                                 "ampeg_attack=0.5 ampeg_decay=1.25 ampeg_sustain=40 ampeg_release=2 volume=-6 pan=-50\n"
                                 "<region> sample=a.wav key=c#4 count=3 end=-1 volume=-120 pan=250\n");
    auto& preset = presetOf (sound);
    // The preset takes its name from the SFZ file, without the extension.
    EXPECT_EQ (preset.getName(), "test");
    ASSERT_EQ (preset.getNumRegions(), 2);
    // Both regions name a.wav, which is loaded once and shared.
    EXPECT_EQ (sound->getNumSamples(), 1);

    const auto& r = *preset.getRegion (0);
    EXPECT_EQ (param (r, Region::channelLow), 2);
    EXPECT_EQ (param (r, Region::channelHigh), 9);
    EXPECT_EQ (param (r, Region::keyLow), 48);
    EXPECT_EQ (param (r, Region::keyHigh), 72);
    EXPECT_EQ (param (r, Region::rootKey), 62);
    EXPECT_EQ (param (r, Region::velocityLow), 20);
    EXPECT_EQ (param (r, Region::velocityHigh), 100);
    // transpose is in semitones and kept as it is, while tune and the bend ranges are in cents and
    // divided by 100: -25 becomes -0.25 and 1200 becomes 12. Percentages are divided by 100 too,
    // so a sustain of 40 is 0.4.
    EXPECT_FLOAT_EQ (value (r, Region::transpose), -12.0f);
    EXPECT_FLOAT_EQ (value (r, Region::fineTune), -0.25f);
    EXPECT_FLOAT_EQ (value (r, Region::pitchKeyTrack), 0.5f);
    EXPECT_FLOAT_EQ (value (r, Region::bendUp), 12.0f);
    EXPECT_FLOAT_EQ (value (r, Region::bendDown), -7.0f);
    EXPECT_EQ (marker (r, Region::start), 100u);
    EXPECT_EQ (marker (r, Region::end), 20000u);
    EXPECT_EQ (r.getLoopMode(), Region::Sustain);
    EXPECT_EQ (marker (r, Region::loopStart), 5000u);
    EXPECT_EQ (marker (r, Region::loopEnd), 15001u);  // SFZ names the loop's last frame
    EXPECT_FLOAT_EQ (value (r, Region::attackTime_sec), 0.5f);
    EXPECT_FLOAT_EQ (value (r, Region::decayTime_sec), 1.25f);
    EXPECT_FLOAT_EQ (value (r, Region::sustainLevel), 0.4f);
    EXPECT_FLOAT_EQ (value (r, Region::releaseTime_sec), 2.0f);
    // The region holds a linear gain, not decibels: 10^(-6 / 20) is about 0.501.
    EXPECT_NEAR (value (r, Region::gain), 0.501, 0.001);
    EXPECT_FLOAT_EQ (value (r, Region::pan), -0.5f);

    // A single key opcode sets both ends of the range and the root, here c#4 = 61. Giving a count
    // also makes the region a one-shot, although no loop_mode is written.
    const auto& s = *preset.getRegion (1);
    EXPECT_EQ (param (s, Region::keyLow), 61);
    EXPECT_EQ (param (s, Region::keyHigh), 61);
    EXPECT_EQ (param (s, Region::rootKey), 61);
    EXPECT_EQ (marker (s, Region::loopCount), 3u);
    EXPECT_EQ (s.getLoopMode(), Region::OneShot);
    EXPECT_EQ (marker (s, Region::end), 22050u);      // every frame plays
    // -120 dB would be a gain of 0.000001, but so low a volume is taken as exact silence.
    EXPECT_FLOAT_EQ (value (s, Region::gain), 0.0f);
    // 250 percent would be 2.5 and is held at 1, fully right. This clamping is silent, as the
    // empty problem list below confirms.
    EXPECT_FLOAT_EQ (value (s, Region::pan), 1.0f);
    EXPECT_TRUE (sfz.problems().isEmpty()) << sfz.problems();
}

TEST (SfzParser, GroupsGiveTheirOpcodesToTheirRegions)
{
    SfzFolder sfz;
    sfz.sample ("a.wav");
    sfz.sample ("b.wav");

    // The first group's opcodes reach both of its regions, and the second region replaces two of
    // them with its own. The second group sets only hikey, so anything left over from the first
    // would show in its regions.
    const auto sound = sfz.load ("<group> lokey=40 ampeg_release=1.5 offset=10\n"
                                 "<region> sample=a.wav\n"
                                 "<region> sample=b.wav lokey=45 offset=20\n"
                                 "<group> hikey=50\n"
                                 "<region> sample=a.wav\n"
                                 "<region> sample=./a.wav\n");
    auto& preset = presetOf (sound);
    ASSERT_EQ (preset.getNumRegions(), 4);

    EXPECT_EQ (param (*preset.getRegion (0), Region::keyLow), 40);
    EXPECT_FLOAT_EQ (value (*preset.getRegion (0), Region::releaseTime_sec), 1.5f);
    // A group's markers are positions in each of its regions' samples.
    EXPECT_EQ (marker (*preset.getRegion (0), Region::start), 10u);
    EXPECT_EQ (param (*preset.getRegion (1), Region::keyLow), 45);
    EXPECT_EQ (marker (*preset.getRegion (1), Region::start), 20u);

    // A new group starts from the defaults.
    EXPECT_EQ (param (*preset.getRegion (2), Region::keyLow), 0);
    EXPECT_EQ (param (*preset.getRegion (2), Region::keyHigh), 50);
    // The release a region has when nothing sets it, and not the 1.5 seconds of the group before.
    EXPECT_FLOAT_EQ (value (*preset.getRegion (2), Region::releaseTime_sec), 0.125f);

    // Regions naming one file share one sample, however the path is spelt.
    EXPECT_EQ (sound->getNumSamples(), 2);
    // Compares the sample objects themselves, not their paths, so two separate loads of one file
    // would fail.
    EXPECT_EQ (preset.getRegion (0)->getSample(), preset.getRegion (2)->getSample());
    EXPECT_EQ (preset.getRegion (0)->getSample(), preset.getRegion (3)->getSample());
}

TEST (SfzParser, SamplePathsAreRelativeToTheSfzFileWithEitherSlash)
{
    SfzFolder sfz;
    sfz.sample ("Kit/Samples/Snare Hit.wav");
    sfz.sample ("Kit/Samples/kick.wav");
    sfz.sample ("Shared/ride.wav");
    sfz.sample ("Kit/Library/Toms/tom.wav");

    // The SFZ file lies in Kit, so "..\Shared" leads to a folder beside it. default_path is put in
    // front of the sample names that come after it; the three regions above it must keep their
    // paths as written.
    const auto sound = sfz.load ("<region> sample=Samples\\Snare Hit.wav key=38\n"
                                 "<region> sample=Samples/kick.wav key=36\n"
                                 "<region> sample=..\\Shared\\ride.wav key=51\n"
                                 "<control> default_path=Library\\Toms\\\n"
                                 "<region> sample=tom.wav key=45\n",
                                 "Kit/kit.sfz");
    auto& preset = presetOf (sound);
    ASSERT_EQ (preset.getNumRegions(), 4) << sfz.problems();
    EXPECT_EQ (preset.getName(), "kit");

    // The stored paths stay relative to the SFZ file's folder and use forward slashes, and a
    // leading ".." is kept.
    const char* paths[] = { "Samples/Snare Hit.wav", "Samples/kick.wav", "../Shared/ride.wav", "Library/Toms/tom.wav" };

    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (preset.getRegion (i)->getSample()->getPath(), juce::String (paths[i]));

    EXPECT_TRUE (sfz.problems().isEmpty()) << sfz.problems();
}

TEST (SfzParser, DefinesAndIncludesAreExpandedFirst)
{
    SfzFolder sfz;
    sfz.sample ("Samples/low.wav");
    sfz.sample ("Samples/high.wav");
    // Works as a template: none of its three names is defined here, so their values come from
    // whichever file includes it at that moment.
    sfz.text ("parts/region.sfz", "<region> sample=$DIR/$NAME.wav key=$KEY // one region\n");
    // Including one file twice in a row is allowed, since the first pass has ended before the
    // second begins; only a file that includes itself while still open is refused. The include
    // path is resolved from the main SFZ file's folder, not from parts, where this file lies. $KEY
    // is 40 when it is redefined, so "$KEY1" must match the longer name, or it would become "401".
    sfz.text ("parts/both.sfz", "#define $NAME low\n#define $KEY 40\n#include \"parts/region.sfz\"\n"
                                "#define $NAME high\n#define $KEY $KEY1\n#include \"parts/region.sfz\"\n");

    // Definitions pass both ways: $DIR and $KEY1 are used inside the included files, and $KEY is
    // still 70 when the last region is read. Its $KEY1 must therefore give 70 and not "701".
    const auto sound = sfz.load ("#define $DIR Samples\n#define $KEY1 70\n#include \"parts/both.sfz\"\n<region> sample=Samples/high.wav key=$KEY1");
    auto& preset = presetOf (sound);
    ASSERT_EQ (preset.getNumRegions(), 3) << sfz.problems();
    EXPECT_EQ (preset.getRegion (0)->getSample()->getPath(), "Samples/low.wav");
    EXPECT_EQ (param (*preset.getRegion (0), Region::rootKey), 40);
    EXPECT_EQ (preset.getRegion (1)->getSample()->getPath(), "Samples/high.wav");
    EXPECT_EQ (param (*preset.getRegion (1), Region::rootKey), 70);
    EXPECT_EQ (param (*preset.getRegion (2), Region::rootKey), 70);
    EXPECT_TRUE (sfz.problems().isEmpty()) << sfz.problems();
}

TEST (SfzParser, ASamplesOwnLoopAndRootApplyUnlessOpcodesSayOtherwise)
{
    SfzFolder sfz;
    juce::StringPairArray metadata;
    metadata.set ("MidiUnityNote", "62");
    // The fraction counts in units of 1 / 2^32 of a semitone, so 2^31 = 2147483648 is one half.
    metadata.set ("MidiPitchFraction", "2147483648");   // half a semitone
    metadata.set ("NumSampleLoops", "1");
    metadata.set ("Loop0Start", "1000");
    // The stored end is the loop's last frame, while the region's marker is one past it, so 2999
    // becomes 3000.
    metadata.set ("Loop0End", "2999");
    sfz.sample ("looped.wav", 441.0, 0.2, metadata);

    juce::StringPairArray instrument;
    instrument.set ("LowNote", "30");
    instrument.set ("HighNote", "90");
    // In cents, so the region's fine tuning becomes -0.2 semitones.
    instrument.set ("Detune", "-20");
    sfz.sample ("detuned.wav", 441.0, 0.2, instrument);

    // The second region gives loop_mode before its sample, so opcodes already read must outlast
    // the metadata that arrives with the file. The bare <group> at the end drops the one_shot of
    // the group before it.
    const auto sound = sfz.load ("<region> sample=looped.wav\n"
                                 "<region> loop_mode=no_loop sample=looped.wav pitch_keycenter=70\n"
                                 "<group> loop_mode=one_shot <region> sample=looped.wav\n"
                                 "<group> <region> sample=detuned.wav\n");
    auto& preset = presetOf (sound);
    ASSERT_EQ (preset.getNumRegions(), 4) << sfz.problems();

    const auto& looped = *preset.getRegion (0);
    EXPECT_EQ (param (looped, Region::rootKey), 62);
    EXPECT_FLOAT_EQ (value (looped, Region::fineTune), 0.5f);
    // No opcode asks for a loop; the one stored in the file is enough to turn looping on.
    EXPECT_EQ (looped.getLoopMode(), Region::Continuous);
    EXPECT_EQ (marker (looped, Region::loopStart), 1000u);
    EXPECT_EQ (marker (looped, Region::loopEnd), 3000u);     // one past the stored end

    const auto& unlooped = *preset.getRegion (1);
    EXPECT_EQ (unlooped.getLoopMode(), Region::None);
    EXPECT_EQ (param (unlooped, Region::rootKey), 70);

    // A loop mode given by the group counts as given.
    EXPECT_EQ (preset.getRegion (2)->getLoopMode(), Region::OneShot);

    const auto& detuned = *preset.getRegion (3);
    // The region gives no keys of its own, so its range comes from the notes stored in the file.
    EXPECT_EQ (param (detuned, Region::keyLow), 30);
    EXPECT_EQ (param (detuned, Region::keyHigh), 90);
    EXPECT_FLOAT_EQ (value (detuned, Region::fineTune), -0.2f);
}

TEST (SfzParser, BadInputImportsWhatItCanAndReportsTheRest)
{
    SfzFolder sfz;
    sfz.sample ("good.wav");
    // A WAV header whose two sizes claim 0x7fffffff bytes although the file stops after 20. The
    // length is passed by hand so that the literal's closing zero is not written.
    writeBytes (sfz.folder / "broken.wav", juce::MemoryBlock ("RIFF\xff\xff\xff\x7f" "WAVEdata\xff\xff\xff\x7f", 20));
    // The include comes before the region, so the region is imported only if reading goes on after
    // the refused include.
    sfz.text ("loop.sfz", "#include \"loop.sfz\"\n<region> sample=good.wav key=71\n");
    // A cycle through two files: ping opens pong, and pong's attempt to open ping again is
    // refused. The region in pong must then appear once.
    sfz.text ("ping.sfz", "#include \"pong.sfz\"\n");
    sfz.text ("pong.sfz", "#include \"ping.sfz\"\n<region> sample=good.wav key=72\n");

    const auto sound = sfz.load ("<region> sample=good.wav key=60 fil_type=lpf_2p amp_veltrack=50 lokey=zz\n"
                                 "<region> sample=missing.wav key=61 // skipped with its region\n"
                                 "<region> sample=broken.wav key=62\n"
                                 "<global> ampeg_release=0.5\n"
                                 "<region> sample=good.wav key=63 lovel=130 tune=1000 offset=99999999999999999999999 "
                                 "volume=1e400 ampeg_attack=fast transpose=abc\n"
                                 "<curve> nonsense here\n"
                                 "#include \"loop.sfz\"\n"
                                 "#include \"ping.sfz\"\n"
                                 "#include \"nowhere.sfz\"\n"
                                 "#include loop.sfz\n"
                                 "#wobble\n"
                                 "<region> sample=good.wav key=$UNDEFINED\n");
    auto& preset = presetOf (sound);
    const auto problems = sfz.problems();

    // The root key serves as each region's label, as nearly every region above has a key of its
    // own. The order matters too: included regions stand where their #include stood.
    std::vector<int> roots;

    for (auto* region : preset.getRegions())
        roots.push_back (param (*region, Region::rootKey));

    // The region at key 60 with its good opcodes, the absurd one with what could be used,
    // the included ones once each, and the last one on the default root (its key was no key).
    EXPECT_EQ (roots, (std::vector<int> { 60, 63, 71, 72, 60 })) << problems;

    // Numbers out of range are handled in two ways. A lovel of 130, a tune of 1000 and the
    // oversized offset are refused and leave the defaults, whereas the volume of 1e400, more than
    // a double can hold, ends at the highest gain, 20.
    const auto& absurd = *preset.getRegion (1);
    EXPECT_EQ (param (absurd, Region::velocityLow), 0);
    EXPECT_FLOAT_EQ (value (absurd, Region::fineTune), 0.0f);
    EXPECT_EQ (marker (absurd, Region::start), 0u);
    EXPECT_FLOAT_EQ (value (absurd, Region::gain), 20.0f);
    EXPECT_FLOAT_EQ (value (absurd, Region::attackTime_sec), 0.0f);
    EXPECT_FLOAT_EQ (value (absurd, Region::transpose), 0.0f);

    for (auto expected : { "fil_type", "lokey=zz", "missing.wav", "broken.wav", "<curve>",
                           "lovel=130", "tune=1000", "offset=", "ampeg_attack=fast: not a number", "transpose=abc",
                           "\"nonsense\"", "\"loop.sfz\" includes itself", "\"ping.sfz\" includes itself",
                           "nowhere.sfz\" not found", "#include needs a file name in quotes", "#wobble",
                           "$UNDEFINED is not defined", "key=$UNDEFINED: value not accepted", "test.sfz:2:" })
        EXPECT_TRUE (problems.contains (expected)) << expected << "\n" << problems;
}

TEST (SfzParser, TextThatIsNotSfzGivesAnEmptyPresetAndAReason)
{
    SfzFolder sfz;
    juce::MemoryBlock garbage;
    // The fixed seed gives the same bytes on each run, so a failure can be repeated.
    juce::Random random (7);

    for (int i = 0; i < 20000; ++i)
    {
        const auto byte = (char) random.nextInt (256);
        garbage.append (&byte, 1);
    }

    const auto file = writeBytes (sfz.folder / "garbage.sfz", garbage);
    SfzParser parser;
    auto sound = parser.load (file);
    // Unreadable content is not a failure to load: the caller still gets a sound with one preset,
    // named after the file but without regions, and learns the reason from getProblems.
    ASSERT_NE (sound, nullptr);
    ASSERT_EQ (sound->getNumPresets(), 1);
    EXPECT_EQ (sound->getPreset (0)->getNumRegions(), 0);
    EXPECT_EQ (sound->getPreset (0)->getName(), "garbage");
    EXPECT_TRUE (parser.getProblems().joinIntoString ("\n").contains ("not a text file"));

    // Printable nonsense is read, and its problems are listed up to a limit.
    juce::MemoryOutputStream nonsense;

    // Each line holds a stray word, an unknown header and an unknown opcode, which gives far more
    // to complain about than the list may hold.
    for (int i = 0; i < 5000; ++i)
        nonsense << "word" << i << " <h" << i << "> op" << i << "=1\n";

    sound = parser.load (sfz.text ("nonsense.sfz", nonsense.toString()));
    ASSERT_NE (sound, nullptr);
    EXPECT_EQ (sound->getPreset (0)->getNumRegions(), 0);
    // The margin of three leaves room for closing entries, such as the one about more problems, on
    // top of the limit.
    EXPECT_LE (parser.getProblems().size(), SfzParser::maxProblems + 3);
    EXPECT_TRUE (parser.getProblems().joinIntoString ("\n").contains ("more problems"));

    // Text in a Latin code page still finds its samples.
    sfz.sample (juce::CharPointer_UTF8 ("Caf\xc3\xa9.wav"));
    // 0xe9 is the accented e in Latin-1, but followed by a full stop it is not valid UTF-8. The
    // name must be converted before it can match the file above, whose name holds the same letter
    // as the two bytes c3 a9. The 24 bytes leave out the closing zero.
    const auto latin = writeBytes (sfz.folder / "latin.sfz", juce::MemoryBlock ("<region> sample=Caf\xe9.wav", 24));
    sound = parser.load (latin);
    EXPECT_EQ (sound->getPreset (0)->getNumRegions(), 1) << parser.getProblems().joinIntoString ("\n");

    // Only a missing file fails.
    EXPECT_EQ (parser.load (sfz.folder / "absent.sfz"), nullptr);
}

TEST (SfzParser, TheImportedSoundPlaysTheRightSampleForEachKey)
{
    SfzFolder sfz;
    // Each file has a pitch of its own, so the pitch heard tells which sample played and how far
    // it was transposed.
    sfz.sample ("low.wav", hz (48), 0.5);
    sfz.sample ("mid.wav", hz (60), 0.5);
    sfz.sample ("high.wav", hz (72), 0.5);
    sfz.sample ("soft.wav", hz (84), 0.5);
    sfz.sample ("hard.wav", hz (86), 0.5);

    // The first three ranges meet without a gap or an overlap, at 53/54 and 65/66. The last two
    // share key 84 and divide it by velocity.
    const auto file = sfz.text ("play.sfz", "<group> ampeg_release=0.01\n"
                                            "<region> sample=low.wav lokey=0 hikey=53 pitch_keycenter=48\n"
                                            "<region> sample=mid.wav lokey=54 hikey=65 pitch_keycenter=60\n"
                                            "<region> sample=high.wav lokey=66 hikey=77 pitch_keycenter=c5\n"
                                            "<region> sample=soft.wav key=84 hivel=63\n"
                                            "<region> sample=hard.wav key=84 lovel=64 transpose=-2\n");
    Receiver receiver;
    AudioImporter importer (receiver.callback());
    // Goes through the importer, which hands the finished sound to the receiver's callback, so
    // this covers the whole way from file to played note and not the parser alone.
    ASSERT_TRUE (importer.importSfz (file));
    ASSERT_EQ (receiver.calls, 1);
    EXPECT_EQ (receiver.file, file);
    auto& preset = receiver.preset();
    EXPECT_EQ (preset.getParams().getParamValue<int> (Preset::lfo2SyncType), 1);

    // Each key plays its region's sample, transposed from the region's root.
    for (int note : { 40, 48, 53, 54, 60, 65, 66, 72, 77 })
        EXPECT_NEAR (tone::semitones (playedHz (preset, note), hz (note)), 0.0, 0.05) << note;

    // Velocity 0.3 is about 38 of 127 and falls to soft.wav, while 1.0 is 127 and falls to
    // hard.wav. The latter holds note 86, but key=84 makes 84 its root, so transpose=-2 brings it
    // down to the pitch of 84. The tolerance here is in hertz, under a hundredth of a semitone at
    // this pitch.
    EXPECT_NEAR (playedHz (preset, 84, 0.3f), hz (84), 0.5);
    EXPECT_NEAR (playedHz (preset, 84, 1.0f), hz (84), 0.5);   // hard.wav two semitones down
    // No region covers key 90, so nothing sounds and the measured frequency is 0.
    EXPECT_EQ (playedHz (preset, 90), 0.0);

    // A failed import returns false and must not call back, so the count stays at the one from the
    // import above.
    EXPECT_FALSE (importer.importSfz (sfz.folder / "absent.sfz"));
    EXPECT_EQ (receiver.calls, 1);
}

} // namespace SfzParserTestFile
