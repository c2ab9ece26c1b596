// What an SFZ file may cost before it is read: definitions that double themselves, includes of
// devices, pipes and files outside the instrument's folder, and overlong or countless "$" names.
// Each is refused with a reason, at once and in bounded memory.

#include "plugin/virorov/import/SfzParser.h"
#include "plugin/virorov/import/SfzPreprocessor.h"
#include "support/KVTestUtils.h"
#include "support/RawNames.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace SfzBudgetsTestFile
{

using KVVirorov::SfzPreprocessor;

namespace
{
    /** Generous: each of these used to take minutes, never end or exhaust memory (longer in
        the sanitized builds, which run the parser many times slower). */
    constexpr double atOnceSeconds = 5.0 * kvtest::sanitizedSlowdown;

    juce::File fuzzInput (const char* name)
    {
        return juce::File (KV_TEST_FIXTURES).getChildFile ("fuzz/sfz").getChildFile (name);
    }

    /** The most memory the process has held (kB) since the last reset. */
    long peakKilobytes()
    {
        std::ifstream status ("/proc/self/status");
        std::string word;

        while (status >> word)
            if (word == "VmHWM:" && status >> word)
                return std::stol (word);

        return 0;
    }

    void resetPeak()
    {
        std::ofstream ("/proc/self/clear_refs") << "5";
    }

    /** The preprocessed text of a file with its problems, how long it took and how much memory
        it held beyond what was held before. */
    struct Outcome
    {
        juce::String text;
        juce::String problems;
        double seconds = 0;
        long extraMegabytes = 0;
    };

    Outcome preprocess (const juce::File& sfz)
    {
        resetPeak();
        const auto before = peakKilobytes();
        const auto start = std::chrono::steady_clock::now();

        Outcome outcome;
        juce::StringArray problems;
        outcome.text = SfzPreprocessor (problems).process (sfz);
        outcome.seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        outcome.extraMegabytes = (peakKilobytes() - before) / 1024;
        outcome.problems = problems.joinIntoString ("\n");
        return outcome;
    }

    juce::File write (const juce::File& file, const std::string& content)
    {
        file.getParentDirectory().createDirectory();
        EXPECT_TRUE (file.replaceWithText (juce::String::fromUTF8 (content.data(), (int) content.size())));
        return file;
    }
}

TEST (SfzBudgets, DefinitionsThatDoubleThemselvesStopAtTheSizeLimit)
{
    // Forty definitions of 64 MiB each: more than 2 GB if they were all held.
    const auto outcome = preprocess (fuzzInput ("KVF-4_define_bomb.sfz"));

    EXPECT_TRUE (outcome.problems.contains ("grows past 64 MB with its definitions")) << outcome.problems;
    EXPECT_LT (outcome.seconds, atOnceSeconds);
    EXPECT_LT (outcome.extraMegabytes, 512);
    EXPECT_FALSE (outcome.text.contains ("<region>"));   // the rest is skipped
}

TEST (SfzBudgets, OnlyRegularFilesInsideTheInstrumentsFolderAreIncluded)
{
    kvtest::TempFolder temp;
    const auto folder = temp / "instrument";
    const auto at = [&folder] (const char* path) { return folder.getChildFile (path); };
    write (temp / "outside.sfz", "<region> sample=secret.wav\n");
    write (at ("parts/inside.sfz"), "<region> sample=inside.wav");
    ASSERT_EQ (::mkfifo (at ("pipe.sfz").getFullPathName().toRawUTF8(), 0600), 0);
    ASSERT_TRUE ((temp / "outside.sfz").createSymbolicLink (at ("out-link.sfz"), true));
    ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (at ("zero-link.sfz"), true));
    ASSERT_TRUE (at ("parts/inside.sfz").createSymbolicLink (at ("in-link.sfz"), true));
    ASSERT_TRUE (at ("pipe.sfz").createSymbolicLink (at ("pipe-link.sfz"), true));

    struct Case { const char* include; const char* problem; };
    const Case cases[] = {
        { "/dev/zero",          "\"/dev/zero\" lies outside the instrument's folder" },
        { "../outside.sfz",     "\"../outside.sfz\" lies outside the instrument's folder" },
        { "out-link.sfz",       "\"out-link.sfz\" lies outside the instrument's folder" },
        { "zero-link.sfz",      "\"zero-link.sfz\" lies outside the instrument's folder" },
        { "pipe.sfz",           "\"pipe.sfz\" was not included: it is not a regular file" },
        { "pipe-link.sfz",      "\"pipe-link.sfz\" was not included: it is not a regular file" },
    };

    for (const auto& c : cases)
    {
        const auto sfz = write (at ("main.sfz"), std::string ("#include \"") + c.include + "\"\n<region> sample=a.wav\n");
        const auto outcome = preprocess (sfz);

        EXPECT_TRUE (outcome.problems.contains (c.problem)) << c.include << "\n" << outcome.problems;
        EXPECT_LT (outcome.seconds, atOnceSeconds) << c.include;
        EXPECT_EQ (outcome.text.trim(), "<region> sample=a.wav") << c.include;   // the rest is read
    }

    // The instrument's own parts are included, through a link as well.
    const auto sfz = write (at ("main.sfz"), "#include \"parts/inside.sfz\"\n#include \"in-link.sfz\"\n");
    const auto outcome = preprocess (sfz);
    EXPECT_EQ (outcome.text.trim(), "<region> sample=inside.wav\n<region> sample=inside.wav") << outcome.problems;
    EXPECT_TRUE (outcome.problems.isEmpty()) << outcome.problems;

    // The found input itself, on the way the sampler imports it.
    const auto start = std::chrono::steady_clock::now();
    KVVirorov::SfzParser parser;
    EXPECT_NE (parser.load (fuzzInput ("KVF-9_include_dev_zero.sfz")), nullptr);
    EXPECT_LT (std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count(), atOnceSeconds);
    EXPECT_TRUE (parser.getProblems().joinIntoString ("\n").contains ("\"/dev/zero\" lies outside the instrument's folder"))
        << parser.getProblems().joinIntoString ("\n");
}

