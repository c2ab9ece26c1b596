#include <gtest/gtest.h>

#include "plugin/virorov/params/TypedParamArray.h"
#include "support/CountingAllocator.h"

#include <limits>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace TypedParamTestFile
{

namespace
{
    using ull = unsigned long long;
    using uchar = unsigned char;

    /** One parameter of each type as the model's tables build them. */
    std::unique_ptr<Param> makeParam (const std::string& kind)
    {
        if (kind == "float")  return std::make_unique<TypedParam<float>> ("Filter Cutoff", 0, 5000.0f, juce::Range<float> (20.0f, 20000.0f));
        if (kind == "int")    return std::make_unique<TypedParam<int>> ("loopMode", 0, 1, juce::Range<int> (0, 3));
        if (kind == "uint")   return std::make_unique<TypedParam<unsigned int>> ("loopCount", 0, 7u, juce::Range<unsigned int> (0, 100));
        if (kind == "ull")    return std::make_unique<TypedParam<ull>> ("LFO 1 Routing Assignments", 0, 0ull,
                                                                         juce::Range<ull> (0, std::numeric_limits<ull>::max()));
        if (kind == "uchar")  return std::make_unique<TypedParam<uchar>> ("keyHigh", 0, (uchar) 100, juce::Range<uchar> (0, 127));
        if (kind == "bool")   return std::make_unique<TypedParam<bool>> ("polyphony", 0, false, TypedParam<bool>::normalizedRange);
        return nullptr;
    }

    /** The stored value as decimal text, whatever the type. */
    std::string valueText (const Param& p)
    {
        if (auto* f = dynamic_cast<const TypedParam<float>*> (&p))         return juce::String (f->getValue()).toStdString();
        if (auto* i = dynamic_cast<const TypedParam<int>*> (&p))           return std::to_string (i->getValue());
        if (auto* u = dynamic_cast<const TypedParam<unsigned int>*> (&p))  return std::to_string (u->getValue());
        if (auto* l = dynamic_cast<const TypedParam<ull>*> (&p))           return std::to_string (l->getValue());
        if (auto* c = dynamic_cast<const TypedParam<uchar>*> (&p))         return std::to_string ((int) c->getValue());
        if (auto* b = dynamic_cast<const TypedParam<bool>*> (&p))          return b->getValue() ? "true" : "false";
        return "?";
    }

    std::unique_ptr<juce::XmlElement> parse (const juce::String& text)
    {
        return juce::parseXML (text);
    }
}

//==============================================================================
// What a parameter of each type stores when its element carries a given "value": the
// round trip of in-range values, limiting to the range, and the 32-bit wrap rules.
struct XmlReadCase
{
    const char* kind;
    const char* valueAttribute;
    const char* expected;
};

class TypedParamXmlRead : public ::testing::TestWithParam<XmlReadCase> {};

TEST_P (TypedParamXmlRead, StoresTheValueLimitedAndWrappedByItsType)
{
    const auto& c = GetParam();
    auto param = makeParam (c.kind);
    const auto xml = parse ("<p><" + param->getXmlTag() + " version=\"0\" value=\"" + c.valueAttribute + "\"/></p>");

    ASSERT_TRUE (param->readFromXml (*xml));
    EXPECT_EQ (valueText (*param), c.expected) << c.kind << " value=" << c.valueAttribute;
}

INSTANTIATE_TEST_SUITE_P (EveryType, TypedParamXmlRead, ::testing::Values (
    XmlReadCase { "float", "632.5",       "632.5" },
    XmlReadCase { "float", "0",           "20" },                   // below the range: its start
    XmlReadCase { "float", "1e9",         "20000" },                // above: its end
    XmlReadCase { "float", "nan",         "5000" },                 // no range holds it: unchanged
    XmlReadCase { "int",   "2",           "2" },
    XmlReadCase { "int",   "-7",          "0" },
    XmlReadCase { "int",   "9",           "3" },
    XmlReadCase { "uint",  "42",          "42" },
    XmlReadCase { "uint",  "-5",          "100" },                  // read as unsigned: huge, then limited
    XmlReadCase { "ull",   "1073741823",  "1073741823" },
    XmlReadCase { "ull",   "-1",          "18446744073709551615" }, // sign-extended to 64 bits
    XmlReadCase { "uchar", "64",          "64" },
    XmlReadCase { "uchar", "300",         "44" },                   // low 8 bits first, then limited
    XmlReadCase { "uchar", "200",         "127" },
    XmlReadCase { "uchar", "-1",          "127" },
    XmlReadCase { "bool",  "1",           "true" },
    XmlReadCase { "bool",  "0",           "false" },
    XmlReadCase { "bool",  "true",        "true" }));

// The text each type writes, and that the same text reads back to the same value.
struct XmlWriteCase
{
    const char* kind;
    std::function<void (Param&)> set;
    const char* written;
};

class TypedParamXmlWrite : public ::testing::TestWithParam<XmlWriteCase> {};

TEST_P (TypedParamXmlWrite, WritesVersionAndValueAndReadsItBack)
{
    const auto& c = GetParam();
    auto param = makeParam (c.kind);
    c.set (*param);

    juce::XmlElement parent ("p");
    param->writeToXml (&parent);

    auto* element = parent.getChildByName (param->getXmlTag());
    ASSERT_NE (element, nullptr);
    ASSERT_EQ (element->getNumAttributes(), 2);
    EXPECT_EQ (element->getAttributeName (0), "version");
    EXPECT_EQ (element->getAttributeValue (0), "0");
    EXPECT_EQ (element->getAttributeName (1), "value");
    EXPECT_EQ (element->getAttributeValue (1), c.written);

    auto fresh = makeParam (c.kind);
    ASSERT_TRUE (fresh->readFromXml (parent));
    EXPECT_EQ (valueText (*fresh), valueText (*param));
}

INSTANTIATE_TEST_SUITE_P (EveryType, TypedParamXmlWrite, ::testing::Values (
    XmlWriteCase { "float", [] (Param& p) { dynamic_cast<TypedParam<float>&> (p).setValue (5000.0f); }, "5000.0" },
    XmlWriteCase { "float", [] (Param& p) { dynamic_cast<TypedParam<float>&> (p).setValue (0.1f + 20.0f); }, "20.10000038146973" },
    XmlWriteCase { "int",   [] (Param& p) { dynamic_cast<TypedParam<int>&> (p).setValue (3); }, "3" },
    XmlWriteCase { "uint",  [] (Param& p) { dynamic_cast<TypedParam<unsigned int>&> (p).setValue (99u); }, "99" },
    XmlWriteCase { "ull",   [] (Param& p) { dynamic_cast<TypedParam<ull>&> (p).setValue ((1ull << 29) | 5u); }, "536870917" },
    XmlWriteCase { "uchar", [] (Param& p) { dynamic_cast<TypedParam<uchar>&> (p).setValue (127); }, "127" },
    XmlWriteCase { "bool",  [] (Param& p) { dynamic_cast<TypedParam<bool>&> (p).setValue (true); }, "1" },
    XmlWriteCase { "bool",  [] (Param& p) { dynamic_cast<TypedParam<bool>&> (p).setValue (false); }, "0" }));

TEST (TypedParam, SixtyFourBitValuesKeepOnlyTheirLowThirtyTwoBitsInAFile)
{
    TypedParam<ull> mask ("velocityBitFlags", 0, (1ull << 40) | 3u, { 0, std::numeric_limits<ull>::max() });
    juce::XmlElement parent ("p");
    mask.writeToXml (&parent);

    TypedParam<ull> back ("velocityBitFlags", 0, 0, { 0, std::numeric_limits<ull>::max() });
    ASSERT_TRUE (back.readFromXml (parent));
    EXPECT_EQ (back.getValue(), 3u);
}

//==============================================================================
// Which element a parameter reads: its own tag, else its legacy tags in order; an element is
// taken only with both attributes and the parameter's version.
struct ElementChoiceCase
{
    const char* description;
    const char* children;
    bool found;
    float expected;
};

class TypedParamElementChoice : public ::testing::TestWithParam<ElementChoiceCase> {};

TEST_P (TypedParamElementChoice, ReadsTheFirstAcceptableElement)
{
    const auto& c = GetParam();
    TypedParam<float> param ("LFO 2 Rate", 0, 4.0f, { 0.3f, 15.0f });
    param.addLegacyTag ("tremoloRate");
    param.addLegacyTag ("oldTremoloRate");

    const auto xml = parse (juce::String ("<p>") + c.children + "</p>");
    EXPECT_EQ (param.readFromXml (*xml), c.found) << c.description;
    EXPECT_FLOAT_EQ (param.getValue(), c.expected) << c.description;
}

INSTANTIATE_TEST_SUITE_P (LegacyTags, TypedParamElementChoice, ::testing::Values (
    ElementChoiceCase { "own tag", "<lFO2Rate version=\"0\" value=\"5\"/><tremoloRate version=\"0\" value=\"6\"/>", true, 5.0f },
    ElementChoiceCase { "own tag of another version", "<lFO2Rate version=\"1\" value=\"5\"/><tremoloRate version=\"0\" value=\"6\"/>", true, 6.0f },
    ElementChoiceCase { "own tag without version", "<lFO2Rate value=\"5\"/><tremoloRate version=\"0\" value=\"6\"/>", true, 6.0f },
    ElementChoiceCase { "own tag without value", "<lFO2Rate version=\"0\"/><oldTremoloRate version=\"0\" value=\"7\"/>", true, 7.0f },
    ElementChoiceCase { "legacy tags in list order", "<oldTremoloRate version=\"0\" value=\"7\"/><tremoloRate version=\"0\" value=\"6\"/>", true, 6.0f },
    ElementChoiceCase { "second legacy tag only", "<oldTremoloRate version=\"0\" value=\"7\"/>", true, 7.0f },
    ElementChoiceCase { "only a newer version", "<lFO2Rate version=\"1\" value=\"5\"/>", false, 4.0f },
    ElementChoiceCase { "nothing", "<other version=\"0\" value=\"5\"/>", false, 4.0f }));

TEST (TypedParam, XmlTagIsTheNameWithoutSpacesAndWithALowercaseFirstLetter)
{
    const std::pair<const char*, const char*> cases[] = {
        { "Filter Cutoff", "filterCutoff" },
        { "LFO 1 Low Rate", "lFO1LowRate" },
        { "LFO 2 Sync Type", "lFO2SyncType" },
        { "Crossfade Amount", "crossfadeAmount" },
        { "attackTime_sec", "attackTime_sec" },
        { "polyphony", "polyphony" },
    };

    for (const auto& [name, tag] : cases)
        EXPECT_EQ (TypedParam<int> (name, 0, 0, { 0, 1 }).getXmlTag(), juce::String (tag)) << name;
}

//==============================================================================
TEST (TypedParam, StoresAreLimitedToTheRangeButTheInitialValueIsKept)
{
    TypedParam<float> gain ("gain", 0, 50.0f, { 0.0f, 20.0f });
    EXPECT_FLOAT_EQ (gain.getValue(), 50.0f);

    gain.setValue (-1.0f);
    EXPECT_FLOAT_EQ (gain.getValue(), 0.0f);
    gain.setValue (25.0f);
    EXPECT_FLOAT_EQ (gain.getValue(), 20.0f);

    gain.setWithNormalizedValue (2.0f);
    EXPECT_FLOAT_EQ (gain.getValue(), 20.0f);
    gain.setWithNormalizedValue (0.25f);
    EXPECT_FLOAT_EQ (gain.getValue(), 5.0f);
    EXPECT_FLOAT_EQ (gain.getNormalizedValue(), 0.25f);
}

TEST (TypedParam, ConversionFunctionsAreLimitedOnBothSides)
{
    TypedParam<float> cutoff ("Filter Cutoff", 0, 5000.0f, { 20.0f, 20000.0f },
                              [] (float x) { return std::log10 (x / 20.0f) / 3.0f; },
                              [] (float n) { return 20.0f * std::pow (10.0f, 3.0f * n); });

    cutoff.setWithNormalizedValue (0.5f);
    EXPECT_NEAR (cutoff.getValue(), 20.0f * std::pow (10.0f, 1.5f), 0.01f);
    EXPECT_NEAR (cutoff.getNormalizedValue(), 0.5f, 1e-6f);

    cutoff.setWithNormalizedValue (7.0f);   // the position is limited before converting
    EXPECT_FLOAT_EQ (cutoff.getValue(), 20000.0f);

    TypedParam<float> overshoot ("x", 0, 1.0f, { 0.0f, 1.0f }, [] (float) { return 3.0f; }, {});
    EXPECT_FLOAT_EQ (overshoot.getNormalizedValue(), 1.0f);

    EXPECT_FLOAT_EQ (TypedParam<float>::normToPercent (0.42f), 42.0f);
}

//==============================================================================
namespace
{
    TypedParamArray makeTable()
    {
        TypedParamArray table;
        table.add<float> ("Filter Cutoff", 0, 5000.0f, { 20.0f, 20000.0f });
        table.add<bool> ("legato", 0, false, TypedParam<bool>::normalizedRange);
        table.add<int> ("LFO 2 Sync Type", 0, 0, { 0, 4 }).addLegacyTag ("tremoloSyncType");
        table.add<unsigned int> ("start", 0, 0, { 0, 1000 });
        table.add<uchar> ("rootKey", 0, 60, { 0, 127 });
        table.add<ull> ("modWheelAssignmentsBitFlags", 0, 0, { 0, std::numeric_limits<ull>::max() });
        return table;
    }
}

TEST (TypedParamArray, RoundTripsEveryParameterAndIgnoresUnknownElements)
{
    auto source = makeTable();
    source.setParamValue<float> (0, 632.5f);
    source.setParamValue<bool> (1, true);
    source.setParamValue<int> (2, 3);
    source.setParamValue<unsigned int> (3, 777);
    source.setParamValue<uchar> (4, 72);
    source.setParamValue<ull> (5, 0x2aaaaaaaull);

    juce::XmlElement parent ("params");
    source.writeToXml (&parent);
    ASSERT_EQ (parent.getNumChildElements(), 6);
    EXPECT_EQ (parent.getChildElement (2)->getTagName(), "lFO2SyncType");

    // A later version's parameter this build does not know is simply passed over.
    parent.createNewChildElement ("someFutureParameter")->setAttribute ("value", 1);
    parent.getChildElement (6)->setAttribute ("version", 0);

    auto target = makeTable();
    EXPECT_TRUE (target.readFromXml (parent));
    EXPECT_FLOAT_EQ (target.getParamValue<float> (0), 632.5f);
    EXPECT_TRUE (target.getParamValue<bool> (1));
    EXPECT_EQ (target.getParamValue<int> (2), 3);
    EXPECT_EQ (target.getParamValue<unsigned int> (3), 777u);
    EXPECT_EQ (target.getParamValue<uchar> (4), 72);
    EXPECT_EQ (target.getParamValue<ull> (5), 0x2aaaaaaaull);
}

TEST (TypedParamArray, ReadAnswersFalseWhenAnyParameterIsMissingButReadsTheOthers)
{
    const auto xml = parse ("<p><filterCutoff version=\"0\" value=\"100\"/><tremoloSyncType version=\"0\" value=\"2\"/>"
                            "<rootKey version=\"1\" value=\"10\"/></p>");
    auto table = makeTable();

    EXPECT_FALSE (table.readFromXml (*xml));
    EXPECT_FLOAT_EQ (table.getParamValue<float> (0), 100.0f);
    EXPECT_EQ (table.getParamValue<int> (2), 2);            // through its legacy tag
    EXPECT_EQ (table.getParamValue<uchar> (4), 60);         // version 1 is not read
    EXPECT_FALSE (table.getParamValue<bool> (1));
}

TEST (TypedParamArray, ACopyHasItsOwnParametersWithTheSameTableAndValues)
{
    auto source = makeTable();
    source.setParamValue<float> (0, 100.0f);

    TypedParamArray copy (source);
    ASSERT_EQ (copy.size(), source.size());

    for (int i = 0; i < source.size(); ++i)
    {
        EXPECT_NE (copy.getParam (i), source.getParam (i));
        EXPECT_EQ (copy.getParam (i)->getName(), source.getParam (i)->getName());
        EXPECT_EQ (copy.getParam (i)->getLegacyTags(), source.getParam (i)->getLegacyTags());
        EXPECT_EQ (valueText (*copy.getParam (i)), valueText (*source.getParam (i)));
    }

    EXPECT_EQ (copy.getTypedParam<unsigned int> (3).getRange(), juce::Range<unsigned int> (0, 1000));

    copy.setParamValue<float> (0, 200.0f);
    EXPECT_FLOAT_EQ (source.getParamValue<float> (0), 100.0f);

    TypedParamArray assigned;
    assigned = copy;
    EXPECT_FLOAT_EQ (assigned.getParamValue<float> (0), 200.0f);
    copy.setParamValue<float> (0, 300.0f);
    EXPECT_FLOAT_EQ (assigned.getParamValue<float> (0), 200.0f);
}

TEST (TypedParamArray, ReadingAndWritingOneValueByIndexAllocatesNothing)
{
    auto table = makeTable();
    float sum = 0.0f;

    kvtest::AllocationCounter counter;

    for (int i = 0; i < 100; ++i)
    {
        table.setParamValue<float> (0, (float) i * 10.0f);
        table.setParamWithNormalizedValue<float> (0, 0.5f);
        sum += table.getParamValue<float> (0) + table.getNormalizedParamValue<float> (0);
        table.setParamValue<uchar> (4, (uchar) i);
        sum += table.getParamValue<uchar> (4);
    }

    EXPECT_EQ (counter.count(), 0u);
    EXPECT_GT (sum, 0.0f);
}

} // namespace TypedParamTestFile
