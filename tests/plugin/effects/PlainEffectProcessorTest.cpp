// The saved states, host parameters and audio-thread behaviour shared by the plain built-in
// effects, checked for each of them from one table.

#include <gtest/gtest.h>

#include "EffectTestSupport.h"
#include "plugin/effects/DelayAudioProcessor.h"
#include "plugin/effects/ReverbAudioProcessor.h"
#include "plugin/effects/analogue/AnalogueLpAudioProcessor.h"
#include "plugin/effects/pitch/PitchShifterAudioProcessor.h"
#include "support/CountingAllocator.h"

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace PlainEffectProcessorTestFile
{

namespace
{
    // The limits are in the effect's own units, the ones getParameter() returns, not in the host's
    // 0 to 1: Gain runs from -96 to 12. The attribute is the name the value has in the saved XML
    // element.
    struct ParameterRow
    {
        const char* attribute;
        float defaultValue, minimum, maximum;
    };

    // The rows must stand in the order of the effect's parameter indices, since the tests use a
    // row's position as the index for getParameter() and setParameter(). Each call of make gives a
    // fresh effect on its defaults.
    struct EffectCase
    {
        const char* label;
        std::function<std::unique_ptr<PlainEffectProcessor>()> make;
        const char* tag;
        std::vector<ParameterRow> parameters;
    };

    std::vector<EffectCase> effectCases()
    {
        // Defaults and limits are compared with EXPECT_EQ, so each literal must be the very float
        // the effect holds. A new entry here runs through every EffectState test.
        return {
            { "Reverb", [] { return std::make_unique<ReverbAudioProcessor>(); }, "Reverb-Settings",
              { { "LowDecay", 0.84f, 0, 1 }, { "HighDecay", 0.764f, 0, 1 }, { "Size", 0.54f, 0, 1 }, { "PreDelay", 0, 0, 1 },
                { "Width", 1, 0, 1 }, { "Feedback", 0.35f, 0, 1 }, { "Mix", 0.51f, 0, 1 } } },
            { "Delay", [] { return std::make_unique<DelayAudioProcessor> (2, 1.0f); }, "Delay-Settings",
              { { "Mix", 0.2f, 0, 1 }, { "Delay", 0.5f, 0, 1 }, { "Feedback", 0, 0, 1 }, { "Saturation", 0.1f, 0, 1 },
                { "LowCut", 0, 0, 1 }, { "HighCut", 1, 0, 1 }, { "TempoSync", 1, 0, 1 }, { "SyncType", 0, 0, 2 } } },
            { "AnalogueFilter", [] { return std::make_unique<AnalogueLpAudioProcessor> (2); }, "AnalogueFilter-Settings",
              { { "Frequency", 1, 0, 1 }, { "Resonance", 0, 0, 1 }, { "Saturation", 0, 0, 1 }, { "Gain", 0, -96, 12 },
                { "Mode", 1, 0, 2 } } },
            { "PitchShifter", [] { return std::make_unique<PitchShifterAudioProcessor> (2); }, "PitchShifter-Settings",
              { { "PitchSemitone", 0.5f, 0, 1 }, { "PitchCent", 0.5f, 0, 1 }, { "Mix", 1, 0, 1 } } },
        };
    }

    /** A value inside the range, different for every parameter and from every default. */
    float probeValue (const ParameterRow& row, int index)
    {
        // The share of the range grows with the index: 0.13 for index 0, 0.62 for index 7, the
        // highest in the table. Gain has index 3, so it gets -96 + 108 * 0.34 = -59.28.
        return row.minimum + (row.maximum - row.minimum) * (0.13f + 0.07f * (float) index);
    }

    // Goes through the effect's own setter, which takes values in the row's units, so nothing is
    // normalised here.
    void setProbeValues (PlainEffectProcessor& effect, const EffectCase& c)
    {
        for (int i = 0; i < (int) c.parameters.size(); ++i)
            effect.setParameter (i, probeValue (c.parameters[(size_t) i], i));
    }

    /** A state element with the given tag holding the probe values. */
    juce::XmlElement probeState (const EffectCase& c, const juce::String& tag)
    {
        // Built by hand rather than saved by an effect, so a test can pair good attributes with a
        // wrong tag or spoil a single attribute.
        juce::XmlElement xml (tag);

        for (int i = 0; i < (int) c.parameters.size(); ++i)
            xml.setAttribute (c.parameters[(size_t) i].attribute, (double) probeValue (c.parameters[(size_t) i], i));

        return xml;
    }

    // GoogleTest finds this by argument-dependent lookup and prints the label for a failing case;
    // otherwise it would dump the bytes of the struct.
    void PrintTo (const EffectCase& c, std::ostream* os) { *os << c.label; }

    void expectDefaults (PlainEffectProcessor& effect, const EffectCase& c, const std::string& context)
    {
        // An exact comparison: a default that has been through a lossy conversion fails.
        for (int i = 0; i < (int) c.parameters.size(); ++i)
            EXPECT_EQ (effect.getParameter (i), c.parameters[(size_t) i].defaultValue)
                << c.label << " " << c.parameters[(size_t) i].attribute << " " << context;
    }
}

class EffectState : public ::testing::TestWithParam<EffectCase> {};

TEST_P (EffectState, SavesOneElementWithOneAttributePerParameter)
{
    const auto& c = GetParam();
    auto effect = c.make();
    setProbeValues (*effect, c);

    const auto xml = kvtest::savedState (*effect);
    ASSERT_NE (xml, nullptr);
    // Tag and attribute names are the stored format: renaming one makes existing saved states
    // unreadable. The exact attribute count also catches an extra attribute that has no row in the
    // table.
    EXPECT_EQ (xml->getTagName(), c.tag);
    EXPECT_EQ (xml->getNumAttributes(), (int) c.parameters.size());
    EXPECT_EQ (xml->getNumChildElements(), 0);

    // The fallback of -1000 lies below every minimum, the lowest being -96, so a missing attribute
    // cannot pass as a value. Equality after the cast to float means that the saved number keeps
    // full float precision.
    for (int i = 0; i < (int) c.parameters.size(); ++i)
        EXPECT_EQ ((float) xml->getDoubleAttribute (c.parameters[(size_t) i].attribute, -1000.0), effect->getParameter (i))
            << c.parameters[(size_t) i].attribute;

    // A fresh effect stands on its defaults, and every probe value differs from its default, so
    // equal values here can only come from the load.
    auto restored = c.make();
    kvtest::loadState (*restored, *xml);

    for (int i = 0; i < (int) c.parameters.size(); ++i)
        EXPECT_EQ (restored->getParameter (i), effect->getParameter (i)) << c.parameters[(size_t) i].attribute;
}

TEST_P (EffectState, IgnoresAnyOtherTag)
{
    const auto& c = GetParam();
    const juce::String tag (c.tag);
    // Near misses of the real tag. For Delay these are "Delay Settings", "delay-settings",
    // "Delay-Settingss", "Settings" and "Delay", then the tag of another effect, chosen so that
    // Delay is not given its own.
    const juce::String others[] = { tag.replace ("-", " "), tag.toLowerCase(), tag + "s", "Settings", tag.replace ("-Settings", ""),
                                    juce::String (c.label) == "Delay" ? "Reverb-Settings" : "Delay-Settings" };

    for (const auto& other : others)
    {
        auto effect = c.make();
        // All the attributes are valid and differ from the defaults, so the tag alone must make
        // the effect refuse the element.
        kvtest::loadState (*effect, probeState (c, other));
        expectDefaults (*effect, c, ("tag " + other).toStdString());
    }
}

TEST_P (EffectState, MissingOrUnreadableAttributeGivesTheDefault)
{
    const auto& c = GetParam();
    // The null entry stands for a missing attribute. "0.5x" must be refused as a whole, not read
    // as 0.5, and "nan" and "inf" must not reach a parameter although a number parser may accept
    // them.
    const char* unreadable[] = { nullptr, "", "abc", "nan", "inf", "0.5x", "--1" };

    for (int j = 0; j < (int) c.parameters.size(); ++j)
    {
        for (auto* text : unreadable)
        {
            auto effect = c.make();
            // The effect starts on the probe values, so the spoiled parameter must really move to
            // its default: keeping the value it had before the load fails the test.
            setProbeValues (*effect, c);

            auto xml = probeState (c, c.tag);

            if (text == nullptr)
                xml.removeAttribute (c.parameters[(size_t) j].attribute);
            else
                xml.setAttribute (c.parameters[(size_t) j].attribute, text);

            kvtest::loadState (*effect, xml);

            for (int i = 0; i < (int) c.parameters.size(); ++i)
            {
                const auto& row = c.parameters[(size_t) i];
                // One bad attribute costs only its own parameter; the others still load from the
                // same element.
                const float expected = i == j ? row.defaultValue : probeValue (row, i);
                EXPECT_FLOAT_EQ (effect->getParameter (i), expected)
                    << c.label << " " << row.attribute << " with " << c.parameters[(size_t) j].attribute
                    << (text == nullptr ? " missing" : (std::string (" = ") + text));
            }
        }
    }
}

TEST_P (EffectState, StoredValuesAreClampedToTheirRangesOnLoad)
{
    const auto& c = GetParam();
    auto effect = c.make();

    juce::XmlElement high (c.tag), low (c.tag);

    for (const auto& row : c.parameters)
    {
        // Gain, for example, is stored as 112 and then as -346, and must come back as 12 and -96.
        // An out-of-range number is clamped, whereas an unreadable one gives the default.
        high.setAttribute (row.attribute, (double) row.maximum + 100.0);
        low.setAttribute (row.attribute, (double) row.minimum - 250.0);
    }

    kvtest::loadState (*effect, high);

    for (int i = 0; i < (int) c.parameters.size(); ++i)
        EXPECT_EQ (effect->getParameter (i), c.parameters[(size_t) i].maximum) << c.parameters[(size_t) i].attribute;

    // The same effect, now with every parameter at its maximum, takes the second state, so each
    // value has to travel across its whole range.
    kvtest::loadState (*effect, low);

    for (int i = 0; i < (int) c.parameters.size(); ++i)
        EXPECT_EQ (effect->getParameter (i), c.parameters[(size_t) i].minimum) << c.parameters[(size_t) i].attribute;
}

TEST_P (EffectState, TruncatedBlocksLoadWhatTheyCan)
{
    const auto& c = GetParam();

    juce::MemoryBlock valid;
    {
        auto source = c.make();
        setProbeValues (*source, c);
        source->getStateInformation (valid);
    }

    // Cut short at every length: what can be read of the element is applied, the rest of the
    // parameters take their defaults, and nothing lands outside its range.
    for (size_t length = 0; length < valid.getSize(); ++length)
    {
        // A new effect for each length, so that values loaded from one cut block cannot hide what
        // the next one does.
        auto effect = c.make();
        effect->setStateInformation (valid.getData(), (int) length);

        for (int i = 0; i < (int) c.parameters.size(); ++i)
        {
            const auto& row = c.parameters[(size_t) i];
            const float value = effect->getParameter (i);
            // A number cut in the middle must not be applied. If PitchShifter's Mix of 0.27 were
            // read as 0.2, it would match neither the default of 1 nor the probe value.
            EXPECT_TRUE (value == row.defaultValue || value == probeValue (row, i))
                << c.label << " " << row.attribute << " = " << value << " after " << length << " bytes";
        }
    }
}

TEST_P (EffectState, ForeignOrGarbledBlocksChangeNothing)
{
    const auto& c = GetParam();
    // One effect takes all the blocks in turn and is checked once at the end, so a change made by
    // any of them shows unless a later block undoes it.
    auto effect = c.make();

    juce::MemoryBlock valid;
    effect->getStateInformation (valid);

    std::vector<juce::MemoryBlock> blocks;

    // Random bytes, also behind a valid header that announces far more text than follows.
    juce::Random random (17);

    // The sizes sit around the 8 bytes of the header: too short for one, exactly one, one byte
    // more, and then far longer. The fixed seed gives the same bytes on every run.
    for (int size : { 1, 7, 8, 9, 64, 4096 })
    {
        juce::MemoryBlock noise ((size_t) size);

        for (size_t i = 0; i < noise.getSize(); ++i)
            noise[i] = (char) random.nextInt (256);

        blocks.push_back (noise);

        juce::MemoryBlock headed (valid.getData(), 8);
        headed.append (noise.getData(), noise.getSize());
        // Bytes 0 to 3 stay as the effect wrote them. Bytes 4 to 7 now read 0x7fffffff in
        // little-endian order, the largest positive int, so the length must be checked against the
        // size of the block before any text is read.
        headed[4] = (char) 0xff;    // a text length of about 2 GB
        headed[5] = (char) 0xff;
        headed[6] = (char) 0xff;
        headed[7] = (char) 0x7f;
        blocks.push_back (headed);
    }

    // Someone else's state: a value tree, XML text without the binary wrapping.
    juce::MemoryOutputStream tree;
    juce::ValueTree ("PLUGIN").setProperty ("Mix", 0.9, nullptr).writeToStream (tree);
    blocks.push_back (tree.getMemoryBlock());

    // The tag is right, and every effect in the table has a Mix or a Gain for which the value is
    // in range, so only the missing binary header can make the effect refuse this text.
    const juce::String text = juce::String ("<") + c.tag + " Mix=\"0.9\" Gain=\"3\"/>";
    blocks.emplace_back (text.toRawUTF8(), text.getNumBytesAsUTF8());

    for (const auto& block : blocks)
        effect->setStateInformation (block.getData(), (int) block.getSize());

    effect->setStateInformation (nullptr, 0);
    // A null pointer with a size above zero: the size alone must not lead to a read.
    effect->setStateInformation (nullptr, 100);

    expectDefaults (*effect, c, "after foreign blocks");
}

TEST_P (EffectState, HostParametersAreNormalisedOverTheWholeRange)
{
    const auto& c = GetParam();
    auto effect = c.make();
    const auto& parameters = effect->getParameters();
    ASSERT_EQ (parameters.size(), (int) c.parameters.size());

    juce::StringArray ids;

    for (int i = 0; i < parameters.size(); ++i)
    {
        auto* p = parameters[i];
        const auto& row = c.parameters[(size_t) i];

        ids.add (dynamic_cast<juce::HostedAudioProcessorParameter*> (p)->getParameterID());

        // The host's side is normalised and getParameter() is not: for Gain, 0 must give -96 and 1
        // must give 12. Both ends must be exact in both directions, without rounding.
        p->setValue (0.0f);
        EXPECT_EQ (effect->getParameter (i), row.minimum) << row.attribute;
        EXPECT_EQ (p->getValue(), 0.0f) << row.attribute;

        p->setValue (1.0f);
        EXPECT_EQ (effect->getParameter (i), row.maximum) << row.attribute;
        EXPECT_EQ (p->getValue(), 1.0f) << row.attribute;

        EXPECT_GE (p->getDefaultValue(), 0.0f);
        EXPECT_LE (p->getDefaultValue(), 1.0f);
        EXPECT_FALSE (p->getText (p->getValue(), 100).isEmpty()) << row.attribute;
    }

    // Passing false keeps the comparison case-sensitive. If the list keeps its length, no two
    // parameters share an ID.
    ids.removeDuplicates (false);
    EXPECT_EQ (ids.size(), parameters.size());
}

TEST_P (EffectState, ProcessingAllocatesNothing)
{
    const auto& c = GetParam();
    auto effect = c.make();
    kvtest::TestPlayHead head (100.0, 3);
    // The effect holds a pointer to the play head, so the tempo and metre written in the loop are
    // there for its next block without another call.
    effect->setPlayHead (&head);
    kvtest::prepareEffect (*effect, 44100.0, 256);

    auto buffer = kvtest::makeNoise (2, 256, 3);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 7, 100), 0);

    // Created only after the effect is prepared and the buffer and the MIDI event exist, so the
    // allocations of the setup are not counted.
    kvtest::AllocationCounter counter;

    for (int block = 0; block < 40; ++block)
    {
        // Parameter changes between blocks, from the effect's own setter and the host's.
        const int index = block % effect->getNumParameters();
        // The block number serves as the probe index here, so from block 13 on the value lies
        // above the maximum (0.13 + 0.07 * 13 = 1.04 of the range) and the setter's handling of
        // such values is covered too.
        effect->setParameter (index, probeValue (c.parameters[(size_t) index], block));
        // The neighbouring parameter changes through the host's side in the same block, stepping
        // through 0, 0.25, 0.5, 0.75 and 1.
        effect->getParameters()[(index + 1) % effect->getNumParameters()]->setValue ((float) (block % 5) / 4.0f);
        head.bpm = 80.0 + block;
        head.numerator = 2 + block % 5;

        effect->processBlock (buffer, midi);
    }

    EXPECT_EQ (counter.count(), 0u) << c.label;
    EXPECT_TRUE (kvtest::allFinite (buffer));
}

