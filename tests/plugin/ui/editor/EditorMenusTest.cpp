// The editor's menus as tables of items, and what their choices do.

#include "EditorFixture.h"

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace EditorMenusTestFile
{

namespace
{
    using namespace editortest;

    TEST_F (EditorTest, SaveMenuItems)
    {
        const auto items = itemsOf (editor->buildSaveMenu());
        ASSERT_GE (items.size(), 4u);
        EXPECT_EQ (items[0].text, "Save");
        EXPECT_EQ (items[1].text, "Save as Sound");
        EXPECT_EQ (items[2].text, "Save as Preset");
        EXPECT_EQ (items[3].text, "Preview Rendering");
        EXPECT_TRUE (items[3].hasSubMenu);
    }

    TEST_F (EditorTest, WaveformOptionsMenuAsTable)
    {
        Editor::WaveformMenuContext context;
        auto items = itemsOf (editor->buildWaveformOptionsMenu (context));
        EXPECT_TRUE (context.hadRegion);
        EXPECT_EQ (context.numSamples, 1);

        struct Row { const char* text; int id; bool enabled, ticked; };
        const Row rows[] = { { "Preserve Length Across Pitches", 1, true, false }, { "Edit All Regions", 2, true, true },
                             { "Track Regions", 10, true, true }, { "Full Screen", 11, true, false },
                             { "Reverse Sample", 12, true, false }, { "Snap to Zero-Crossings", 13, true, false },
                             { "Crossfade Length", 7, false, true }, { "Fade Out Length", 7, false, true },
                             { "Zoom to Region Markers", 9, true, true }, { "Transpose", 14, true, true } };
        for (const auto& r : rows)
        {
            const auto* item = findItem (items, r.text);
            ASSERT_NE (item, nullptr) << r.text;
            EXPECT_EQ (item->id, r.id) << r.text;
            EXPECT_EQ (item->enabled, r.enabled) << r.text;
            EXPECT_EQ (item->ticked, r.ticked) << r.text;
        }
        ASSERT_NE (findItem (items, "Loop Mode"), nullptr);
        ASSERT_NE (findItem (items, "Slice Sample"), nullptr);
        EXPECT_TRUE (findItem (items, "Slice Sample")->enabled);

        int customs = 0;
        for (const auto& item : items)
            customs += item.isCustom ? 1 : 0;
        EXPECT_EQ (customs, 3);

        // Without a displayed region: no loop modes and no zooming.
        preset()->getParams().setParamValue<int> (Preset::selectedWaveformIndex, 7);
        ASSERT_EQ (preset()->getDisplayedRegion(), nullptr);
        items = itemsOf (editor->buildWaveformOptionsMenu (context));
        EXPECT_EQ (findItem (items, "Loop Mode"), nullptr);
        EXPECT_FALSE (findItem (items, "Zoom to Region Markers")->enabled);
        EXPECT_FALSE (findItem (items, "Zoom to Region Markers")->ticked);
        editor->handleWaveformOptionsResult (9, context);
        editor->handleWaveformOptionsResult (12, context);
    }

    TEST_F (EditorTest, WaveformOptionsChoices)
    {
        Editor::WaveformMenuContext context;
        editor->buildWaveformOptionsMenu (context);
        auto& region = preset()->getDisplayedRegion()->getParams();

        editor->handleWaveformOptionsResult (5, context);
        EXPECT_EQ (region.getParamValue<int> (Region::loopMode), 2);
        editor->handleWaveformOptionsResult (12, context);
        EXPECT_TRUE (region.getParamValue<bool> (Region::reversePlayback));

        editor->handleWaveformOptionsResult (11, context);
        EXPECT_TRUE (editor->isWaveformViewerFullScreen());
        EXPECT_TRUE (preset()->getParams().getParamValue<bool> (Preset::waveformViewerIsFullScreen));
        editor->repaint();
        kvtest::pumpFor (30);
        tick();
        editor->handleWaveformOptionsResult (11, context);
        EXPECT_FALSE (editor->isWaveformViewerFullScreen());

        editor->handleWaveformOptionsResult (2, context);
        EXPECT_FALSE (preset()->getParams().getParamValue<bool> (Preset::batchEdit));
    }

    TEST_F (EditorTest, WaveformOptionsMenuOpensAsynchronously)
    {
        preset()->getParams().setParamValue<int> (Preset::selectedWaveformIndex, 0);
        tick();
        auto& options = button ("Waveform options button");
        ASSERT_TRUE (options.isVisible());
        // Whether the menu is open is read as the click ends (the button's own callback comes
        // after its listeners): without a window manager no window of the program has the
        // focus, so the menu closes itself soon after, and on a loaded machine the framework's
        // queue can deliver that close in the same turn of the loop as the click.
        bool clicked = false, openAsClicked = false;
        options.onClick = [&]
        {
            clicked = true;
            openAsClicked = juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0;
        };
        options.triggerClick();
        // Its first window can take seconds on a virtual display shared by a whole parallel run.
        EXPECT_TRUE (kvtest::pumpUntil ([&] { return clicked; }, 20000));
        options.onClick = nullptr;
        EXPECT_TRUE (openAsClicked);
        kvtest::pumpFor (100);
        auto& desktop = juce::Desktop::getInstance();
        for (int i = desktop.getNumComponents(); --i >= 0;)
            if (auto* c = desktop.getComponent (i); c != nullptr && c != editor.get() && c->isShowing()
                                                   && dynamic_cast<juce::TooltipWindow*> (c) == nullptr)
            {
                kvtest::writeScreenshot (*c, "VirorovMainEditor-waveform-options-menu");
                break;
            }
        closeModalWindows();
        EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
        EXPECT_TRUE (preset()->getParams().getParamValue<bool> (Preset::batchEdit));   // dismissed: nothing changed
    }

    TEST_F (EditorTest, FailedSlicingAlertsAndRestoresTheProcessingState)
    {
        // A preset without regions cannot be sliced.
        processor().suspendProcessing (true);
        while (preset()->getNumRegions() > 0)
            preset()->removeRegion (preset()->getRegion (0));
        processor().suspendProcessing (false);

        editor->mapSingleSample (15, 1);
        EXPECT_EQ (editor->getLastAlertTitle(), "Slice Sample");
        EXPECT_EQ (editor->getLastAlertMessage(), "Failed to process sample for sequential key mapping.");
        EXPECT_FALSE (processor().isSuspended());

        processor().suspendProcessing (true);
        editor->mapSingleSample (16, 1);
        EXPECT_EQ (editor->getLastAlertMessage(), "Failed to process sample for harmonic key mapping.");
        EXPECT_TRUE (processor().isSuspended());
        processor().suspendProcessing (false);

        // Not exactly one sample when the menu was built: nothing happens.
        editor->mapSingleSample (15, 2);
        EXPECT_FALSE (processor().isSuspended());
    }

    TEST_F (EditorTest, PortamentoMenuRoutesTheFilterEnvelope)
    {
        auto& pp = preset()->getParams();
        pp.setParamValue<float> (Preset::filterAttackTime, 0.5f);
        pp.setParamValue<float> (Preset::filterReleaseTime, 1.5f);

        bool routed = true, palindrome = true;
        auto items = itemsOf (editor->buildPortamentoOptionsMenu (routed, palindrome));
        EXPECT_FALSE (routed);
        ASSERT_NE (findItem (items, "Rise Time"), nullptr);
        EXPECT_FALSE (findItem (items, "Rise Time")->enabled);

        editor->handlePortamentoOptionsResult (2, routed, palindrome);
        EXPECT_TRUE (pp.getParamValue<bool> (Preset::routePortamentoControlsToFilterEnvelope));
        EXPECT_FLOAT_EQ (pp.getParamValue<float> (Preset::portamentoAttackTime), 0.5f);
        EXPECT_FLOAT_EQ (pp.getParamValue<float> (Preset::portamentoReleaseTime), 1.5f);

        items = itemsOf (editor->buildPortamentoOptionsMenu (routed, palindrome));
        EXPECT_TRUE (routed);
        EXPECT_EQ (findItem (items, "Rise Time"), nullptr);

        // Switching off copies nothing.
        pp.setParamValue<float> (Preset::filterAttackTime, 0.25f);
        editor->handlePortamentoOptionsResult (2, routed, palindrome);
        EXPECT_FALSE (pp.getParamValue<bool> (Preset::routePortamentoControlsToFilterEnvelope));
        EXPECT_FLOAT_EQ (pp.getParamValue<float> (Preset::portamentoAttackTime), 0.5f);

        // The portamento knobs' colouring follows the switch.
        EXPECT_FALSE (editor->isPortamentoOn (&slider ("FilterAttackTimeSlider")));
        pp.setParamValue<bool> (Preset::portamento, true);
        EXPECT_TRUE (editor->isPortamentoOn (&slider ("FilterAttackTimeSlider")));
        EXPECT_FALSE (editor->isPortamentoOn (&slider ("FilterDecayTimeSlider")));
        EXPECT_FALSE (editor->isPortamentoOn (nullptr));
    }
}

} // namespace EditorMenusTestFile
