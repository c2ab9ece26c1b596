/*
 * Tests the table that ties MIDI controllers to plug-in parameters, and the dialog that fills it.
 * Mappings are packed integers stored per processor; ProcessMappings reads controller events from
 * a block and sets the matching parameters, or, while the dialog is learning, captures a
 * controller instead. Dialog results arrive through the message loop, so the tests pump it until
 * the expected state appears. The last test edits the table on one thread while another applies
 * it.
 */
#include "plugin/host/MidiLearn.h"
#include "plugin/host/MixerNodeProcessor.h"
#include "support/CountingAllocator.h"
#include "support/KVTestUtils.h"
#include "TestEffect.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace MidiLearnTestFile
{

namespace
{
    // Builds a block holding a single controller event, with the channel counted from 1.
    juce::MidiBuffer controller (int channel, int number, int value, int position = 0)
    {
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::controllerEvent (channel, number, value), position);
        return midi;
    }

    // Reads the text straight from the dialog, so ShowMappings must have created one first;
    // getLearnDialog() is null before that.
    juce::String shownController (MidiLearn& learn)
    {
        return learn.getLearnDialog()->getTextEditor ("MIDI_CC")->getText();
    }

    // Calls keyPressed directly, so the test does not depend on keyboard focus. The effect on the
    // table may come later, which is why callers pump the message loop afterwards.
    void press (MidiLearn& learn, int keyCode)
    {
        // The dialog's shortcut keys, as the user would press them.
        juce::Component& dialog = *learn.getLearnDialog();
        dialog.keyPressed (juce::KeyPress (keyCode));
    }
}

TEST (MidiLearn, MappingValuesPackChannelControllerAndParameter)
{
    const int v = MidiLearn::makeMapping (1, 74, 3);
    // The channel sits from bit 24 up, the controller from bit 16 and the parameter in the low 16
    // bits. Here that is 16777216 + 4849664 + 3 = 21626883.
    EXPECT_EQ (v, (1 << 24) | (74 << 16) | 3);
    EXPECT_EQ (MidiLearn::channelOf (v), 1);
    EXPECT_EQ (MidiLearn::controllerOf (v), 74);
    EXPECT_EQ (MidiLearn::parameterOf (v), 3);

    const int top = MidiLearn::makeMapping (16, 127, 65535);
    // The largest mapping still fits a positive int, so it can't be mistaken for the -1 that
    // GetMapping returns when there is none.
    EXPECT_GT (top, 0);
    EXPECT_EQ (MidiLearn::channelOf (top), 16);
    EXPECT_EQ (MidiLearn::controllerOf (top), 127);
    EXPECT_EQ (MidiLearn::parameterOf (top), 65535);
}

TEST (MidiLearn, AControllerDrivesTheMappedParameterOnItsChannelOnly)
{
    MidiLearn learn;
    kvtest::TestEffect effect;
    learn.AssignMapping (&effect, MidiLearn::makeMapping (1, 74, 3));

    struct Case { int channel, number, value; float expected; };
    // The cases share one effect and run in order. The third leaves the parameter at 64/127, about
    // 0.504, and the last two expect exactly that value to remain, so reordering them would break
    // the expectations.
    for (const auto& c : { Case { 1, 74, 127, 1.0f }, Case { 1, 74, 0, 0.0f }, Case { 1, 74, 64, 64.0f / 127.0f },
                           Case { 2, 74, 127, 64.0f / 127.0f },   // other channel: unchanged
                           Case { 1, 75, 127, 64.0f / 127.0f } }) // other controller: unchanged
    {
        auto midi = controller (c.channel, c.number, c.value);
        learn.ProcessMappings (&effect, midi);
        EXPECT_NEAR (effect.parameterValue (3), c.expected, 1.0e-6f) << c.channel << "/" << c.number << "=" << c.value;
        EXPECT_EQ (midi.getNumEvents(), 1); // the buffer itself is left alone
    }

    // The effect's parameters start at 0.5, so this shows that only parameter 3 was written.
    for (int other : { 0, 1, 2 })
        EXPECT_FLOAT_EQ (effect.parameterValue (other), 0.5f);
}

