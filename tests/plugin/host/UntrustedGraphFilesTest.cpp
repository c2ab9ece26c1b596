// Effect-chain documents built to hurt the reader (a processing instruction that made the XML
// reader loop for ever, a truncated UTF-8 sequence, a base-64 state that asked for 2^64 - 1
// bytes) are refused or loaded without the bad part, quickly and in bounded memory.

#include "HostTestSupport.h"

#include "support/KVBoundedRun.h"

#include <gtest/gtest.h>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace UntrustedGraphFilesTestFile
{

using namespace kvtest;

namespace
{
    juce::File fixture (const juce::String& relativePath)
    {
        return juce::File (KV_TEST_FIXTURES).getChildFile (relativePath);
    }

    struct UntrustedGraphFilesDeathTest : public ::testing::Test
    {
        HostSandbox sandbox;
    };
}

TEST_F (UntrustedGraphFilesDeathTest, BrokenDocumentsAreRefusedAndLeaveTheGraphAlone)
{
    GTEST_FLAG_SET (death_test_style, "threadsafe");

    for (const auto* name : { "KVF-1_pi_in_content.kgraph", "KVF-1_fuzzer_timeout.kgraph", "KVF-2_invalid_utf8.kgraph",
                              "KVF-13_pi_after_broken_tag.kgraph", "KVF-13b_doctype_pi.kgraph" })
    {
        const auto file = fixture ("fuzz/kgraph/" + juce::String (name));
        ASSERT_TRUE (file.existsAsFile()) << name;

        EXPECT_EXIT (runBounded ([&file]
        {
            auto chain = makeChain (5);
            putPlugin (chain, 0, testPlugin ("Stays"));
            FilterGraph graph (chain, false);
            settle (graph);

            const auto result = graph.loadDocument (file);
            const auto stays = chain.getChild (0).getChildWithName (FX::Ids::plugin).getProperty (FX::Ids::name);
            return result.getErrorMessage() == "Not a valid filter graph file" && stays.toString() == "Stays";
        }), ::testing::ExitedWithCode (0), "") << name;
    }
}

TEST_F (UntrustedGraphFilesDeathTest, AStateThatIsNotBase64IsLeftOutAndTheRestLoads)
{
    GTEST_FLAG_SET (death_test_style, "threadsafe");

    // The fuzzer's own document also holds a raw control character in its state, which no
    // XML may hold: the whole document is refused.
    const std::pair<const char*, bool> findings[] = { { "KVF-3_base64_count.kgraph", true },
                                                      { "KVF-3_fuzzer_crash.kgraph", false } };

    for (const auto& [name, loads] : findings)
    {
        const auto file = fixture ("fuzz/kgraph/" + juce::String (name));
        ASSERT_TRUE (file.existsAsFile()) << name;

        EXPECT_EXIT (runBounded ([&file, loads = loads]
        {
            auto chain = makeChain (5);
            FilterGraph graph (chain, true);
            const auto result = graph.loadDocument (file);
            return loads ? result.wasOk() : result.getErrorMessage() == "Not a valid filter graph file";
        }), ::testing::ExitedWithCode (0), "") << name;
    }

    // The plug-in of a slot whose state is refused keeps the state it has.
    EXPECT_EXIT (runBounded ([]
    {
        auto chain = makeChain (5);
        putPlugin (chain, 0, testPlugin ("Kept"));
        FilterGraph reference (chain, false);
        settle (reference);
        const auto id = reference.createXml (nullptr)->getChildByAttribute ("slotID", "1")->getStringAttribute ("filterID");

        const auto doc = juce::parseXML ("<FILTERGRAPH><FILTER slotID='1' filterID='" + id + "'><STATE>-1.</STATE></FILTER>"
                                         "</FILTERGRAPH>");
        auto fresh = makeChain (5);
        FilterGraph graph (fresh, false);
        graph.fromXml (doc.get(), false, false);

        auto* plugin = graph.getProcessorForNode (1);
        return plugin != nullptr && plugin->getName() == "Kept";
    }), ::testing::ExitedWithCode (0), "");
}

} // namespace UntrustedGraphFilesTestFile
