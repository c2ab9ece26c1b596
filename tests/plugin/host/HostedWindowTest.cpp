// Hosted plug-in windows: the content's size around the editor and the preset bar, the freeze
// overlay, and the windows that a node's "editorVisible" opens and closes.

#include "plugin/host/PluginUIWindow.h"
#include "plugin/virorov/VirorovDescription.h"

#include "HostTestSupport.h"
#include "TestEffect.h"
#include "support/Screenshots.h"

#include <gtest/gtest.h>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace HostedWindowTestFile
{

namespace
{
    /** A plug-in with an editor of a chosen size. */
    class EditorPlugin : public kvtest::TestEffect
    {
    public:
        EditorPlugin (int w, int h) : width (w), height (h) {}

        bool hasEditor() const override                             { return true; }
        // Only counts, so a test can tell that a preset was loaded without looking into its data.
        void setStateInformation (const void*, int) override        { ++restores; }

        juce::AudioProcessorEditor* createEditor() override
        {
            auto* editor = new juce::GenericAudioProcessorEditor (*this);
            editor->setResizable (true, false);
            // Comes after construction because the generic editor chooses a size of its own there,
            // which this replaces.
            editor->setSize (width, height);
            return editor;
        }

        int width, height, restores = 0;
    };

    // A slot that belongs to no chain or graph, enough for a window content that is tested alone.
    juce::ValueTree slotTree()
    {
        auto slot = FX::createDefaultFXTree();
        slot.setProperty (FX::Ids::uid, 1, nullptr);
        return slot;
    }

    int otherChildrenX (const PluginUIWindowContent& content)
    {
        return content.getEditor()->getX();
    }
}

TEST (HostedWindowContent, SizesFollowTheEditorAndTheBarsOfItsWidth)
{
    kvtest::HostSandbox sandbox;

    // top and bottom are the heights of the preset bar's two strips. They add to the editor's
    // height, while a shown list adds 219 to its width.
    struct Case { int editorW; int top, bottom; bool listShown; int contentW; bool bypassBelow; };
    const Case cases[] = {
        { 450, 41, 0, false, 450, false },
        { 300, 77, 0, false, 300, false },
        { 640, 51, 53, true, 640 + 219, true },
    };

    for (const auto& c : cases)
    {
        // The content is declared after the plug-in and the tree, so it is destroyed before the
        // plug-in whose editor it shows.
        EditorPlugin plugin (c.editorW, 300);
        auto tree = slotTree();
        PluginUIWindowContent content (&plugin, "VST3", "Tests", "Sized", tree, false);
        auto* bar = content.getPresetBar();
        ASSERT_NE (bar, nullptr);
        EXPECT_EQ (bar->getTopBarHeight(), c.top) << c.editorW;
        EXPECT_EQ (bar->getBottomBarHeight(), c.bottom) << c.editorW;
        EXPECT_EQ (bar->isListVisible(), c.listShown) << c.editorW;
        EXPECT_EQ (bar->isBottomBarShown(), c.bottom > 0);
        // Child 0 of the bar stands for its bottom strip here: the bypass button lies in it only
        // in the widest case.
        EXPECT_EQ (bar->getBypassButton().getParentComponent() == bar->getChildComponent (0), c.bypassBelow) << c.editorW;
        // For the 640 editor this is 640 + 219 = 859 wide and 300 + 51 + 53 = 404 high, with the
        // editor at (1 + 215, 51 + 2) = (216, 53).
        EXPECT_EQ (content.getBounds(), juce::Rectangle<int> (0, 0, c.contentW, 300 + c.top + c.bottom)) << c.editorW;
        EXPECT_EQ (content.getEditor()->getPosition(), juce::Point<int> (1 + (c.listShown ? 215 : 0), c.top + 2));
        EXPECT_EQ (bar->getBounds(), content.getLocalBounds());
    }
}

TEST (HostedWindowContent, ResizedEditorAndTheShowHideButton)
{
    kvtest::HostSandbox sandbox;
    EditorPlugin plugin (640, 200);
    auto tree = slotTree();
    PluginUIWindowContent content (&plugin, "VST3", "Tests", "Sized", tree, false);

    // An editor of 640 starts with its list shown, so it is hidden first to measure the plain
    // layout.
    content.setPresetSideBarListVisible (false);
    EXPECT_EQ (otherChildrenX (content), 1);
    // Resizing the editor resizes the content around it: 404 is the new height of 300 plus the
    // strips' 51 and 53.
    content.getEditor()->setSize (500, 300);
    EXPECT_EQ (content.getBounds().getWidth(), 500);
    EXPECT_EQ (content.getBounds().getHeight(), 404);

    // The browse button shows the list: 219 wider, the editor 215 further right.
    content.getPresetBar()->getBrowseButton().triggerClick();
    // triggerClick only posts the click, so the message loop has to run before the list appears.
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return content.getPresetBar()->isListVisible(); }));
    // 500 + 219 = 719 wide and the editor at 1 + 215 = 216; the height does not change.
    EXPECT_EQ (content.getWidth(), 719);
    EXPECT_EQ (content.getHeight(), 404);
    EXPECT_EQ (otherChildrenX (content), 216);
    EXPECT_EQ (content.getPresetBar()->getWidth(), 719);

    content.getPresetBar()->getBrowseButton().triggerClick();
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return ! content.getPresetBar()->isListVisible(); }));
    EXPECT_EQ (content.getWidth(), 500);
    EXPECT_EQ (otherChildrenX (content), 1);
}

