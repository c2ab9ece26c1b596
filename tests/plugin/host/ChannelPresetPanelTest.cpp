// The host editor document's column of channel presets under Xvfb: it is the preset browser
// bound to the document's graph, and a click on a row loads that channel preset into the graph.

#include "plugin/host/KorvanthellAudioProcessor.h"
#include "plugin/host/PluginUIWindow.h"
#include "plugin/host/ui/GraphDocumentComponent.h"
#include "plugin/presets/ChannelPresetList.h"
#include "plugin/presets/PresetsTracker.h"
#include "plugin/presets/browser/PresetComponent.h"

#include "HostTestSupport.h"
#include "support/Screenshots.h"

#include <gtest/gtest.h>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace ChannelPresetPanelTestFile
{

TEST (ChannelPresetPanel, TheDocumentsColumnLoadsAClickedPresetIntoItsGraph)
{
    const bool windowsWereEnabled = PluginUIWindow::areWindowsEnabled();
    PluginUIWindow::setWindowsEnabled (false);
    {
        kvtest::HostSandbox sandbox;
        PresetsTracker::deleteInstance();
        auto info = sandbox.manager->getUserInfo();
        info.id = 7;
        info.channelPresetsFolder = (sandbox.folder / "Channel Presets").getFullPathName();
        sandbox.manager->setUserInfo (info);

        auto processor = std::make_unique<KorvanthellAudioProcessor> (false);
        auto& document = *processor->getDocumentComponent();
        auto& chain = processor->getFxChainTree();
        auto& graph = processor->getGraph();

        auto* column = dynamic_cast<ChannelPresetList*> (document.getChannelPresetList());
        ASSERT_NE (column, nullptr);
        EXPECT_EQ (column->getFilterGraph(), &graph);
        EXPECT_EQ (column->getContent(), PresetsTracker::channelPresets);

        // A channel preset of two effects, in the catalogue; then the chain is emptied.
        kvtest::putPlugin (chain, 1, kvtest::testPlugin ("Reverb"));
        kvtest::putPlugin (chain, 3, kvtest::testPlugin ("Delay"));
        kvtest::settle (graph);
        graph.savePreset ("Warm");
        const auto file = sandbox.folder / "Channel Presets/Warm.kgraph";
        ASSERT_TRUE (file.existsAsFile());
        auto* tracker = PresetsTracker::getInstance();
        tracker->addPreset (std::make_shared<PresetFile> (file, juce::Array<const juce::PluginDescription*>(), false), true);
        tracker->setReady (true);
        FX::removeFxFromChain (chain, 1, false);
        FX::removeFxFromChain (chain, 3, false);
        kvtest::settle (graph);

        document.setSize (951, 642);
        document.addToDesktop (0);
        document.setVisible (true);

        PresetComponent* row = nullptr;
        ASSERT_TRUE (kvtest::pumpUntil ([&]
        {
            auto& tree = column->getTree();
            for (int i = 0; i < tree.getNumRows(); ++i)
                if (auto* item = tree.getRowItem (i); item != nullptr && item->getRecord()->GetItemAsFile (false) == file)
                    row = item->getRow();
            return row != nullptr;
        }));
        kvtest::writeScreenshot (*column, "ChannelPresetList-in-document");

        auto& title = row->getTitleLabel();
        const auto now = juce::Time::getCurrentTime();
        row->mouseUp (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), { 4.0f, 4.0f },
                                        juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                                        juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                                        &title, &title, now, { 4.0f, 4.0f }, now, 1, false));

        auto nameAt = [&] (int index)
        {
            return chain.getChild (index).getChildWithName (FX::Ids::plugin).getProperty (FX::Ids::name).toString();
        };
        EXPECT_TRUE (kvtest::pumpUntil ([&] { return nameAt (1) == "Reverb" && nameAt (3) == "Delay"; }));
        EXPECT_EQ (graph.getActivePreset(), row->getFile());

        document.removeFromDesktop();
        processor.reset();
        PresetsTracker::deleteInstance();
    }
    PluginUIWindow::setWindowsEnabled (windowsWereEnabled);
}

} // namespace ChannelPresetPanelTestFile