TEST (MidiLearn, TableEditsKeepOneEntryPerPairAndFindTheFirstMappingOfAParameter)
{
    MidiLearn learn;
    kvtest::TestEffect a, b;
    const int cc7 = MidiLearn::makeMapping (3, 7, 2), cc8 = MidiLearn::makeMapping (3, 8, 2);

    learn.AssignMapping (&a, cc7);
    learn.AssignMapping (&a, cc7);
    learn.AssignMapping (&a, cc8);
    learn.AssignMapping (&b, cc7);

    // Four assignments leave three entries, because the second cc7 for a repeats an existing pair.
    // The same value for b counts separately, since the processor is part of the key.
    EXPECT_EQ (learn.getAllMappings().size(), 3u);
    // Both cc7 and cc8 drive parameter 2 of a, and the one assigned first is returned. Once cc7 is
    // deleted, the lookup falls through to cc8.
    EXPECT_EQ (learn.GetMapping (&a, 2), cc7);
    EXPECT_EQ (learn.GetMapping (&a, 1), -1);
    EXPECT_TRUE (learn.IsMappingExist (&a, cc8));
    EXPECT_FALSE (learn.IsMappingExist (&b, cc8));

    learn.DeleteMapping (&a, cc7);
    EXPECT_EQ (learn.GetMapping (&a, 2), cc8);
    EXPECT_TRUE (learn.IsMappingExist (&b, cc7));

    // One controller may drive two parameters.
    learn.AssignMapping (&b, MidiLearn::makeMapping (3, 7, 0));
    // b now has controller 7 on channel 3 mapped to parameters 2 and 0, so a single event must set
    // both rather than stop at the first match.
    auto midi = controller (3, 7, 127);
    learn.ProcessMappings (&b, midi);
    EXPECT_FLOAT_EQ (b.parameterValue (2), 1.0f);
    EXPECT_FLOAT_EQ (b.parameterValue (0), 1.0f);
}

TEST (MidiLearn, MappingsOfARemovedNodeAreDropped)
{
    MidiLearn learn;
    kvtest::TestEffect kept, removed;
    learn.AssignMapping (&kept, MidiLearn::makeMapping (1, 1, 0));
    learn.AssignMapping (&removed, MidiLearn::makeMapping (1, 1, 0));
    learn.AssignMapping (&removed, MidiLearn::makeMapping (1, 2, 1));

    learn.DeleteMappingsOf (&removed);

    EXPECT_EQ (learn.GetMapping (&removed, 0), -1);
    EXPECT_EQ (learn.GetMapping (&removed, 1), -1);
    EXPECT_EQ (learn.GetMapping (&kept, 0), MidiLearn::makeMapping (1, 1, 0));

    // Controller value 0 is used because it would move a mapped parameter from 0.5 to 0, which
    // makes an entry left behind visible.
    auto midi = controller (1, 1, 0);
    learn.ProcessMappings (&removed, midi);
    EXPECT_FLOAT_EQ (removed.parameterValue (0), 0.5f);
    learn.ProcessMappings (&kept, midi);
    EXPECT_FLOAT_EQ (kept.parameterValue (0), 0.0f);
}

TEST (MidiLearn, TheGraphFormReachesThePluginsBehindTheNodes)
{
    using Graph = juce::AudioProcessorGraph;
    Graph graph;
    MixerNodeProcessor::addNode (graph, std::make_unique<Graph::AudioGraphIOProcessor> (Graph::AudioGraphIOProcessor::midiInputNode), Graph::NodeID (103), false);
    auto first = std::make_unique<kvtest::TestEffect>();
    auto second = std::make_unique<kvtest::TestEffect>();
    // The raw pointers are taken before ownership moves into the graph. They are the keys for the
    // mappings, whereas the graph's nodes hold wrappers, so ProcessMappings has to look through
    // each wrapper to the plug-in inside.
    auto* one = first.get();
    auto* two = second.get();
    MixerNodeProcessor::addNode (graph, std::move (first), Graph::NodeID (1), true);
    MixerNodeProcessor::addNode (graph, std::move (second), Graph::NodeID (2), false);

    MidiLearn learn;
    learn.AssignMapping (one, MidiLearn::makeMapping (1, 20, 1));
    learn.AssignMapping (two, MidiLearn::makeMapping (1, 21, 2));

    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 20, 0), 0);
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, 1.0f), 1);
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 21, 127), 2);
    learn.ProcessMappings (&graph, midi);

    EXPECT_FLOAT_EQ (one->parameterValue (1), 0.0f);
    EXPECT_FLOAT_EQ (two->parameterValue (2), 1.0f);
    // Controller 21 is mapped for the second effect only, so the same parameter of the first one
    // stays put.
    EXPECT_FLOAT_EQ (one->parameterValue (2), 0.5f);
}

