// The analogue filter, delay and pitch shifter panels: their own controls and texts.

#include "plugin/effects/DelayAudioProcessor.h"
#include "plugin/effects/analogue/AnalogueLpAudioProcessor.h"
#include "plugin/effects/pitch/PitchShifterAudioProcessor.h"
#include "plugin/effects/ui/analogue/AnalogueLpPanel.h"
#include "plugin/effects/ui/delay/DelayPanel.h"
#include "plugin/effects/ui/pitch/PitchShifterPanel.h"
#include "plugin/effects/ui/PanelTestSupport.h"

#include <gtest/gtest.h>

#include <thread>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace PlainPanelsTestFile
{

TEST (AnalogueFilterPanel, HoverChangesNothingAndAClickSwitchesTheMode)
{
    AnalogueLpAudioProcessor filter;
    filter.setParameter (AnalogueLpAudioProcessor::modeParam, 0.0f);     // "Off"
    AnalogueLpPanel panel (&filter);
    auto& lever = panel.getModeSwitch();
    EXPECT_FALSE (lever.getToggleState());

    paneltest::HostRecorder host (filter);
    // Pointer over, pressed and away again, without a click.
    for (auto state : { juce::Button::buttonOver, juce::Button::buttonDown, juce::Button::buttonNormal })
        lever.setState (state);
    EXPECT_EQ (filter.getParameter (AnalogueLpAudioProcessor::modeParam), 0.0f);
    EXPECT_TRUE (host.events.isEmpty()) << host.summary();

    paneltest::clickAndWait (lever);
    EXPECT_EQ (filter.getParameter (AnalogueLpAudioProcessor::modeParam), 1.0f);     // low-pass
    paneltest::clickAndWait (lever);
    EXPECT_EQ (filter.getParameter (AnalogueLpAudioProcessor::modeParam), 2.0f);     // high-pass
    EXPECT_FALSE (lever.getToggleState());
}

TEST (AnalogueFilterPanel, CutoffMiddleAndGainInDecibels)
{
    AnalogueLpAudioProcessor filter;
    AnalogueLpPanel panel (&filter);

    panel.getKnob (0).setValue (0.5, juce::sendNotificationSync);
    EXPECT_NEAR (AnalogueLpAudioProcessor::frequencyToHz (filter.getParameter (0)), 632.46, 0.5);
    // The tooltip names the parameter as a host does, and its value.
    EXPECT_EQ (panel.getKnob (0).getTooltip(), filter.getParameters()[0]->getName (64) + ": 0.5");

    // A restored gain of 6 dB shows as 6 on the knob, and nothing goes back to the host.
    AnalogueLpAudioProcessor source;
    source.setParameter (AnalogueLpAudioProcessor::gainParam, 6.0f);
    juce::MemoryBlock state;
    source.getStateInformation (state);

    paneltest::HostRecorder host (filter);
    filter.setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_NEAR (panel.getKnob (3).getValue(), 6.0, 1e-6);
    EXPECT_EQ (panel.getKnob (3).getTooltip(), filter.getParameters()[3]->getName (64) + ": 6");
    EXPECT_TRUE (host.events.isEmpty()) << host.summary();
    EXPECT_EQ (panel.getKnob (3).getMinimum(), -96.0);
    EXPECT_EQ (panel.getKnob (3).getMaximum(), 12.0);
}

TEST (DelayPanelTest, TimeDisplayFollowsSyncAndNoteKind)
{
    DelayAudioProcessor delay;
    DelayPanel panel (&delay);

    paneltest::clickAndWait (panel.hostButton);
    panel.delayTimeSlider.setValue (0.5, juce::sendNotificationSync);
    EXPECT_EQ (panel.valueLabel.getText(), "1/4");
    EXPECT_EQ (panel.unitLabel.getText(), "Note");

    paneltest::clickAndWait (panel.dottedButton);
    EXPECT_EQ (delay.getParameter (DelayAudioProcessor::syncTypeParam), 1.0f);
    EXPECT_TRUE (panel.dottedButton.getToggleState());
    EXPECT_EQ (panel.unitLabel.getText(), "Dotted");

    paneltest::clickAndWait (panel.timeButton);
    EXPECT_EQ (delay.getParameter (DelayAudioProcessor::tempoSyncParam), 0.0f);
    EXPECT_EQ (panel.valueLabel.getText(), "1350");
    EXPECT_EQ (panel.unitLabel.getText(), "mS");

    // Without sync the note kinds cannot be chosen.
    for (auto* b : { &panel.noteButton, &panel.dottedButton, &panel.tripletButton })
    {
        EXPECT_FALSE (b->isEnabled());
        EXPECT_FLOAT_EQ (b->getAlpha(), 0.4f);
    }

    EXPECT_TRUE (paneltest::screenshot (panel, "DelayPanel-time"));
}

TEST (DelayPanelTest, EitherFilterThumbSendsBothCuts)
{
    DelayAudioProcessor delay;
    DelayPanel panel (&delay);
    paneltest::HostRecorder host (delay);

    panel.filterSlider.setMinValue (0.2, juce::sendNotificationSync);
    EXPECT_EQ (host.summary(), "value 4, value 5");

    host.events.clear();
    panel.filterSlider.setMaxValue (0.7, juce::sendNotificationSync);
    EXPECT_EQ (host.summary(), "value 4, value 5");
    EXPECT_FLOAT_EQ (delay.getParameter (DelayAudioProcessor::lowCutParam), 0.2f);
    EXPECT_FLOAT_EQ (delay.getParameter (DelayAudioProcessor::highCutParam), 0.7f);
    EXPECT_TRUE (panel.filterSlider.getTooltip().startsWith ("Low Cut / High Cut: low 0.2 kHz")) << panel.filterSlider.getTooltip();
    panel.mixSlider.setValue (0.25, juce::sendNotificationSync);
    EXPECT_EQ (panel.mixSlider.getTooltip(), delay.getParameters()[DelayAudioProcessor::mixParam]->getName (64) + ": 0.25");
}

TEST (PitchShifterPanelTest, SemitoneStepsAndTheValueLabel)
{
    PitchShifterAudioProcessor shifter;
    PitchShifterPanel panel (&shifter);

    auto& semitones = panel.getKnob (0);
    EXPECT_DOUBLE_EQ (semitones.getInterval(), 1.0 / 24.0);
    semitones.setValue (0.54, juce::sendNotificationSync);    // snaps to 13/24
    EXPECT_NEAR (shifter.getParameter (0), 13.0 / 24.0, 1e-6);
    // The label names the knob last moved and its value as the effect shows it.
    EXPECT_EQ (panel.getValueLabel().getText(), "Pitch Semitone: 1 Semitones");

    // Automation moves the knob and shows its value.
    shifter.getParameters()[2]->setValue (0.25f);
    EXPECT_DOUBLE_EQ (panel.getKnob (2).getValue(), 0.25);
    EXPECT_EQ (panel.getValueLabel().getText(),
               shifter.getParameters()[2]->getName (64) + ": " + shifter.getParameters()[2]->getText (0.25f, 64));

    // Each knob's tooltip names its parameter as a host does, with the value it shows.
    const auto shown = ": " + panel.getKnob (2).getTextFromValue (0.25);
    EXPECT_TRUE (kvtest::pumpUntil ([&] { return panel.getKnob (2).getTooltip().endsWith (shown); })) << panel.getKnob (2).getTooltip();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (panel.getKnob (i).getTooltip(),
                   shifter.getParameters()[i]->getName (64) + ": " + panel.getKnob (i).getTextFromValue (panel.getKnob (i).getValue()));
}

TEST (DelayPanelTest, ChangesFromAnotherThreadReachThePanelOnTheMessageThread)
{
    DelayAudioProcessor delay;
    DelayPanel panel (&delay);

    std::thread ([&] { delay.getParameters()[DelayAudioProcessor::feedbackParam]->setValueNotifyingHost (0.6f); }).join();
    EXPECT_TRUE (kvtest::pumpUntil ([&] { return std::abs (panel.feedbackSlider.getValue() - 0.6) < 1e-6; }));
}

} // namespace PlainPanelsTestFile
