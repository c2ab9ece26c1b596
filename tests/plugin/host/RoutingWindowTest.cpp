// The routing window and the host processor's small "FX" editor: the editor's left part shows
// the routing window through the chain root's "editorVisible", its right 18 pixels open and
// close the slot list, and showing it asks once, 300 ms later, for the desktop link. The window
// opens centred, never below 800 x 600, shows the processor's document without owning it, and
// its close button only clears the flag.

#include "plugin/host/KorvanthellAudioProcessor.h"
#include "plugin/host/PluginUIWindow.h"
#include "plugin/host/ui/GraphDocumentComponent.h"
#include "plugin/host/ui/KorvanthellAudioProcessorEditor.h"
#include "plugin/host/ui/RoutingDocumentWindow.h"
#include "plugin/presets/IpcClient.h"

#include "HostTestSupport.h"
#include "HostViewsTestSupport.h"
#include "support/Screenshots.h"

#include <gtest/gtest.h>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace RoutingWindowTestFile
{

namespace
{
    struct HostEditor : public ::testing::Test
    {
        HostEditor()    { PluginUIWindow::setWindowsEnabled (false); }

        ~HostEditor() override
        {
            processor.reset();
            PluginUIWindow::setWindowsEnabled (windowsWereEnabled);
        }

        std::unique_ptr<KorvanthellAudioProcessorEditor> makeEditor()
        {
            auto* editor = dynamic_cast<KorvanthellAudioProcessorEditor*> (processor->createEditor());
            return std::unique_ptr<KorvanthellAudioProcessorEditor> (editor);
        }

        const bool windowsWereEnabled = PluginUIWindow::areWindowsEnabled();
        kvtest::HostSandbox sandbox;
        std::unique_ptr<KorvanthellAudioProcessor> processor = std::make_unique<KorvanthellAudioProcessor> (false);
    };
}

TEST_F (HostEditor, FxStripTogglesTheListAndTheRoutingWindow)
{
    auto editor = makeEditor();
    ASSERT_NE (editor, nullptr);

    // It starts open: 199 wide, the slot list under the 25-pixel strip.
    ASSERT_NE (editor->getSlotList(), nullptr);
    EXPECT_TRUE (editor->getFxButton().getToggleState());
    EXPECT_EQ (editor->getFxButton().getBounds(), juce::Rectangle<int> (1, 0, 148, 25));
    EXPECT_EQ (editor->getBounds().getWidth(), 199);
    EXPECT_EQ (editor->getHeight(), 160 + 25);
    EXPECT_EQ (editor->getSlotList()->getY(), 25);

    // The right 18 pixels close and reopen the list.
    kvtest::clickOn (*editor, *editor, 1 + 148 - 5, 10);
    EXPECT_EQ (editor->getSlotList(), nullptr);
    EXPECT_EQ (editor->getHeight(), 25);
    EXPECT_FALSE (editor->getFxButton().getToggleState());
    kvtest::clickOn (*editor, *editor, 1 + 148 - 5, 10);
    EXPECT_NE (editor->getSlotList(), nullptr);
    EXPECT_EQ (editor->getHeight(), 185);

    // The middle does nothing; the left part toggles the routing window's flag.
    auto& chain = processor->getFxChainTree();
    kvtest::clickOn (*editor, *editor, 1 + 100, 10);
    EXPECT_FALSE (FX::getEditorVisible (chain));
    EXPECT_EQ (processor->getGraph().getRoutingWindow(), nullptr);

    kvtest::clickOn (*editor, *editor, 1 + 10, 10);
    EXPECT_TRUE (FX::getEditorVisible (chain));
    auto* window = processor->getGraph().getRoutingWindow();
    ASSERT_NE (window, nullptr);
    EXPECT_TRUE (window->isVisible());

    kvtest::clickOn (*editor, *editor, 1 + 10, 10);
    EXPECT_FALSE (FX::getEditorVisible (chain));
    EXPECT_FALSE (window->isVisible());
}

TEST_F (HostEditor, RoutingWindowShowsTheDocumentItDoesNotOwn)
{
    auto& chain = processor->getFxChainTree();
    auto* document = processor->getDocumentComponent();

    FX::setEditorVisible (chain, true);
    auto* window = dynamic_cast<RoutingDocumentWindow*> (processor->getGraph().getRoutingWindow());
    ASSERT_NE (window, nullptr);

    EXPECT_EQ (window->getName(), "Routing Window");
    EXPECT_EQ (window->getContentComponent(), document);
    EXPECT_TRUE (window->isResizable());
    EXPECT_TRUE (window->isOnDesktop());
    for (auto* button : { window->getCloseButton(), window->getMinimiseButton(), window->getMaximiseButton() })
        EXPECT_NE (button, nullptr);
    EXPECT_EQ (document->getBounds().getWidth(), 951);

    const auto area = juce::Desktop::getInstance().getDisplays().getDisplayForRect (window->getBounds())->userArea;
    EXPECT_NEAR (window->getBounds().getCentreX(), area.getCentreX(), 2);
    EXPECT_NEAR (window->getBounds().getCentreY(), area.getCentreY(), 2);

    // Never below 800 x 600.
    EXPECT_EQ (window->getConstrainer()->getMinimumWidth(), 800);
    EXPECT_EQ (window->getConstrainer()->getMinimumHeight(), 600);
    const auto opened = window->getBounds();
    window->setBoundsConstrained (opened.withSize (300, 200));
    EXPECT_GE (window->getWidth(), 800);
    EXPECT_GE (window->getHeight(), 600);
    window->setBounds (opened);
    kvtest::pumpFor (50);
    EXPECT_FALSE (kvtest::writeScreenshot (*window, "RoutingWindow") == juce::File());

    // The close button clears the flag, and the graph hides the window; asked again, the same
    // window shows where it was.
    const auto position = window->getPosition();
    window->closeButtonPressed();
    EXPECT_FALSE (FX::getEditorVisible (chain));
    EXPECT_FALSE (window->isVisible());
    FX::setEditorVisible (chain, true);
    EXPECT_EQ (processor->getGraph().getRoutingWindow(), window);
    EXPECT_TRUE (window->isVisible());
    EXPECT_EQ (window->getPosition(), position);

    // The processor deletes its document first and the graph its window; each exactly once.
    processor.reset();
}

TEST_F (HostEditor, ShowingTheEditorAsksOnceForTheDesktopLink)
{
    auto editor = makeEditor();
    auto* client = PluginsManager::getInstance()->getInterProcessConnection();
    ASSERT_NE (client, nullptr);
    IpcClient::setServerPort (1);       // nothing listens: the attempt fails at once
    const int runsBefore = client->getRunCount();

    // Hidden again before the 300 ms: no request.
    editor->setVisible (true);
    EXPECT_EQ (editor->getTimerInterval(), KorvanthellAudioProcessorEditor::connectDelayMs);
    editor->setVisible (false);
    editor->timerCallback();
    EXPECT_FALSE (editor->isTimerRunning());

    editor->setVisible (true);
    editor->timerCallback();
    EXPECT_FALSE (editor->isTimerRunning());
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return client->getRunCount() == runsBefore + 1 && ! client->isConnecting(); }, 10000));
    kvtest::pumpFor (20);
    EXPECT_EQ (client->getRunCount(), runsBefore + 1);
    IpcClient::setServerPort (IpcClient::defaultPort);
}

TEST (RoutingWindowTitle, ATitleStaysInsideItsSpace)
{
    using LF = RoutingDocumentWindowLookAndFeel;

    // Centred in the bar when it fits, never left of the title space, cut at its end.
    EXPECT_EQ (LF::titleSpan (800, 100, 0, 60, 680, false), juce::Range<int> (350, 450));
    EXPECT_EQ (LF::titleSpan (800, 100, 0, 60, 680, true), juce::Range<int> (60, 160));
    EXPECT_EQ (LF::titleSpan (300, 1000, 16, 60, 180, false), juce::Range<int> (60, 240));
    EXPECT_EQ (LF::titleSpan (300, 150, 0, 120, 160, false), juce::Range<int> (120, 270));
}

} // namespace RoutingWindowTestFile