TEST (MidiLearn, AudioThreadFormsAllocateNothing)
{
    using Graph = juce::AudioProcessorGraph;
    Graph graph;
    auto owned = std::make_unique<kvtest::TestEffect>();
    auto* effect = owned.get();
    MixerNodeProcessor::addNode (graph, std::move (owned), Graph::NodeID (1), true);

    MidiLearn learn;
    learn.AssignMapping (effect, MidiLearn::makeMapping (1, 74, 3));

    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 74, 100), 0);
    // A message this long doesn't fit in the inline storage of a juce::MidiMessage, so turning the
    // event into one would allocate. The block therefore also tests that such events are skipped
    // without a copy.
    const juce::uint8 sysex[300] = {};
    midi.addEvent (juce::MidiMessage::createSysExMessage (sysex, (int) sizeof (sysex)), 1);
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, 1.0f), 2);

    // Counting starts only after the graph, table and buffer are built, so their allocations are
    // left out.
    kvtest::AllocationCounter counter;
    learn.ProcessMappings (&graph, midi);
    learn.ProcessMappings (effect, midi);
    EXPECT_EQ (counter.count(), 0u);
    EXPECT_NEAR (effect->parameterValue (3), 100.0f / 127.0f, 1.0e-6f);
}

TEST (MidiLearn, TheDialogLearnsTheFirstControllerOfItsProcessorAndOkAssignsIt)
{
    MidiLearn learn;
    EXPECT_EQ (learn.getLearnDialog(), nullptr); // no window until one is needed
    kvtest::TestEffect a, b;
    learn.AssignMapping (&b, MidiLearn::makeMapping (1, 10, 0));

    juce::Component anchor;
    anchor.setBounds (100, 100, 400, 300);
    learn.ShowMappings (&a, 2, &anchor);
    ASSERT_NE (learn.getLearnDialog(), nullptr);
    EXPECT_TRUE (learn.isLearning());
    EXPECT_TRUE (learn.getLearnDialog()->isCurrentlyModal());
    EXPECT_EQ (learn.getLearnDialog()->getTitle(), "MIDI Learn");
    EXPECT_EQ (learn.getLearnDialog()->getWidth(), 350);
    EXPECT_EQ (shownController (learn), "");

    // While learning, no mapping of any processor is applied.
    auto forB = controller (1, 10, 0);
    // The event matches b's mapping and would set the parameter to 0, so the unchanged 0.5 shows
    // that learning suspends mappings for other processors too.
    learn.ProcessMappings (&b, forB);
    EXPECT_FLOAT_EQ (b.parameterValue (0), 0.5f);

    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, 1.0f), 0);
    midi.addEvent (juce::MidiMessage::controllerEvent (5, 20, 64), 1);
    midi.addEvent (juce::MidiMessage::controllerEvent (6, 21, 64), 2);
    // The note is passed over and controller 20 on channel 5 is taken. Controller 21 comes later
    // in the same block and must not replace it.
    learn.ProcessMappings (&a, midi);

    // The text is not expected at once: ProcessMappings stands for the audio thread here, and the
    // dialog is updated once messages are pumped.
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return shownController (learn) == "MIDI Channel 5 CC 20"; }));

    press (learn, 13); // return: OK
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return ! learn.isLearning(); }));
    // The learned channel and controller are joined with the parameter index 2 that was given to
    // ShowMappings.
    EXPECT_EQ (learn.GetMapping (&a, 2), MidiLearn::makeMapping (5, 20, 2));
    EXPECT_FALSE (learn.getLearnDialog()->isVisible());

    auto drive = controller (5, 20, 127);
    learn.ProcessMappings (&a, drive);
    EXPECT_FLOAT_EQ (a.parameterValue (2), 1.0f);
}

