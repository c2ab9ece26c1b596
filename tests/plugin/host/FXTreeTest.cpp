/*
 * Checks the functions that read and change an effects chain, a value tree with one child per
 * slot, and the listing of preset files in a folder. The tests build a chain with slot ids counted
 * from 1, feed it plug-in descriptions as XML and read the tree back. A listener records the order
 * in which plug-ins leave and enter. No graph or real plug-in takes part. Tree handles share their
 * data, so a slot fetched before a call shows what the call did to it.
 */
#include "plugin/host/FXTree.h"
#include "support/KVTestUtils.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace FXTreeTestFile
{

namespace
{
    juce::ValueTree makeChain (int slots)
    {
        juce::ValueTree chain (FX::Ids::fxChain);

        for (int i = 0; i < slots; ++i)
        {
            auto slot = FX::createDefaultFXTree();
            // A default slot has uid -1, so it is numbered here by its position: three slots get
            // 1, 2 and 3.
            slot.setProperty (FX::Ids::uid, i + 1, nullptr);
            chain.appendChild (slot, nullptr);
        }

        return chain;
    }

    // Describes a plug-in that need not exist on disk, since these tests store the description and
    // load nothing.
    std::unique_ptr<juce::XmlElement> pluginXml (const juce::String& name)
    {
        juce::PluginDescription d;
        d.name = name;
        d.pluginFormatName = "VST3";
        d.manufacturerName = "Maker";
        d.fileOrIdentifier = "/usr/lib/vst3/" + name + ".vst3";
        d.uniqueId = 42;
        return d.createXml();
    }

    // Records the order in which a slot gains and loses plug-ins, as the graph would see it.
    struct ChildLog : juce::ValueTree::Listener
    {
        // An entry is the plug-in's name with "+" for an arrival or "-" for a departure.
        std::vector<juce::String> events;

        void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree& child) override
        {
            events.push_back ("+" + child.getProperty (FX::Ids::name).toString());
        }

        void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree& child, int) override
        {
            // A removed child keeps its properties while a handle to it lives, so its name can
            // still be read here.
            events.push_back ("-" + child.getProperty (FX::Ids::name).toString());
        }
    };
}

TEST (FXTree, DefaultSlotHasItsStartingProperties)
{
    const auto slot = FX::createDefaultFXTree();

    EXPECT_EQ (slot.getType(), FX::Ids::fx);
    EXPECT_EQ ((int) slot[FX::Ids::uid], -1);
    EXPECT_FALSE (FX::getBypassed (slot));
    EXPECT_FALSE (FX::getEditorVisible (slot));
    EXPECT_FALSE (FX::getGenericVisible (slot));
    EXPECT_TRUE (slot[FX::Ids::x].isInt());
    EXPECT_EQ ((int) slot[FX::Ids::uiLastY], 0);
    EXPECT_DOUBLE_EQ ((double) slot[FX::Ids::outputGain], 1.0);

    // A fresh slot lacks the mixing properties altogether, so code that reads them has to cope
    // with their absence until a plug-in is added.
    for (auto id : { FX::Ids::gain, FX::Ids::pan, FX::Ids::solo, FX::Ids::mute })
        EXPECT_FALSE (slot.hasProperty (id)) << id.toString();
}

TEST (FXTree, AddingAPluginReplacesTheOldOneAndResetsTheMixingFlags)
{
    auto chain = makeChain (5);
    auto slot = chain.getChild (2);
    // Mute is set before the first plug-in arrives and has to outlast both additions.
    slot.setProperty (FX::Ids::mute, true, nullptr);

    ChildLog log;
    chain.addListener (&log);

    // Comparing ValueTrees asks whether two handles share the same data, so this shows that the
    // call returns the existing slot and not a copy.
    EXPECT_EQ (FX::addFxToChain (chain, *pluginXml ("Old"), 2, false, false), slot);

    // The user had changed the mix; a new plug-in starts from a clean one, except mute.
    slot.setProperty (FX::Ids::gain, 0.2, nullptr);
    slot.setProperty (FX::Ids::pan, -0.5, nullptr);
    slot.setProperty (FX::Ids::solo, true, nullptr);
    FX::setBypassed (slot, true);
    FX::setGenericVisible (slot, true);

    const auto result = FX::addFxToChain (chain, *pluginXml ("New"), 2, true, true);

    EXPECT_EQ (result, slot);
    // The old plug-in leaves before the new one enters, so a listener never sees two in one slot.
    EXPECT_EQ (log.events, (std::vector<juce::String> { "+Old", "-Old", "+New" }));
    ASSERT_EQ (slot.getNumChildren(), 1);
    EXPECT_EQ (slot.getChild (0).getType(), FX::Ids::plugin);
    EXPECT_EQ (slot.getChild (0)[FX::Ids::name].toString(), "New");
    EXPECT_EQ (slot.getChild (0)["format"].toString(), "VST3");

    EXPECT_FALSE (FX::getBypassed (slot));
    EXPECT_FALSE (FX::getGenericVisible (slot));
    EXPECT_TRUE (FX::getEditorVisible (slot));
    EXPECT_FALSE ((bool) slot[FX::Ids::solo]);
    EXPECT_DOUBLE_EQ ((double) slot[FX::Ids::gain], 1.0);
    EXPECT_DOUBLE_EQ ((double) slot[FX::Ids::pan], 0.0);
    EXPECT_TRUE ((bool) slot[FX::Ids::mute]);

    // The other slots are untouched.
    for (int i : { 0, 1, 3, 4 })
        EXPECT_EQ (chain.getChild (i).getNumChildren(), 0);

    // The log is destroyed before the chain, being declared later, so it is detached first to
    // leave no dangling listener.
    chain.removeListener (&log);
}