TEST (HostedWindowContent, TheSamplerHasNoBarAndTheOverlayFreezesTheContent)
{
    kvtest::HostSandbox sandbox;
    EditorPlugin plugin (400, 250);
    auto tree = slotTree();
    // Takes the name from the sampler's own description, so the test follows if that name changes.
    // Without a bar the content is exactly as large as the editor, which then sits at (0, 0)
    // without the usual offsets of 1 and 2.
    PluginUIWindowContent sampler (&plugin, "VST3", "Korvanthell", KVVirorov::getVirorovDescription().name, tree, false);
    EXPECT_EQ (sampler.getPresetBar(), nullptr);
    EXPECT_EQ (sampler.getBounds(), juce::Rectangle<int> (0, 0, 400, 250));
    EXPECT_EQ (sampler.getEditor()->getPosition(), juce::Point<int>());

    sampler.setFreezContent (true, "Loading", 0.5);
    EXPECT_TRUE (sampler.isFrozen());
    EXPECT_EQ (sampler.getOverlay().getBounds(), sampler.getLocalBounds());
    EXPECT_EQ (sampler.getOverlay().getMessage(), "Loading");
    // JUCE draws the last child in front, so the overlay has to be last to cover the editor.
    EXPECT_EQ (sampler.getChildComponent (sampler.getNumChildComponents() - 1), &sampler.getOverlay());
    sampler.setFreezContent (false, {}, 0.0);
    EXPECT_FALSE (sampler.isFrozen());

    // The manager freezes every registered content from any thread.
    sandbox.manager->freezeAllUIWindows ("Downloading", -1.0);
    // The manager's request may arrive through the message loop, so the test waits for it, while
    // setFreezContent above took effect at once.
    EXPECT_TRUE (kvtest::pumpUntil ([&] { return sampler.isFrozen(); }));
    sandbox.manager->removeFreezeFromAllUIWindows();
    EXPECT_TRUE (kvtest::pumpUntil ([&] { return ! sampler.isFrozen(); }));
}

TEST (HostedWindowContent, SavingThroughTheBarAddsAPoolEntryOnce)
{
    kvtest::HostSandbox sandbox;
    EditorPlugin plugin (450, 200);
    auto tree = slotTree();
    PluginUIWindowContent content (&plugin, "VST3", "Tests", "Sized", tree, false);
    auto& bar = *content.getPresetBar();
    ASSERT_EQ (bar.getPresetPool().size(), 1);    // the default entry

    // The second save under the same name must not add an entry: the default one and "Warm" make
    // 2.
    bar.savePreset ("Warm");
    bar.savePreset ("Warm");
    EXPECT_EQ (bar.getPresetPool().size(), 2);
    EXPECT_TRUE (bar.getPresetWithName ("Warm").getProperty (PluginPresetIds::presetData).isBinaryData());

    EXPECT_TRUE (bar.loadPreset ("Warm"));
    // At least one restore, as the test does not fix how often loading sets the state.
    EXPECT_GE (plugin.restores, 1);
    EXPECT_FALSE (bar.loadPreset ("Nothing"));

    // Bypass is the slot's "bypass".
    bar.getBypassButton().setToggleState (true, juce::sendNotificationSync);
    // The notification was synchronous, so the tree can be read without pumping.
    EXPECT_TRUE (FX::getBypassed (tree));
}

//==============================================================================
namespace
{
    struct GraphWindows : ::testing::Test
    {
        GraphWindows()
        {
            // The plug-in is in the chain before the graph is made, so the graph builds node 1
            // from it; settle then waits until the node is wired.
            kvtest::putPlugin (chain, 0, kvtest::testPlugin ("Gain A"));
            graph = std::make_unique<FilterGraph> (chain, true);
            kvtest::settle (*graph);
            slot = graph->getValueTreeForId (1);
        }

        ~GraphWindows() override
        {
            // Closes the windows while the slot, the chain and the sandbox's manager still exist.
            graph.reset();
        }

        // Returns the first window of node 1, or null if there is none. With both the normal and
        // the generic editor open it does not tell them apart.
        PluginUIWindow* windowOfNode() const
        {
            for (int i = 0; i < PluginUIWindow::getNumActiveWindows(); ++i)
                if (auto* w = PluginUIWindow::getActiveWindow (i); w->getNode() == graph->getNodeForId (juce::AudioProcessorGraph::NodeID (1)))
                    return w;
            return nullptr;
        }