TEST (MidiLearn, TheDialogShowsAnExistingMappingAndRemoveThenCancelLeavesNone)
{
    MidiLearn learn;
    kvtest::TestEffect a;
    learn.AssignMapping (&a, MidiLearn::makeMapping (3, 7, 1));

    // No anchor component is required, so null is accepted.
    learn.ShowMappings (&a, 1, nullptr);
    EXPECT_EQ (shownController (learn), "MIDI Channel 3 CC 7");

    press (learn, 127); // delete: Remove, and the dialog asks again
    // Removal and the reopening of the dialog are waited for separately, since the mapping can be
    // gone before the dialog is modal again. Pressing escape too early could miss the second
    // round.
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return learn.GetMapping (&a, 1) == -1; }));
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return learn.getLearnDialog()->isCurrentlyModal(); }));
    EXPECT_TRUE (learn.isLearning());
    EXPECT_EQ (shownController (learn), "");

    press (learn, 27); // escape: Cancel
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return ! learn.isLearning(); }));
    EXPECT_EQ (learn.GetMapping (&a, 1), -1);
    EXPECT_TRUE (learn.getAllMappings().empty());
}

TEST (MidiLearn, OkWithoutAControllerAddsNothing)
{
    MidiLearn learn;
    kvtest::TestEffect a;
    learn.ShowMappings (&a, 0, nullptr);
    // Return is pressed before any controller has been received, so learning ends with no entry to
    // store.
    press (learn, 13);
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return ! learn.isLearning(); }));
    EXPECT_TRUE (learn.getAllMappings().empty());
}

TEST (MidiLearn, ATableBuiltOffTheMessageThreadHasNoDialog)
{
    std::unique_ptr<MidiLearn> learn;
    // The table is made on a short-lived thread that is joined at once. ShowMappings is then
    // called from the test's own thread, as in the other tests, so the thread that built the table
    // is what makes the difference.
    std::thread ([&] { learn = std::make_unique<MidiLearn>(); }).join();

    EXPECT_EQ (learn->getLearnDialog(), nullptr);
    kvtest::TestEffect a;
    learn->ShowMappings (&a, 0, nullptr);
    EXPECT_FALSE (learn->isLearning());
}

TEST (MidiLearn, EditsWhileTheAudioThreadAppliesMappings)
{
    MidiLearn learn;
    kvtest::TestEffect a;
    // This mapping stays in place throughout, so the audio thread has something to apply during
    // every edit.
    const int kept = MidiLearn::makeMapping (1, 1, 0);
    learn.AssignMapping (&a, kept);

    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };
    std::thread audio ([&]
    {
        auto midi = controller (1, 1, 127);
        while (! stop.load())
        {
            learn.ProcessMappings (&a, midi);
            ++blocks;
        }
    });

    for (int i = 0; i < 2000; ++i)
    {
        // The temporary mappings use channel 2 and parameters 1 to 3, so they never match the
        // channel 1 event or touch parameter 0. For i = 130 the result is controller 2 and
        // parameter 2.
        const int value = MidiLearn::makeMapping (2, i % 128, 1 + i % 3);
        learn.AssignMapping (&a, value);
        learn.DeleteMapping (&a, value);
    }

    // The edits may finish before the audio thread has done much, so it is given time to run more
    // than 100 blocks. The flag must be set before join, or the loop would never end.
    kvtest::pumpUntil ([&] { return blocks.load() > 100; });
    stop = true;
    audio.join();

    // Each temporary mapping was deleted right after being added, so only the kept one may remain.
    EXPECT_EQ (learn.getAllMappings().size(), 1u);
    EXPECT_FLOAT_EQ (a.parameterValue (0), 1.0f);
}

} // namespace MidiLearnTestFile