// An include that leads, through a link, to a part whose name is not UTF-8 (a Latin-1 disk) is
// skipped with the sentence that names it; no path is made from a guess at its name, and the
// part stays as it is.
TEST (SfzBudgets, AnIncludeThatLeadsToANameThatIsNotUtf8IsToldAndSkipped)
{
    kvtest::TempFolder temp;
    const auto folder = temp / "instrument";
    ASSERT_TRUE (folder.createDirectory());
    ASSERT_TRUE (kvtest::writeRawNamed (folder, "\xe9t\xe9.sfz", "<region> sample=summer.wav\n"));
    ASSERT_EQ (::symlink ("\xe9t\xe9.sfz", folder.getChildFile ("summer.sfz").getFullPathName().toRawUTF8()), 0);

    const auto outcome = preprocess (write (folder.getChildFile ("main.sfz"), "#include \"summer.sfz\"\n<region> sample=a.wav\n"));

    const auto replacement = juce::String::charToString ((juce::juce_wchar) 0xfffd);
    const auto sentence = "instrument/" + replacement + "t" + replacement + ".sfz has a name this program cannot read";
    EXPECT_TRUE (outcome.problems.contains (sentence + " (\"summer.sfz\" skipped)")) << outcome.problems;
    EXPECT_EQ (outcome.text.trim(), "<region> sample=a.wav");
    EXPECT_TRUE (kvtest::rawNamedExists (folder, "\xe9t\xe9.sfz"));
}

TEST (SfzBudgets, AnSfzFileThatIsNoRegularFileIsNotRead)
{
    kvtest::TempFolder temp;
    const auto pipe = temp / "pipe.sfz";
    ASSERT_EQ (::mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);

    for (const auto& file : { juce::File ("/dev/zero"), pipe })
    {
        const auto outcome = preprocess (file);
        EXPECT_TRUE (outcome.problems.contains ("was not read: it is not a regular file")) << outcome.problems;
        EXPECT_TRUE (outcome.text.isEmpty());
        EXPECT_LT (outcome.seconds, atOnceSeconds);
    }
}

TEST (SfzBudgets, OverlongAndCountlessNamesCostTheirLength)
{
    kvtest::TempFolder temp;

    // The two inputs of the quadratic-names finding: a 200,000-character name, and 200,000
    // distinct undefined names on one line.
    const std::string longName = "<region> sample=a.wav key=$" + std::string (200000, 'a');
    std::string manyNames;

    for (int i = 0; i < 200000; ++i)
        manyNames += (i > 0 ? " $u" : "$u") + std::to_string (i);

    const auto longOutcome = preprocess (write (temp / "long_name.sfz", longName));
    EXPECT_LT (longOutcome.seconds, atOnceSeconds);
    EXPECT_TRUE (longOutcome.problems.contains ("\"$aaaaaaaaaaaaaaaaaaaaaaa...\" is longer than 256 characters"))
        << longOutcome.problems.substring (0, 1000);
    EXPECT_TRUE (longOutcome.text.trim().toStdString() == longName);   // kept as it is

    const auto manyOutcome = preprocess (write (temp / "undefined_names.sfz", manyNames));
    EXPECT_LT (manyOutcome.seconds, atOnceSeconds);
    EXPECT_TRUE (manyOutcome.problems.contains ("$u0 is not defined"));
    EXPECT_LE (juce::StringArray::fromLines (manyOutcome.problems).size(), SfzPreprocessor::maxProblems);
    EXPECT_TRUE (manyOutcome.text.trim().toStdString() == manyNames);

    // A definition of such a name is refused as well.
    const auto defineOutcome = preprocess (write (temp / "long_define.sfz", "#define $" + std::string (200000, 'b') + " 1\n"));
    EXPECT_LT (defineOutcome.seconds, atOnceSeconds);
    EXPECT_TRUE (defineOutcome.problems.contains ("#define name \"$bbbbbbbbbbbbbbbbbbbbbbb...\" is longer than 256 characters"))
        << defineOutcome.problems.substring (0, 1000);
}

TEST (SfzBudgets, NamesUpToTheLimitStillExpandAsBefore)
{
    kvtest::TempFolder temp;
    const std::string longest = "$" + std::string (SfzPreprocessor::maxNameLength, 'L');

    struct Case { std::string source, expected; };
    const Case cases[] = {
        { "#define $A 4\nkey=$A0",                     "key=40" },     // the longest defined name that starts there
        { "#define $A 4\n#define $A0 7\nkey=$A0",      "key=7" },
        { "#define $A 4\nx=$$A $ $A.wav",              "x=$4 $ 4.wav" },
        { "#define " + longest + " long\nx=" + longest, "x=long" },
        { "#define $B b\n#define $B $B$B$B\nx=$B",     "x=bbb" },      // redefined from its old value
    };

    for (const auto& c : cases)
    {
        const auto outcome = preprocess (write (temp / "names.sfz", c.source));
        EXPECT_EQ (outcome.text.trim().toStdString(), c.expected) << c.source;
        EXPECT_TRUE (outcome.problems.isEmpty()) << c.source << "\n" << outcome.problems;
    }
}

} // namespace SfzBudgetsTestFile