TEST (FXTree, RemovingTakesOnlyThePluginOut)
{
    auto chain = makeChain (3);
    FX::addFxToChain (chain, *pluginXml ("Delay"), 1, false, false);
    auto slot = chain.getChild (1);
    slot.setProperty (FX::Ids::gain, 0.5, nullptr);

    FX::removeFxFromChain (chain, 1, false);

    EXPECT_EQ (chain.getNumChildren(), 3);
    // The slot itself stays in place with its uid and its mix, so handles to it remain valid after
    // a removal.
    EXPECT_EQ (chain.getChild (1), slot);
    EXPECT_EQ (slot.getNumChildren(), 0);
    EXPECT_EQ ((int) slot[FX::Ids::uid], 2);
    EXPECT_DOUBLE_EQ ((double) slot[FX::Ids::gain], 0.5);

    // Removing from an empty slot changes nothing.
    FX::removeFxFromChain (chain, 1, false);
    EXPECT_EQ (slot.getNumChildren(), 0);
}

TEST (FXTree, IndexesOutsideTheChainChangeNothing)
{
    auto chain = makeChain (2);
    // The whole tree is compared as text, so any stray property or child would show.
    const auto before = chain.toXmlString();

    // Two slots make 0 and 1 the valid indexes: -1 lies just below them, 2 just above and 100 far
    // beyond.
    for (int index : { -1, 2, 100 })
    {
        EXPECT_FALSE (FX::addFxToChain (chain, *pluginXml ("X"), index, false, true).isValid()) << index;
        FX::removeFxFromChain (chain, index, false);
    }

    EXPECT_EQ (chain.toXmlString(), before);
}

TEST (FXTree, FlagGettersReadMissingAsFalseAndWorkOnTheChainRoot)
{
    juce::ValueTree bare (FX::Ids::fx);
    EXPECT_FALSE (FX::getBypassed (bare));
    EXPECT_FALSE (FX::getEditorVisible (bare));
    EXPECT_FALSE (FX::getGenericVisible (bare));

    bare.setProperty (FX::Ids::isBypassed, 1, nullptr);
    EXPECT_TRUE (FX::getBypassed (bare));
    // The text "1" counts as true like the number 1, which matters because attributes read from
    // XML arrive as strings.
    bare.setProperty (FX::Ids::genericVisible, "1", nullptr);
    EXPECT_TRUE (FX::getGenericVisible (bare));

    auto chain = makeChain (1);
    FX::setEditorVisible (chain, true);
    EXPECT_TRUE ((bool) chain[FX::Ids::editorVisible]);
    // A flag on the chain's root is a separate property and does not spread to the slots.
    EXPECT_FALSE (FX::getEditorVisible (chain.getChild (0)));
}

TEST (FXTree, PresetListHoldsTheGraphFilesDirectlyInTheFolder)
{
    kvtest::TempFolder folder;
    (folder / "Warm Room.kgraph").replaceWithText ("<FILTERGRAPH/>");
    (folder / "notes.txt").replaceWithText ("x");
    (folder / "Sub").createDirectory();
    (folder / "Sub").getChildFile ("Nested.kgraph").replaceWithText ("<FILTERGRAPH/>");
    (folder / "Folder.kgraph").createDirectory();

    // Of the five entries made, one qualifies: the others have the wrong extension, lie in a
    // subfolder or are folders, even where a folder's name ends in ".kgraph".
    const auto list = FX::getPresetList (folder.get().getFullPathName());

    EXPECT_EQ (list.getType().toString(), "PRESETS");
    ASSERT_EQ (list.getNumChildren(), 1);
    EXPECT_EQ (list.getChild (0).getType().toString(), "PRESET");
    EXPECT_EQ (list.getChild (0)["presetName"].toString(), "Warm Room");
}

TEST (FXTree, PresetListOfAMissingOrRelativeFolderIsEmpty)
{
    kvtest::TempFolder folder;

    for (const juce::String path : { (folder / "absent").getFullPathName(), juce::String ("relative/folder"), juce::String() })
    {
        const auto list = FX::getPresetList (path);
        // The root is valid even when there is nothing to list, so callers can walk its children
        // without a check.
        EXPECT_EQ (list.getType().toString(), "PRESETS") << path;
        EXPECT_EQ (list.getNumChildren(), 0) << path;
    }
}

} // namespace FXTreeTestFile
