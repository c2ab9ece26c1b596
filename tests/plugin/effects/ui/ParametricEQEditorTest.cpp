// The equaliser's panel: tabs, nodes and the response curve.

#include "plugin/effects/ParametricEQ.h"
#include "plugin/effects/ui/eq/ParametricEQEditor.h"
#include "plugin/effects/ui/PanelTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace ParametricEQEditorTestFile
{

namespace
{
    // Works the equaliser's editor through simulated drags and button clicks, then compares the
    // processor's parameters, the node positions and the drawn curve with one another. Each test
    // gets a fresh processor and editor from the fixture. Nodes and filter buttons go by filter
    // number, 0 to 8, while tabs start at filter 1, so tab k edits filter k + 1; filters 0 and 8,
    // the high and low pass, have components of their own instead of tabs.
    struct EQPanel : ::testing::Test
    {
        EQPanel() : editor (&eq) {}

        // Gives the value in the filter's own unit, such as Hz in slot 0 or dB in slot 2, whereas
        // the host's parameters run from 0 to 1.
        double filterValue (int filter, int slot) { return eq.getFilterParameter (filter, slot)->getValue(); }

        // Has to stay above editor: members are built in this order and destroyed in reverse, and
        // the editor is given this object's address.
        ParametricEQ eq;
        ParametricEQEditor editor;
    };
}

TEST_F (EQPanel, BandStopTabHidesTheGainKnobAndTurnsOrange)
{
    auto& panel = editor.getControlPanel();
    EXPECT_EQ (panel.getActiveFilterIdx(), 0);
    EXPECT_TRUE (panel.getKnob (2).isVisible());

    paneltest::clickAndWait (*panel.getFilterButton (6));

    EXPECT_EQ (panel.getActiveFilterIdx(), FilterControlPanel::bandStopTab);
    EXPECT_FALSE (panel.getKnob (2).isVisible());
    // With the gain knob hidden the other two move: knob 0 sits at 65 here and at 29 when three
    // are shown.
    EXPECT_EQ (panel.getKnob (0).getX(), 65);
    EXPECT_EQ (panel.getKnob (1).getX(), 130);
    EXPECT_EQ (panel.getKnobSkin().getTrackColour(), juce::Colour (246, 148, 37));
    EXPECT_TRUE (paneltest::screenshot (editor, "ParametricEQEditor-band-stop"));

    // Going back to an ordinary tab has to undo the hiding, the layout and the colour.
    paneltest::clickAndWait (*panel.getFilterButton (2));
    EXPECT_TRUE (panel.getKnob (2).isVisible());
    EXPECT_EQ (panel.getKnob (0).getX(), 29);
    EXPECT_EQ (panel.getKnobSkin().getTrackColour(), ParametricEQEditor::getColourForFilter (2));
}

TEST_F (EQPanel, DraggingMiddleNodesPicksTheirTab)
{
    auto& nodes = editor.getNodeEditor();
    auto& panel = editor.getControlPanel();

    paneltest::drag (*nodes.getNode (3), 30.0f, -20.0f);
    EXPECT_EQ (panel.getActiveFilterIdx(), 2);

    // The high and low pass are not tabs.
    paneltest::drag (*nodes.getNode (0), 10.0f, 0.0f);
    paneltest::drag (*nodes.getNode (8), -10.0f, 0.0f);
    EXPECT_EQ (panel.getActiveFilterIdx(), 2);

    // The dragged band took the node's frequency and gain.
    const auto at = nodes.getNodePosition (3);
    auto& display = editor.getDisplay();
    // Compared as logarithms, so the tolerance is relative: 0.02 is about 2 percent, or 20 Hz at 1
    // kHz.
    EXPECT_NEAR (std::log (filterValue (3, 0)), std::log (display.getFrequencyForXposition (at.x)), 0.02);
    EXPECT_NEAR (filterValue (3, 2), display.getdBforYposition (at.y), 0.2);
    // The two checks above would also hold if nothing had moved; this one shows that dragging
    // upwards raised the gain.
    EXPECT_GT (filterValue (3, 2), 1.0);
}

TEST_F (EQPanel, HighPassNodeStopsAtItsHighestFrequencyOnTheZeroLine)
{
    auto& nodes = editor.getNodeEditor();
    auto& display = editor.getDisplay();

    // Goes far beyond the right edge, so the frequency has to be held at its 10 kHz limit.
    paneltest::drag (*nodes.getNode (0), 2000.0f, -100.0f);
    EXPECT_NEAR (filterValue (0, 0), 10000.0, 1.0);

    // Places the nodes from the parameters again, which drops the 100 pixels of upward drag.
    editor.updateAllNodes();
    EXPECT_NEAR (nodes.getNodePosition (0).x, display.getXpositionForFrequency (10000.0), 1.0);
    EXPECT_NEAR (nodes.getNodePosition (0).y, display.getYpositionFordB (0.0), 1.0);
}

TEST_F (EQPanel, MutedNodesDisappearAndSoloShowsOnlySoloedNodes)
{
    auto& nodes = editor.getNodeEditor();
    auto& panel = editor.getControlPanel();

    // The band stop starts muted.
    editor.updateAllNodes();
    EXPECT_FALSE (nodes.getNode (6)->isVisible());
    EXPECT_TRUE (nodes.getNode (1)->isVisible());

    paneltest::clickAndWait (panel.muteButton);              // tab 0: the low shelf
    EXPECT_TRUE (eq.isMuted (1));
    EXPECT_FALSE (nodes.getNode (1)->isVisible());

    // Button 3 opens the tab of filter 3, so the solo button that follows acts on that filter.
    paneltest::clickAndWait (*panel.getFilterButton (3));
    paneltest::clickAndWait (panel.soloButton);
    paneltest::clickAndWait (editor.getLowPassComponent().soloButton);
    EXPECT_TRUE (eq.isSoloed (3));
    EXPECT_TRUE (eq.isSoloed (8));

    // Filters that are neither soloed nor muted have to vanish too.
    for (int filter = 0; filter < ParametricEQ::numFilters; ++filter)
        EXPECT_EQ (nodes.getNode (filter)->isVisible(), filter == 3 || filter == 8) << filter;
}

TEST_F (EQPanel, CurveIsTheChainsResponseAtThePreparedRate)
{
    auto& display = editor.getDisplay();
    const double middle = display.getYpositionFordB (0.0);

    // +12 dB on the first band shelf (100 Hz).
    const int gain = ParametricEQ::getParameterNumber (2, 2);
    auto* control = eq.getFilterParameter (2, 2);
    // The host's side takes 0 to 1, so the 12 dB are converted first.
    eq.getParameters()[gain]->setValueNotifyingHost ((float) control->getNormedValueFromValue (12.0));

    // No rate yet: flat.
    for (double f : { 50.0, 100.0, 1000.0, 10000.0 })
        EXPECT_DOUBLE_EQ (display.getResponseYposition (f), middle) << f;

    // Only the rate is supplied here; the display is not told to update, yet its curve has to
    // change.
    eq.prepareToPlay (48000.0, 256);
    EXPECT_NEAR (display.getdBforYposition (display.getResponseYposition (100.0)), 12.0, 0.5);
    EXPECT_NEAR (display.getdBforYposition (display.getResponseYposition (10000.0)), 0.0, 0.5);

    // A magnitude of 1 is 0 dB and 2 is about 6.02 dB. The tight tolerance requires the curve to
    // match the processor's own response.
    for (double f : { 60.0, 250.0, 3000.0 })
        EXPECT_NEAR (display.getResponseYposition (f), display.getYpositionFordB (20.0 * std::log10 (std::abs (eq.response (f)))), 1e-9);

    EXPECT_TRUE (paneltest::screenshot (editor, "ParametricEQEditor-shelf"));
}

TEST_F (EQPanel, KnobsWriteThroughHostGestures)
{
    auto& panel = editor.getControlPanel();
    // Listens only from here on, so events from building the editor are not recorded.
    paneltest::HostRecorder host (eq);

    // The drag moves in four steps, and summary() folds the repeated values into one, so the
    // number of steps does not matter.
    paneltest::drag (panel.getKnob (2), 0.0f, -40.0f);         // the low shelf's gain
    const auto i = juce::String (ParametricEQ::getParameterNumber (1, 2));
    EXPECT_EQ (host.summary(), "begin " + i + ", value " + i + ", end " + i);

    host.events.clear();
    paneltest::drag (editor.getHighPassComponent().knob, 0.0f, -40.0f);
    const auto h = juce::String (ParametricEQ::getParameterNumber (0, 0));
    EXPECT_EQ (host.summary(), "begin " + h + ", value " + h + ", end " + h);
    EXPECT_GT (filterValue (0, 0), 10.0);
}

TEST_F (EQPanel, NotificationsFromOtherThreadsReachThePanel)
{
    const int frequency = ParametricEQ::getParameterNumber (0, 0);
    // join() ensures the value is set before the wait begins; the knob may still lag behind until
    // messages are handled.
    std::thread ([&] { eq.getParameters()[frequency]->setValueNotifyingHost (0.5f); }).join();

    // The knob works on the 0 to 1 scale, so it should read 0.5 and not a frequency.
    EXPECT_TRUE (kvtest::pumpUntil ([&] { return std::abs (editor.getHighPassComponent().knob.getValue() - 0.5) < 1e-6; }));
}

} // namespace ParametricEQEditorTestFile
