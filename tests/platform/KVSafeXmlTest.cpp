#include "platform/KVSafeXml.h"
#include "support/BoundRows.h"
#include "support/KVBoundedRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace KVSafeXmlTestFile
{

namespace
{
    juce::MemoryBlock bytesOf (const std::string& text)
    {
        return { text.data(), text.size() };
    }

    juce::String nested (int depth)
    {
        // Built as a std::string: each append to a juce::String measures the whole text first,
        // which at this depth takes seconds, and under the thread sanitizer outlasts the bound.
        std::string text;
        text.reserve ((size_t) depth * 8 + 64);

        text += "<root>";
        for (int i = 1; i < depth; ++i)
            text += "<a>";
        for (int i = 1; i < depth; ++i)
            text += "</a>";
        text += "</root>";
        return juce::String (text);
    }

    /** What AudioProcessor::copyXmlToBinary writes: magic, length, text, a zero byte. */
    juce::MemoryBlock binaryState (const std::string& text, juce::uint32 magic = 0x21324356)
    {
        juce::MemoryOutputStream out;
        out.writeInt ((int) magic);
        out.writeInt ((int) text.size());
        out.write (text.data(), text.size());
        out.writeByte (0);
        return out.getMemoryBlock();
    }

    juce::File fixture (const char* relativePath)
    {
        return juce::File (KV_TEST_FIXTURES).getChildFile (relativePath);
    }
}

//==============================================================================
// Hostile texts are refused with a reason before the framework's reader sees them; each read
// runs in a child that a loop, a stack overflow or a runaway allocation would end.
TEST (KVSafeXmlDeathTest, HostileTextsAreRefusedQuicklyWithAReason)
{
    GTEST_FLAG_SET (death_test_style, "threadsafe");

    const std::pair<const char*, std::string> cases[] = {
        { "processing instruction in content", "<FILTERGRAPH><?x?>b</FILTERGRAPH>" },
        { "processing instruction in a child", "<?xml version=\"1.0\"?><a><b><?php x ?></b></a>" },
        { "truncated UTF-8", "<r>\xff" },
        { "truncated two-byte sequence", "<r>\xc3" },
        { "overlong form", "<r>\xc0\xaf</r>" },
        { "surrogate", "<r>\xed\xa0\x80</r>" },
        { "beyond U+10FFFF", "<r>\xf4\x90\x80\x80</r>" },
        { "unterminated tag", "<r a=\"1" },
        { "unterminated comment", "<r><!-- </r>" },
        { "unterminated CDATA", "<r><![CDATA[ </r>" },
        // The framework's reader leaves these tags half-way and reads on from inside them.
        { "attribute without a value", "<r><a b=\"1\" c\"<?x?>d\"/></r>" },
        { "attribute without blanks before it", "<r><a b=\"1\"c=\"<?x?>\"/></r>" },
        { "quote in a closing tag", "<r><a></a \"><?x?>b\"></r>" },
        { "'&' that starts no reference", "<r>&x <a b=\"x;<?y?>c\"/></r>" },
        { "'&' without its ';' in a value", "<r><a b=\"&x\" c=\";<?y?>d\"/></r>" },
        // A document type declaration is refused whatever it holds: the framework expands its
        // entities (markup and nesting included), and a quote inside it once ended it in one
        // place for a check and in another for the framework's reader.
        { "document type with a quoted '<'", "<!DOCTYPE x \"<\"> <q a=\">> <r><?p?>y\"/>" },
        { "plain document type", "<!DOCTYPE r><r/>" },
        { "document type after the declaration", "<?xml version=\"1.0\"?><!DOCTYPE r SYSTEM \"r.dtd\"><r/>" },
        { "undeclared entity", "<r>&e;</r>" },
        { "processing instruction after the root", "<r/><?x?>" },
        { "declared entity holding markup", "<!DOCTYPE r [<!ENTITY e \"<x><?y?>b</x>\">]><r>&e;</r>" },
        { "nested declared entities", "<!DOCTYPE r [<!ENTITY a \"xxxxxxxxxxxxxxxx\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">"
                                      "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;\">]>"
                                      "<r a=\"&d;&d;&d;&d;&d;&d;&d;&d;\">&d;&d;&d;&d;</r>" },
    };

    for (const auto& [what, text] : cases)
    {
        EXPECT_EXIT (kvtest::runBounded ([&text = text]
        {
            const auto bytes = bytesOf (text);
            juce::String error;
            return KVSafeXml::parse (bytes.getData(), bytes.getSize(), error) == nullptr && error.isNotEmpty();
        }), ::testing::ExitedWithCode (0), "") << what;
    }

    for (const int depth : { 257, 10000, 200000 })
    {
        EXPECT_EXIT (kvtest::runBounded ([depth]
        {
            juce::String error;
            return KVSafeXml::parse (nested (depth), error) == nullptr && error.contains ("nested");
        }), ::testing::ExitedWithCode (0), "") << depth;
    }
}

TEST (KVSafeXmlDeathTest, TheFuzzFindingsAreRefused)
{
    GTEST_FLAG_SET (death_test_style, "threadsafe");

    for (const auto* path : { "fuzz/kgraph/KVF-1_pi_in_content.kgraph", "fuzz/kgraph/KVF-1_fuzzer_timeout.kgraph",
                              "fuzz/kgraph/KVF-2_invalid_utf8.kgraph", "fuzz/sound_xml/KVF-1_pi_in_content.sound",
                              "fuzz/sound_xml/KVF-2_invalid_utf8.sound", "fuzz/sound_xml/KVF-2_fuzzer_crash.sound",
                              "fuzz/kgraph/KVF-13_pi_after_broken_tag.kgraph", "fuzz/sound_xml/KVF-13_pi_after_broken_tag.sound",
                              "fuzz/kgraph/KVF-13b_doctype_pi.kgraph", "fuzz/sound_xml/KVF-13b_doctype_pi.sound" })
    {
        ASSERT_TRUE (fixture (path).existsAsFile()) << path;

        EXPECT_EXIT (kvtest::runBounded ([path]
        {
            juce::String error;
            return KVSafeXml::parseFile (fixture (path), error) == nullptr && error.isNotEmpty();
        }), ::testing::ExitedWithCode (0), "") << path;
    }
}

//==============================================================================
TEST (KVSafeXml, WellFormedDocumentsParseAsTheFrameworkReadsThem)
{
    const std::pair<const char*, std::string> cases[] = {
        { "declaration and a processing instruction before the root",
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<?style x?>\n<r a=\"1\"/>" },
        { "byte-order mark", "\xef\xbb\xbf<r a=\"1\"/>" },
        { "comments, CDATA and quotes that look like markup",
          "<r a=\"&lt;?x?> > />\" b='\"'><!-- <?x?> <a> --><![CDATA[<?x?><b>]]><c/></r>" },
        { "multi-byte UTF-8", "<r a=\"\xc3\xa9\xe2\x82\xac\xf0\x9f\x8e\xb9\">\xe6\x97\xa5</r>" },
        { "text ends at a zero byte", std::string ("<r a=\"1\"/>\0<?x?>\xff", 17) },
        { "references, blank lines between attributes",
          "<r a=\"&lt;&amp;&#10;&#x41;&quot;\"\r\n   b='2' >&gt;&apos;<c d=\"1\" /></r >" },
    };

    for (const auto& [what, text] : cases)
    {
        const auto bytes = bytesOf (text);
        juce::String error;
        const auto root = KVSafeXml::parse (bytes.getData(), bytes.getSize(), error);
        ASSERT_NE (root, nullptr) << what << ": " << error;
        EXPECT_TRUE (error.isEmpty()) << what;
        EXPECT_EQ (root->getTagName(), "r") << what;
    }

    juce::String error;
    EXPECT_NE (KVSafeXml::parse (nested (256), error), nullptr) << error;
    EXPECT_NE (KVSafeXml::parse (juce::String::fromUTF8 ("<r a=\"\xc3\xa9\"/>"), error), nullptr) << error;
}

TEST (KVSafeXml, TheTreeIsTheOneTheFrameworkBuildsFromTheSameText)
{
    // Texts of our own (the framework's reader is safe on them): the elements, attributes in
    // their order, text elements only where a run of text holds more than blanks, CDATA as
    // text elements of their own, comments dropped, references resolved.
    const char* texts[] = {
        "<r a=\"1\" b=\"two\" c=\"&lt;&amp;&#10;&#x41;&quot;\"/>",
        "<r>\n  <a/>\n  text &amp; more <!-- c --> after\n  <b x='1'>inner</b>tail</r>",
        "<r><a>   </a><![CDATA[<raw> & ]]><![CDATA[]]>x<![CDATA[ ]]></r>",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<!-- head --><r>\r\nline\r\nnext\rlast</r>",
        "<KVVirorovSound name=\"\xc3\xa9t\xc3\xa9\"><Region lo=\"0\" hi=\"127\"/><Region lo=\"1\"/><Preset/></KVVirorovSound>",
    };

    for (const auto* text : texts)
    {
        juce::String error;
        const auto ours = KVSafeXml::parse (text, std::strlen (text), error);
        const auto framework = juce::parseXML (juce::String::fromUTF8 (text));
        ASSERT_NE (ours, nullptr) << text << ": " << error;
        ASSERT_NE (framework, nullptr) << text;
        EXPECT_TRUE (ours->isEquivalentTo (framework.get(), false)) << text << "\nours:\n" << ours->toString()
                                                                    << "\nframework:\n" << framework->toString();
    }

    // A wide tree is linked in one pass (each append walks the list the framework keeps).
    std::string wide = "<r>";
    for (int i = 0; i < 200000; ++i)
        wide += "<a/>";
    wide += "</r>";
    juce::String error;
    const auto root = KVSafeXml::parse (wide.data(), wide.size(), error);
    ASSERT_NE (root, nullptr) << error;
    EXPECT_EQ (root->getNumChildElements(), 200000);
}

TEST (KVSafeXml, SizeAndDepthAreParameters)
{
    KVSafeXml::Limits small;
    small.maxBytes = 10;
    small.maxDepth = 2;

    juce::String error;
    EXPECT_NE (KVSafeXml::parse ("<r><a/></r>", error), nullptr);
    EXPECT_EQ (KVSafeXml::parse ("<r><a/></r>", error, small), nullptr);
    EXPECT_TRUE (error.contains ("larger")) << error;

    small.maxBytes = 100;
    EXPECT_NE (KVSafeXml::parse ("<r><a/></r>", error, small), nullptr) << error;
    EXPECT_EQ (KVSafeXml::parse ("<r><a><b/></a></r>", error, small), nullptr);
    EXPECT_TRUE (error.contains ("nested")) << error;

    small.maxAttributes = 2;
    EXPECT_NE (KVSafeXml::parse ("<r a='1' b='2'/>", error, small), nullptr) << error;
    EXPECT_EQ (KVSafeXml::parse ("<r a='1' b='2' c='3'/>", error, small), nullptr);
    EXPECT_TRUE (error.contains ("attributes")) << error;

    const juce::TemporaryFile temporary (".xml");
    const auto file = temporary.getFile();
    file.replaceWithText ("<r>" + juce::String::repeatedString ("x", 200) + "</r>");
    EXPECT_EQ (KVSafeXml::parseFile (file, error, small), nullptr);
    EXPECT_TRUE (error.contains ("larger")) << error;
    EXPECT_NE (KVSafeXml::parseFile (file, error), nullptr) << error;
    file.deleteFile();

    EXPECT_EQ (KVSafeXml::parseFile (file, error), nullptr);
    EXPECT_TRUE (error.isNotEmpty());
}

//==============================================================================
namespace
{
    /** A start tag with count attributes named from first on, each with an empty value. */
    std::string elementWithAttributes (const std::string& tag, int first, int count)
    {
        std::string text = "<" + tag;
        for (int i = first; i < first + count; ++i)
            text += " a" + std::to_string (i) + "=\"\"";
        return text + "/>";
    }

    /** A root holding count attributes in all, named from 0 (distinct) or from 0 again in
        each element (repeated), at most perElement to an element. */
    std::string attributes (int count, int perElement, bool distinct)
    {
        std::string text = "<r>";
        for (int done = 0; done < count; done += perElement)
            text += elementWithAttributes ("e", distinct ? done : 0, std::min (perElement, count - done));
        return text + "</r>";
    }
}

// Each resource a document can cost is bounded: the input that reaches a bound is read, and
// one more element, attribute, name or byte of text is refused with a reason that names it.
TEST (KVSafeXml, EachCountIsBounded)
{
    const KVSafeXml::Limits defaults;

    kvtest::expectEachBound<KVSafeXml::Limits, std::string> ({
        { "elements", {}, defaults.maxElements, [] (int n)
          {
              std::string text = "<r>";
              text.reserve ((size_t) n * 4 + 8);
              for (int i = 1; i < n; ++i)
                  text += "<a/>";
              return text + "</r>";
          }, "elements" },
        { "attributes of one element", {}, defaults.maxAttributes,
          [] (int n) { return elementWithAttributes ("r", 0, n); }, "attributes" },
        { "attributes in all", {}, (int) defaults.maxTotalAttributes,
          [per = defaults.maxAttributes] (int n) { return attributes (n, per, false); }, "attributes in all" },
        { "element names", {}, defaults.maxElementNames, [] (int n)
          {
              std::string text = "<r>";
              for (int i = 1; i < n; ++i)
                  text += "<e" + std::to_string (i) + "/>";
              return text + "</r>";
          }, "distinct element names" },
        { "attribute names", {}, defaults.maxAttributeNames,
          [per = defaults.maxAttributes] (int n) { return attributes (n, per, true); }, "distinct attribute names" },
        { "text", [] (KVSafeXml::Limits& l, int n) { l.maxTextBytes = n; }, 1000, [] (int n)
          {
              // Values and text runs (CDATA too) count together.
              return "<r a=\"" + std::string (100, 'v') + "\"><![CDATA[" + std::string (100, 'c') + "]]>"
                     + std::string ((size_t) n - 200, 't') + "</r>";
          }, "texts and values" },
    }, [] (const std::string& text, const KVSafeXml::Limits& limits, juce::String& error)
    {
        return KVSafeXml::parse (text.data(), text.size(), error, limits) != nullptr;
    });
}

TEST (KVSafeXml, BinaryStatesAreReadAsTheFrameworkWritesThem)
{
    juce::String error;
    const auto good = binaryState ("<Delay-Settings Mix=\"0.5\"/>");
    const auto root = KVSafeXml::parseBinaryState (good.getData(), good.getSize(), error);
    ASSERT_NE (root, nullptr) << error;
    EXPECT_EQ (root->getStringAttribute ("Mix"), "0.5");

    const juce::MemoryBlock refused[] = {
        binaryState ("<Delay-Settings Mix=\"0.5\"/>", 0x12345678),
        binaryState ("<Delay-Settings Mix=\"0.5\"><?x?>b</Delay-Settings>"),
        binaryState ("<Delay-Settings Mix=\"0.5\">\xff"),
        binaryState (""),
        juce::MemoryBlock (8, true),
    };

    for (const auto& state : refused)
    {
        EXPECT_EQ (KVSafeXml::parseBinaryState (state.getData(), state.getSize(), error), nullptr);
        EXPECT_TRUE (error.isNotEmpty());
    }

    EXPECT_EQ (KVSafeXml::parseBinaryState (nullptr, 0, error), nullptr);
}

TEST (KVSafeXml, SingleLineTextIsTheFrameworksAndNeverCrashesOnMixedContent)
{
    const auto frameworkLine = [] (const juce::XmlElement& e)
    {
        return e.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
    };

    // Elements the framework writes safely come out byte for byte as it writes them.
    for (const char* text : { "<PLUGIN name=\"Dexed\" uid=\"12\"/>",
                              "<PLUGIN name=\"A &amp; B\"><STATE>abc</STATE><MidiLearn><LearnParam CC=\"7\"/></MidiLearn></PLUGIN>",
                              "<A><B><C x=\"&lt;1&gt;\"/></B></A>" })
    {
        SCOPED_TRACE (text);
        juce::String error;
        const auto e = KVSafeXml::parse (juce::String (text), error);
        ASSERT_NE (e, nullptr) << error;
        EXPECT_EQ (KVSafeXml::toSingleLine (*e), frameworkLine (*e));
    }

    // Text followed by an element with children of its own: the framework's writer reaches a
    // null line break there. The safe form reads back as the same tree.
    juce::String error;
    const auto mixed = KVSafeXml::parse (juce::String ("<FILTER>text &amp; more<MidiLearn><LearnParam CC=\"1\"/></MidiLearn>tail</FILTER>"), error);
    ASSERT_NE (mixed, nullptr) << error;

    const auto line = KVSafeXml::toSingleLine (*mixed);
    EXPECT_FALSE (line.containsChar ('\n'));
    const auto back = KVSafeXml::parse (line, error);
    ASSERT_NE (back, nullptr) << error;
    EXPECT_TRUE (back->isEquivalentTo (mixed.get(), false)) << line;
}

} // namespace KVSafeXmlTestFile
