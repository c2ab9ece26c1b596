// The generic parameter editor of hosted plug-ins: its grid, the cells' labels and knob steps,
// knobs that follow their parameters on the cells' timers, writes only on a real change, and
// the MIDI-learn menu of a knob.

#include "plugin/host/MidiLearn.h"
#include "plugin/host/ui/PluginAudioProcessorEditor.h"

#include "HostViewsTestSupport.h"
#include "support/KVTestUtils.h"
#include "TestEffect.h"

#include <gtest/gtest.h>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace PanesGenericEditorTestFile
{

namespace
{
    /** The four "Param" parameters of the test effect, then an unnamed one, a blank one and an
        integer parameter with five steps. */
    struct SevenParameters : public kvtest::TestEffect
    {
        SevenParameters()
        {
            addParameter (new juce::AudioParameterFloat (juce::ParameterID ("p4", 1), "", juce::NormalisableRange<float> (0.0f, 1.0f), 0.0f));
            addParameter (new juce::AudioParameterFloat (juce::ParameterID ("p5", 1), "   ", juce::NormalisableRange<float> (0.0f, 1.0f), 0.0f));
            addParameter (new juce::AudioParameterInt (juce::ParameterID ("p6", 1), "Steps", 0, 4, 0));
        }
    };

    struct HostNotifications : public juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override  { changes.add (index); }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        juce::Array<int> changes;
    };
}

TEST (GenericEditor, GridOfCellsColumnByColumn)
{
    MidiLearn learn;

    kvtest::TestEffect four;
    PluginAudioProcessorEditor small (&four, 3, 160, 10, learn);
    EXPECT_EQ (small.getCellSize(), 50);
    EXPECT_EQ (small.getWidth(), 100);
    EXPECT_EQ (small.getHeight(), 160);
    ASSERT_EQ (small.getNumCells(), 4);
    EXPECT_EQ (small.getCell (3)->getBounds(), juce::Rectangle<int> (50, 0, 50, 50));
    EXPECT_EQ (small.getCell (2)->getBounds(), juce::Rectangle<int> (0, 100, 50, 50));

    SevenParameters seven;
    PluginAudioProcessorEditor wide (&seven, 3, 160, 10, learn);
    EXPECT_EQ (wide.getWidth(), 150);
    EXPECT_EQ (wide.getCell (0)->getParameterName(), "Param 0");
    EXPECT_EQ (wide.getCell (4)->getLabel().getText(), "Unnamed");
    EXPECT_EQ (wide.getCell (5)->getLabel().getText(), "Unnamed");

    // Continuous parameters have no step; five steps move by a quarter.
    EXPECT_EQ (wide.getCell (0)->getKnob().getInterval(), 0.0);
    EXPECT_DOUBLE_EQ (wide.getCell (6)->getKnob().getInterval(), 0.25);
    EXPECT_EQ (wide.getCell (0)->getKnob().getBounds(), juce::Rectangle<int> (9, 15, 32, 32));
}

TEST (GenericEditor, KnobsFollowAndWriteTheirParameters)
{
    MidiLearn learn;
    kvtest::TestEffect effect;
    PluginAudioProcessorEditor editor (&effect, 3, 160, 10, learn);
    auto* cell = editor.getCell (1);
    auto& knob = cell->getKnob();

    // A change from elsewhere (here: not the message thread's own knob) is polled fast.
    cell->timerCallback();
    EXPECT_EQ (cell->getTimerInterval(), ProcessorParameterComp::fastPollMs);
    std::thread ([&] { effect.getParameters()[1]->setValueNotifyingHost (0.8f); }).join();
    cell->timerCallback();
    EXPECT_FLOAT_EQ ((float) knob.getValue(), 0.8f);

    // Idle: the poll backs off by 10 ms a tick up to 250 ms.
    cell->timerCallback();
    EXPECT_EQ (cell->getTimerInterval(), ProcessorParameterComp::fastPollMs + 10);
    for (int i = 0; i < 40; ++i)
        cell->timerCallback();
    EXPECT_EQ (cell->getTimerInterval(), ProcessorParameterComp::slowestPollMs);

    HostNotifications host;
    effect.addListener (&host);
    knob.setValue (0.8, juce::sendNotificationSync);     // what the parameter already has
    EXPECT_TRUE (host.changes.isEmpty());
    knob.setValue (0.3, juce::sendNotificationSync);
    EXPECT_EQ (host.changes, juce::Array<int> { 1 });
    EXPECT_FLOAT_EQ (effect.parameterValue (1), 0.3f);
    effect.removeListener (&host);
}

TEST (GenericEditor, AMouseReleaseOffersMidiLearnThenUnlearn)
{
    MidiLearn learn;
    kvtest::TestEffect effect;
    PluginAudioProcessorEditor editor (&effect, 3, 160, 10, learn);
    auto& knob = editor.getCell (2)->getKnob();

    EXPECT_EQ (kvtest::describeMenu (knob.createLearnMenu()), "1 MIDI Learn");

    knob.mouseUp (kvtest::mouseAt (knob, 16, 16));
    EXPECT_TRUE (kvtest::closeShownMenus());
    kvtest::pumpFor (20);

    learn.AssignMapping (&effect, MidiLearn::makeMapping (1, 7, 2));
    EXPECT_EQ (kvtest::describeMenu (knob.createLearnMenu()), "1 MIDI Unlearn");
    EXPECT_EQ (kvtest::describeMenu (editor.getCell (1)->getKnob().createLearnMenu()), "1 MIDI Learn");

    // Item 1 opens the learning dialog for that parameter; dismissing does nothing.
    ProcessorParameterComp::ParamSlider::optionMenuInvocationCall (0, &knob);
    EXPECT_FALSE (learn.isLearning());
    ProcessorParameterComp::ParamSlider::optionMenuInvocationCall (1, &knob);
    EXPECT_TRUE (learn.isLearning());
    ASSERT_NE (learn.getLearnDialog(), nullptr);
    learn.getLearnDialog()->exitModalState (1);
    kvtest::pumpFor (20);
}

} // namespace PanesGenericEditorTestFile
