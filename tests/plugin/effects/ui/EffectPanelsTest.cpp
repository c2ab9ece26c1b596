// Every built-in effect hands its own panel to the host at its size; knobs write through host
// gestures; automation and restored states move the controls without a change going back.

#include "plugin/effects/DelayAudioProcessor.h"
#include "plugin/effects/HybridReverbProcessor.h"
#include "plugin/effects/ParametricEQ.h"
#include "plugin/effects/ReverbAudioProcessor.h"
#include "plugin/effects/analogue/AnalogueLpAudioProcessor.h"
#include "plugin/effects/convolution/ConvolutionReverbProcessor.h"
#include "plugin/effects/pitch/PitchShifterAudioProcessor.h"
#include "plugin/effects/ui/analogue/AnalogueLpPanel.h"
#include "plugin/effects/ui/convolution/TarvoConvReverbAudioProcessorEditor.h"
#include "plugin/effects/ui/delay/DelayPanel.h"
#include "plugin/effects/ui/eq/ParametricEQEditor.h"
#include "plugin/effects/ui/hybrid/HybridReverbEditor.h"
#include "plugin/effects/ui/pitch/PitchShifterPanel.h"
#include "plugin/effects/ui/reverb/ReverbMainEditor.h"
#include "plugin/effects/convolution/ConvolutionReverbTestSupport.h"
#include "plugin/effects/ui/PanelTestSupport.h"