        // Declared first, so the manager exists before testPlugin registers a description and
        // outlives the graph.
        kvtest::HostSandbox sandbox;
        juce::ValueTree chain = kvtest::makeChain (5);
        std::unique_ptr<FilterGraph> graph;
        juce::ValueTree slot;
    };
}

TEST_F (GraphWindows, EditorVisibleOpensCentredAndTheWindowComesBackWhereItWasMoved)
{
    ASSERT_EQ (PluginUIWindow::getNumActiveWindows(), 0);
    // Only writes the slot's property. The graph listens and opens the window within this call, so
    // nothing is pumped before the lookup.
    FX::setEditorVisible (slot, true);

    auto* window = windowOfNode();
    ASSERT_NE (window, nullptr);
    EXPECT_TRUE (window->isVisible());
    EXPECT_EQ (window->getName(), "Gain A");
    EXPECT_EQ ((int) graph->getNodeForId (juce::AudioProcessorGraph::NodeID (1))->properties[FX::Ids::editorVisible], 1);

    const auto area = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    // The tolerance of 2 pixels leaves room for rounding when sizes are odd.
    EXPECT_NEAR (window->getBounds().getCentreX(), area.getCentreX(), 2);
    EXPECT_NEAR (window->getBounds().getCentreY(), area.getCentreY(), 2);

    kvtest::writeScreenshot (*window, "PluginUIWindow");

    window->setTopLeftPosition (120, 80);
    // Compared as text, so the check holds whether the position is stored as a number or a string.
    EXPECT_EQ (slot[FX::Ids::uiLastX].toString(), "120");
    EXPECT_EQ (slot[FX::Ids::uiLastY].toString(), "80");

    // The close button only writes the state; the graph then deletes the window.
    window->closeButtonPressed();
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return PluginUIWindow::getNumActiveWindows() == 0; }));
    EXPECT_EQ (slot[FX::Ids::editorVisible].toString(), "0");

    FX::setEditorVisible (slot, true);
    // The old pointer died with the closed window, so it is looked up again. The stored position
    // now wins over centring.
    window = windowOfNode();
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (window->getPosition(), juce::Point<int> (120, 80));

    // Hiding through the property closes the window within the call, unlike the close button
    // above, which needs the message loop.
    FX::setEditorVisible (slot, false);
    EXPECT_EQ (PluginUIWindow::getNumActiveWindows(), 0);
}

TEST_F (GraphWindows, RemovingTheNodeOrTheGraphClosesItsWindows)
{
    graph->togglePluginUI (1, true, false);
    // The last argument selects the generic editor, which counts as a window of its own beside the
    // normal one.
    graph->togglePluginUI (1, true, true);     // the generic editor: a second window
    graph->togglePluginUI (1, true, false);    // found again, not made twice
    EXPECT_EQ (PluginUIWindow::getNumActiveWindows(), 2);
    graph->togglePluginUI (77, true, false);   // no such node
    EXPECT_EQ (PluginUIWindow::getNumActiveWindows(), 2);

    // Takes both of the node's windows with it, without pumping.
    graph->removeFilterFromFX (1);
    EXPECT_EQ (PluginUIWindow::getNumActiveWindows(), 0);

    // Index 1 is the slot with uid 2, hence node 2 below.
    kvtest::putPlugin (chain, 1, kvtest::testPlugin ("Gain B"));
    kvtest::settle (*graph);
    graph->togglePluginUI (2, true, false);
    EXPECT_EQ (PluginUIWindow::getNumActiveWindows(), 1);
    graph.reset();
    EXPECT_EQ (PluginUIWindow::getNumActiveWindows(), 0);
}

TEST_F (GraphWindows, ASlotAddedWithItsEditorShownOpensItsWindowUnlessWindowsAreOff)
{
    auto added = FX::createDefaultFXTree();
    // The fixture's slots already use 1 to 5, so 6 is the next free ID.
    added.setProperty (FX::Ids::uid, 6, nullptr);
    // Set before the slot joins the chain, so the graph finds it already true when the slot is
    // added, and no later change is needed to open the window.
    added.setProperty (FX::Ids::editorVisible, true, nullptr);
    added.appendChild (juce::ValueTree::fromXml (*kvtest::testPlugin ("Gain C").createXml()), nullptr);
    chain.appendChild (added, nullptr);
    EXPECT_EQ (PluginUIWindow::getNumActiveWindows(), 1);

    // The switch is static and shared by all tests, so it is turned on again right after the call.
    // The refused window is not made up for later: only the one of node 6 remains.
    PluginUIWindow::setWindowsEnabled (false);
    graph->togglePluginUI (1, true, false);
    PluginUIWindow::setWindowsEnabled (true);
    EXPECT_EQ (PluginUIWindow::getNumActiveWindows(), 1);
}

} // namespace HostedWindowTestFile
