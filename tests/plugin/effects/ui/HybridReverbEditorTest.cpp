// The hybrid reverb's panel: routing, bypass and the equaliser window.

#include "plugin/effects/HybridReverbProcessor.h"
#include "plugin/effects/ui/eq/ParametricEQEditor.h"
#include "plugin/effects/ui/hybrid/HybridReverbEditor.h"
#include "plugin/effects/ui/hybrid/HybridReverbParametricEQComponent.h"
#include "plugin/host/PluginUIWindowContent.h"
#include "plugin/effects/convolution/ConvolutionReverbTestSupport.h"
#include "plugin/effects/ui/PanelTestSupport.h"

#include <gtest/gtest.h>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace HybridReverbEditorTestFile
{

namespace
{
    // These tests operate the hybrid reverb's editor and check the result on the processor, and
    // also the other way round, from restored state to buttons. The fixture supplies the
    // processor, and a test builds its own editor on top, which goes before the processor does.
    // Routing and bypass are compared by button index, while the equaliser window and the preset
    // bar are followed through their lifetimes: what is created once, what is only hidden and what
    // the editor must let go of.
    struct HybridPanel : ::testing::Test
    {
        // Declared before the processor so that it is in place when the processor is constructed
        // and is removed after it.
        convtest::PresetSandbox sandbox;
        HybridReverbProcessor reverb;
    };
}

TEST_F (HybridPanel, RoutingButtonsAreARadioGroupThatSwitchesAtOnce)
{
    HybridReverbEditor editor (reverb);
    // Index 0 is the routing a new processor starts with, so the clicks below begin with a real
    // change.
    EXPECT_TRUE (editor.getRoutingButton (0)->getToggleState());
    EXPECT_EQ (editor.getRoutingButton (1)->getName(), "routingBtn1");

    paneltest::clickAndWait (*editor.getRoutingButton (2));
    EXPECT_EQ (reverb.getRouting(), HybridReverbProcessor::parallel);
    // The first button was not clicked again; choosing another one has to release it.
    EXPECT_FALSE (editor.getRoutingButton (0)->getToggleState());
    EXPECT_TRUE (editor.getRoutingButton (2)->getToggleState());

    paneltest::clickAndWait (*editor.getRoutingButton (1));
    EXPECT_EQ (reverb.getRouting(), HybridReverbProcessor::reverbThenConvolution);
    EXPECT_FALSE (editor.getRoutingButton (2)->getToggleState());

    // Button 1 belongs to the reverb stage and button 0 to the convolution stage. The second check
    // makes sure that one switch leaves the other stage alone.
    paneltest::clickAndWait (*editor.getBypassButton (1));
    EXPECT_TRUE (reverb.getBypass (HybridReverbProcessor::reverbStage));
    EXPECT_FALSE (reverb.getBypass (HybridReverbProcessor::convolutionStage));

    // Stage panels side by side under the preset bar's place; bypass switches on their corners.
    EXPECT_EQ (editor.getStageEditor (0)->getPosition(), juce::Point<int> (8, 45));
    EXPECT_EQ (editor.getStageEditor (1)->getX(), editor.getStageEditor (0)->getRight());
    // The switch sits inside the stage panel's lower right corner: 28 less its width of 22 leaves
    // 6 pixels at the right, and 20 less its height of 11 leaves 9 below.
    EXPECT_EQ (editor.getBypassButton (0)->getBounds(),
               juce::Rectangle<int> (editor.getStageEditor (0)->getRight() - 28, editor.getStageEditor (0)->getBottom() - 20, 22, 11));
}

TEST_F (HybridPanel, ANewPanelShowsTheRestoredRoutingAndBypass)
{
    // Neither setting is what a new processor has, so a panel that ignored the restored state
    // would show the wrong buttons.
    reverb.setRouting (HybridReverbProcessor::reverbThenConvolution);
    reverb.setBypass (HybridReverbProcessor::convolutionStage, true);
    juce::MemoryBlock state;
    reverb.getStateInformation (state);

    HybridReverbProcessor restored;
    restored.setStateInformation (state.getData(), (int) state.getSize());
    HybridReverbEditor editor (restored);

    EXPECT_TRUE (editor.getRoutingButton (1)->getToggleState());
    EXPECT_FALSE (editor.getRoutingButton (0)->getToggleState());
    EXPECT_TRUE (editor.getBypassButton (0)->getToggleState());
    EXPECT_FALSE (editor.getBypassButton (1)->getToggleState());
}

TEST_F (HybridPanel, TheEQWindowComesBackWithItsContents)
{
    HybridReverbEditor editor (reverb);
    // The window exists as soon as the editor does, but hidden; the button merely shows it.
    auto* window = editor.getEQWindow();
    ASSERT_NE (window, nullptr);
    EXPECT_FALSE (window->isVisible());
    EXPECT_EQ (window->getName(), "Hybrid Reverb EQ");
    EXPECT_TRUE (window->isAlwaysOnTop());

    auto* panel = dynamic_cast<HybridReverbParametricEQComponent*> (window->getContentComponent());
    ASSERT_NE (panel, nullptr);
    ASSERT_NE (panel->getContent(), nullptr);

    // The equaliser's own editor in hosted-window content, without the preset list, sized to it.
    EXPECT_NE (dynamic_cast<ParametricEQEditor*> (panel->getContent()->getEditor()), nullptr);
    // The wrapper adds no border of its own around the hosted content.
    EXPECT_EQ (panel->getWidth(), panel->getContent()->getWidth());
    EXPECT_EQ (panel->getHeight(), panel->getContent()->getHeight());

    paneltest::clickAndWait (editor.getEQButton());
    EXPECT_TRUE (window->isVisible());
    EXPECT_TRUE (window->isOnDesktop());
    EXPECT_TRUE (paneltest::screenshot (*window, "HybridReverbEditor-EQ-window"));

    // Closing must hide the window and not delete it, as the same pointer is used right
    // afterwards.
    window->closeButtonPressed();
    EXPECT_FALSE (window->isVisible());

    paneltest::clickAndWait (editor.getEQButton());
    // Identical window and content pointers show that reopening reuses what was there and builds
    // nothing new.
    EXPECT_EQ (editor.getEQWindow(), window);
    EXPECT_TRUE (window->isVisible());
    EXPECT_EQ (window->getContentComponent(), panel);
    EXPECT_NE (dynamic_cast<ParametricEQEditor*> (panel->getContent()->getEditor()), nullptr);
}

TEST_F (HybridPanel, APresetBarGivenForTheProcessorTakesItsPlace)
{
    // Outlives the editor in the inner scope, which lets the test look at the bar after the editor
    // has gone.
    juce::Component bar;
    // The hook is static and so applies to later editors too. Its lambda holds a reference to the
    // local bar, which is why it is cleared before the test ends.
    HybridReverbEditor::presetBarFor = [&bar] (HybridReverbProcessor&) { return &bar; };

    {
        HybridReverbEditor editor (reverb);
        EXPECT_EQ (bar.getParentComponent(), &editor);
        // The bar ends at y 40, which leaves 5 pixels above the stage panels at y 45.
        EXPECT_EQ (bar.getBounds(), juce::Rectangle<int> (8, 8, 431, 32));
    }

    // The editor borrows the bar: on destruction it detaches it and does not delete it.
    EXPECT_EQ (bar.getParentComponent(), nullptr);
    HybridReverbEditor::presetBarFor = nullptr;
}

} // namespace HybridReverbEditorTestFile