#include <gtest/gtest.h>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace EffectPanelsTestFile
{

namespace
{
    // These tests check how built-in effects and their editors stay in step, with two tables of
    // cases driving most of them. PanelCase rows give the editor type and size an effect must
    // produce; KnobCase rows pair a slider with the parameter index it controls. An editor is
    // declared after its processor throughout, so it is destroyed first and never outlives what it
    // refers to. Where a HostRecorder is attached decides what a test proves: after the editor
    // when only later traffic counts, before it when building the editor must itself stay silent.
    struct PanelCase
    {
        const char* name;
        std::function<std::unique_ptr<juce::AudioProcessor>()> make;
        std::function<bool (juce::AudioProcessorEditor*)> isItsPanel;
        int width, height;
    };

    // Gives a predicate that is true for Panel and for classes derived from it. dynamic_cast turns
    // a null editor or another effect's editor into null, so both answer false.
    template <typename Panel>
    std::function<bool (juce::AudioProcessorEditor*)> is()
    {
        return [] (juce::AudioProcessorEditor* e) { return dynamic_cast<Panel*> (e) != nullptr; };
    }

    // Defers construction, so building the table creates no processors; an effect exists only
    // while its own row is being run. Effect needs a default constructor.
    template <typename Effect>
    std::function<std::unique_ptr<juce::AudioProcessor>()> make()
    {
        return [] { return std::make_unique<Effect>(); };
    }

    // Counts near-white pixels, which stand for drawn text. The threshold of 0.9 leaves out the
    // dimmer edge pixels of smoothed letters. Right and bottom are exclusive, so an area at x 11
    // with width 85 covers columns 11 to 95.
    int whitePixelsIn (const juce::Image& image, juce::Rectangle<int> area)
    {
        int count = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (image.getPixelAt (x, y).getBrightness() > 0.9f)
                    ++count;
        return count;
    }
}

TEST (EffectPanels, EachEffectGivesItsPanelAtItsSize)
{
    convtest::PresetSandbox sandbox;   // the convolution stages keep presets in the user's folders

    // Width and height are what the editor must have right after creation; nothing in the loop
    // resizes it.
    const PanelCase cases[] =
    {
        { "ReverbMainEditor", make<ReverbAudioProcessor>(), is<ReverbMainEditor>(), 126, 275 },
        { "ParametricEQEditor", make<ParametricEQ>(), is<ParametricEQEditor>(), 585, 386 },
        { "AnalogueLpPanel", make<AnalogueLpAudioProcessor>(), is<AnalogueLpPanel>(), 402, 134 },
        { "DelayPanel", make<DelayAudioProcessor>(), is<DelayPanel>(), 322, 168 },
        { "PitchShifterPanel", make<PitchShifterAudioProcessor>(), is<PitchShifterPanel>(), 400, 50 },
        { "TarvoConvReverbAudioProcessorEditor", make<ConvolutionReverbProcessor>(), is<TarvoConvReverbAudioProcessorEditor>(), 400, 275 },
        // The two stage panels side by side, 20 pixels wider than both.
        { "HybridReverbEditor", make<HybridReverbProcessor>(), is<HybridReverbEditor>(), 400 + 126 + 20, 364 },
    };

    for (const auto& c : cases)
    {
        // Adds the panel's name to failures in this pass, as the assertions below are shared by
        // all rows.
        SCOPED_TRACE (c.name);
        auto effect = c.make();
        ASSERT_TRUE (effect->hasEditor());
        // createEditor hands ownership to the caller, hence the unique_ptr. The fatal assertions
        // around it stop the whole test, because the lines after them would use a missing editor.
        std::unique_ptr<juce::AudioProcessorEditor> panel (effect->createEditor());
        ASSERT_NE (panel, nullptr);
        EXPECT_TRUE (c.isItsPanel (panel.get()));

        // On screen, as a host shows it.
        panel->addToDesktop (juce::ComponentPeer::windowIsTemporary);
        panel->setVisible (true);
        EXPECT_EQ (panel->getBounds().getWidth(), c.width);
        EXPECT_EQ (panel->getBounds().getHeight(), c.height);
        EXPECT_TRUE (paneltest::screenshot (*panel, c.name));

        // The panel leaves the desktop and is deleted while its effect is still alive; the effect
        // goes at the end of the pass.
        panel->removeFromDesktop();
        panel.reset();
    }
}

TEST (EffectPanels, ReverbPanelFooterReadsParametricAndKnobsStayPut)
{
    ReverbAudioProcessor reverb;
    ReverbMainEditor panel (&reverb);

    const auto picture = panel.createComponentSnapshot (panel.getLocalBounds());
    // The area is the footer strip: rows 243 to 274 are the last of the panel's 275. The second
    // area runs from column 100 to 125, the right edge of the 126 wide panel, and must stay free
    // of text, so the word has to end before it.
    EXPECT_GT (whitePixelsIn (picture, { 11, 243, 85, 32 }), 40);          // "PARAMETRIC"
    EXPECT_EQ (whitePixelsIn (picture, { 100, 243, 26, 32 }), 0);

    // Far larger than the panel's own 126 by 275. Knobs placed in proportion to the size would
    // move; the bounds below must hold at any size.
    panel.setSize (400, 400);

    for (auto* child : panel.getChildren())
        if (child->getName() == "Size slider")
            EXPECT_EQ (child->getBounds(), juce::Rectangle<int> (12, 16, 44, 42));
        else if (child->getName() == "Dry/Wet slider")
            EXPECT_EQ (child->getBounds(), juce::Rectangle<int> (18, 189, 34, 32));

    // Every knob's tooltip names its parameter as a host does, with the value it shows.
    int knobs = 0;
    // A negative index marks a slider that is tied to no parameter, and such sliders are passed
    // over.
    for (auto* child : panel.getChildren())
        if (auto* knob = dynamic_cast<juce::Slider*> (child); knob != nullptr && panel.getParameterIndex (knob) >= 0)
        {
            ++knobs;
            // The expected text is the parameter's name, a colon and a space, then the slider's
            // own text for its current value. The 64 is the longest name asked for, in characters.
            EXPECT_EQ (knob->getTooltip(), reverb.getParameters()[panel.getParameterIndex (knob)]->getName (64) + ": "
                                               + knob->getTextFromValue (knob->getValue()));
        }
    // Guards the loop above, which would pass without checking anything if no knob were found.
    EXPECT_EQ (knobs, 7);
}

namespace
{
    // One knob to operate. The parameter number serves both as the index for getParameter and as
    // the position in getParameters(), so the two orders must agree.
    struct KnobCase
    {
        const char* panel;
        std::function<std::unique_ptr<PlainEffectProcessor>()> make;
        std::function<juce::Slider& (juce::AudioProcessorEditor&)> knob;
        int parameter;
    };

    // Finds a direct child by name; a child with the right name that is not a slider is passed
    // over. It throws when nothing matches, since a reference cannot be empty, and the test
    // framework reports the exception as a failure.
    juce::Slider& childSlider (juce::Component& panel, const juce::String& name)
    {
        for (auto* child : panel.getChildren())
            if (child->getName() == name)
                if (auto* s = dynamic_cast<juce::Slider*> (child))
                    return *s;
        throw std::runtime_error (("no slider " + name).toStdString());
    }

    // The lambdas spell out the Slider& return type because a deduced one would drop the reference
    // and try to copy the slider. The static_casts rely on make in the same row creating the
    // effect whose editor has that type, so change both together.
    const KnobCase knobCases[] =
    {
        { "reverb size", [] { return std::make_unique<ReverbAudioProcessor>(); },
          [] (juce::AudioProcessorEditor& p) -> juce::Slider& { return childSlider (p, "Size slider"); }, ReverbAudioProcessor::sizeParam },
        { "reverb dry/wet", [] { return std::make_unique<ReverbAudioProcessor>(); },
          [] (juce::AudioProcessorEditor& p) -> juce::Slider& { return childSlider (p, "Dry/Wet slider"); }, ReverbAudioProcessor::mixParam },
        { "delay feedback", [] { return std::make_unique<DelayAudioProcessor>(); },
          [] (juce::AudioProcessorEditor& p) -> juce::Slider& { return static_cast<DelayPanel&> (p).feedbackSlider; }, DelayAudioProcessor::feedbackParam },
        { "filter gain", [] { return std::make_unique<AnalogueLpAudioProcessor>(); },
          [] (juce::AudioProcessorEditor& p) -> juce::Slider& { return static_cast<AnalogueLpPanel&> (p).getKnob (3); }, AnalogueLpAudioProcessor::gainParam },
        { "pitch cent", [] { return std::make_unique<PitchShifterAudioProcessor>(); },
          [] (juce::AudioProcessorEditor& p) -> juce::Slider& { return static_cast<PitchShifterPanel&> (p).getKnob (1); }, PitchShifterAudioProcessor::centParam },
    };
}

TEST (EffectPanels, KnobDragsReachTheHostAsGestures)
{
    for (const auto& c : knobCases)
    {
        SCOPED_TRACE (c.panel);
        auto effect = c.make();
        std::unique_ptr<juce::AudioProcessorEditor> panel (effect->createEditor());
        auto& knob = c.knob (*panel);
        // Read before the drags, for the comparison at the end.
        const double before = knob.getValue();

        paneltest::HostRecorder host (*effect);
        // The drags differ in length, 60 pixels up and 30 down, so they do not cancel out and the
        // knob ends away from its starting value.
        paneltest::drag (knob, 0.0f, -60.0f);     // upwards: higher
        paneltest::drag (knob, 0.0f, 30.0f);      // downwards: lower

        const auto i = juce::String (c.parameter);
        // Each drag must arrive as one complete gesture with a single value inside it. For
        // parameter 3 that is "begin 3, value 3, end 3", twice over.
        EXPECT_EQ (host.summary(), "begin " + i + ", value " + i + ", end " + i + ", begin " + i + ", value " + i + ", end " + i);
        EXPECT_NE (knob.getValue(), before);
        // Knob and parameter share one scale, so they are compared directly; the tolerance covers
        // the step between the slider's double and the parameter's float.
        EXPECT_NEAR (effect->getParameter (c.parameter), knob.getValue(), 1e-3);
    }
}

TEST (EffectPanels, AutomationMovesControlsWithoutSendingBack)
{
    for (const auto& c : knobCases)
    {
        SCOPED_TRACE (c.panel);
        auto effect = c.make();
        std::unique_ptr<juce::AudioProcessorEditor> panel (effect->createEditor());
        auto& knob = c.knob (*panel);
        paneltest::HostRecorder host (*effect);

        // The host automates through the parameter object (no notification back to itself).
        auto* parameter = effect->getParameters()[c.parameter];
        const float target = 0.75f;
        parameter->setValue (target);
        // Read back instead of assuming 0.75, so the knob is compared with what the effect
        // reports.
        const float expected = effect->getParameter (c.parameter);

        // The reverb polls every 30 ms; the others follow the processor's notice at once.
        EXPECT_TRUE (kvtest::pumpUntil ([&] { return std::abs (knob.getValue() - expected) < 0.051; }, 3000));
        // Leaves room for more than two of the 30 ms polls, so a control that answers its own
        // movement with a change has time to be caught. The last check shows that the value was
        // not altered on the way either.
        kvtest::pumpFor (80);
        EXPECT_TRUE (host.events.isEmpty()) << host.summary();
        EXPECT_FLOAT_EQ (effect->getParameter (c.parameter), expected);
    }
}

TEST (EffectPanels, RestoredStateShowsOnANewPanel)
{
    DelayAudioProcessor delay;
    // Both settings are made before the state is taken, and they reach the second processor
    // through that state alone. A sync type of 2 is the one the panel shows as triplet.
    delay.setParameter (DelayAudioProcessor::syncTypeParam, 2.0f);
    delay.setParameter (DelayAudioProcessor::tempoSyncParam, 1.0f);
    juce::MemoryBlock state;
    delay.getStateInformation (state);

    DelayAudioProcessor restored;
    restored.setStateInformation (state.getData(), (int) state.getSize());
    // Attached before the panel is built, so a change sent while the controls take up the restored
    // values would be recorded.
    paneltest::HostRecorder host (restored);
    DelayPanel panel (&restored);

    EXPECT_TRUE (panel.tripletButton.getToggleState());
    EXPECT_FALSE (panel.noteButton.getToggleState());
    EXPECT_EQ (panel.unitLabel.getText(), "Triplet");
    EXPECT_TRUE (host.events.isEmpty()) << host.summary();
}

} // namespace EffectPanelsTestFile