TEST_P (EffectState, ProcessingGoesOnWhileAnotherThreadChangesAndLoadsState)
{
    const auto& c = GetParam();
    auto effect = c.make();
    kvtest::TestPlayHead head (128.0, 4);
    effect->setPlayHead (&head);
    kvtest::prepareEffect (*effect, 48000.0, 128);

    // The state is complete before the second thread starts and is only read afterwards, so it
    // needs no lock.
    juce::MemoryBlock state;
    {
        auto source = c.make();
        setProbeValues (*source, c);
        source->getStateInformation (state);
    }

    std::atomic<bool> stop { false };
    std::atomic<int> rounds { 0 };

    std::thread other ([&]
    {
        juce::Random random (5);

        while (! stop.load())
        {
            for (int i = 0; i < effect->getNumParameters(); ++i)
                effect->getParameters()[i]->setValue (random.nextFloat());

            // Follows the random values at once, so the audio thread can meet parameters from both
            // sources within one block.
            effect->setStateInformation (state.getData(), (int) state.getSize());
            juce::MemoryBlock saved;
            effect->getStateInformation (saved);
            rounds.fetch_add (1);
        }
    });

    // Fresh input every block: feeding an effect its own output is a loop whose gain can
    // exceed one at some settings, and would prove nothing about the concurrent changes.
    const auto input = kvtest::makeNoise (2, 128, 11, 0.1f);
    auto buffer = input;
    juce::MidiBuffer midi;

    // Runs for at least 3000 blocks and goes on until the other thread has finished 20 rounds, so
    // a slow start of that thread cannot leave the test without any overlap.
    for (int block = 0; block < 3000 || rounds.load() < 20; ++block)
    {
        buffer.makeCopyOf (input);
        effect->processBlock (buffer, midi);

        // Leaves the loop instead of asserting: a return from here would destroy a thread that is
        // still joinable, which ends the whole program.
        if (! kvtest::allFinite (buffer))
            break;

        // An upper bound, so that a stalled second thread leads to a failed check of the rounds
        // below rather than an endless loop.
        if (block > 200000)
            break;
    }

    // Must come before the join, as the other thread leaves its loop only when it sees this flag.
    stop = true;
    other.join();

    EXPECT_TRUE (kvtest::allFinite (buffer)) << c.label;
    EXPECT_GE (rounds.load(), 20);
}

TEST_P (EffectState, OffersItsOwnPanel)
{
    const auto& c = GetParam();
    auto effect = c.make();
    ASSERT_TRUE (effect->hasEditor());

    // Each plain effect has a panel of its own now, not the framework's generic editor.
    std::unique_ptr<juce::AudioProcessorEditor> editor (effect->createEditor());
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (dynamic_cast<juce::GenericAudioProcessorEditor*> (editor.get()), nullptr);
    EXPECT_GT (editor->getHeight(), 0);

    // The editor refers to its processor and reports to it when deleted, so it has to go while the
    // effect still exists.
    editor.reset();
    EXPECT_EQ (effect->getActiveEditor(), nullptr);
}

// The label becomes part of the test's name, so it must be unique and made of letters, digits or
// underscores, without spaces.
INSTANTIATE_TEST_SUITE_P (BuiltInEffects, EffectState, ::testing::ValuesIn (effectCases()),
                          [] (const auto& info) { return std::string (info.param.label); });

} // namespace PlainEffectProcessorTestFile
