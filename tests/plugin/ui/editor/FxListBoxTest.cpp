// The effect list: built-in effects go into empty slots from the menu, rows reorder, alt-click
// and the icon bypass, delete keeps the row, double-clicks open and close the window. Only the
// chain tree changes; the effect graph follows it.

#include "EditorFixture.h"

#include "plugin/host/FXTree.h"

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace FxListBoxTestFile
{

namespace
{
    using namespace editortest;

    juce::MouseEvent clickAt (juce::Component& c, int x, int y, juce::ModifierKeys mods, int clicks = 1)
    {
        const juce::Point<float> p ((float) x, (float) y);
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), p, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                 &c, &c, juce::Time::getCurrentTime(), p, juce::Time::getCurrentTime(), clicks, false);
    }

    TEST_F (EditorTest, EffectListChangesOnlyTheChainTree)
    {
        auto& list = editor->getFxContainer();
        auto tree = processor().getFxChainTree();
        ASSERT_EQ (list.getNumRows(), 5);
        ASSERT_TRUE (list.hasFx (0));
        ASSERT_FALSE (list.hasFx (2));

        // A built-in effect from the menu into the empty slot.
        const auto effects = FxListBox::listBuiltInEffects();
        ASSERT_GT (effects.size(), 0);
        auto menu = itemsOf (list.buildPluginMenu (effects));
        ASSERT_EQ ((int) menu.size(), effects.size());
        EXPECT_EQ (menu[0].id, FxListBox::firstPluginItem);
        list.handlePluginMenuResult (2, FxListBox::firstPluginItem, effects);
        EXPECT_TRUE (list.hasFx (2));
        EXPECT_EQ (list.getFxName (2), effects[0]->name);
        proc::settle (processor());
        EXPECT_NE (editor->getFxAudioProcessor (2), nullptr);

        // Reordering by drag: the description and the move.
        EXPECT_EQ (list.getDragSourceDescription (juce::SparseSet<int>()).toString(), "DragFxListBoxRow0");
        const auto first = list.getFxName (0);
        list.moveRow (0, 0);
        list.moveRow (0, 1);
        EXPECT_EQ (list.getFxName (0), first);      // onto itself: unchanged
        list.moveRow (0, 3);
        EXPECT_EQ (list.getFxName (2), first);

        // Alt-click bypasses; a plain click on the name does not; a click on the icon does.
        const auto name = list.getFxName (2);
        const auto before = list.isFxBypassed (2);
        list.listBoxItemClicked (2, clickAt (list, 30, 5, juce::ModifierKeys()));
        EXPECT_EQ (list.isFxBypassed (2), before);
        list.listBoxItemClicked (2, clickAt (list, 30, 5, juce::ModifierKeys (juce::ModifierKeys::altModifier)));
        EXPECT_EQ (list.isFxBypassed (2), ! before);
        list.listBoxItemClicked (2, clickAt (list, 2, 5, juce::ModifierKeys()));
        EXPECT_EQ (list.isFxBypassed (2), before);

        // A double-click opens and closes the window, but not on the effect button.
        list.listBoxItemDoubleClicked (2, clickAt (list, 30, 5, {}, 2));
        EXPECT_TRUE (FX::getEditorVisible (tree.getChild (2)));
        list.listBoxItemDoubleClicked (2, clickAt (list, list.getVisibleContentWidth() - 3, 5, {}, 2));
        EXPECT_TRUE (FX::getEditorVisible (tree.getChild (2)));
        list.listBoxItemDoubleClicked (2, clickAt (list, 30, 5, {}, 2));
        EXPECT_FALSE (FX::getEditorVisible (tree.getChild (2)));

        // Delete keeps the row and clears the knobs' assignments.
        preset()->setFxAssignedParameter (2, 0, 1);
        list.handleRowMenuResult (2, FxListBox::deleteItem);
        EXPECT_EQ (list.getNumRows(), 5);
        EXPECT_FALSE (list.hasFx (2));
        EXPECT_EQ (preset()->getFxAssignedParameter (2, 0), -1);
        proc::settle (processor());
        EXPECT_EQ (editor->getFxAudioProcessor (2), nullptr);
        juce::ignoreUnused (name);
    }

    TEST_F (EditorTest, EffectNamesAndContainerBypass)
    {
        auto& list = editor->getFxContainer();
        auto slot = processor().getFxChainTree().getChild (3);
        juce::ValueTree plugin (FX::Ids::plugin);
        plugin.setProperty (FX::Ids::name, "Compressor64.qbx", nullptr);
        slot.appendChild (plugin, nullptr);
        EXPECT_EQ (list.getFxName (3), "Compressor.qbx");
        plugin.setProperty (FX::Ids::name, "Saturator32.qbx", nullptr);
        EXPECT_EQ (list.getFxName (3), "Saturator.qbx");

        button ("FxContainerBypassButton").setToggleState (true, juce::sendNotificationSync);
        EXPECT_TRUE (list.isFxContainerBypassed());
        EXPECT_TRUE (preset()->getParams().getParamValue<bool> (Preset::fxBypassed));
        EXPECT_TRUE (editor->getFxSmallKnobSkin().hideValueArc);
    }
}

} // namespace FxListBoxTestFile
