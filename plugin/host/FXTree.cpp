/*
 * Creates and edits the ValueTree nodes that describe an effect chain: one slot per position,
 * holding its settings as properties and the loaded plug-in as a child. ValueTree objects are
 * handles to shared data, so a slot passed by value or fetched from a const chain still changes
 * the original. Edits pass a null undo manager, so they cannot be undone, and listeners hear of
 * them during the call. The file also lists preset files and extracts a readable name from a
 * missing plug-in's saved entry.
 */
#include "plugin/host/FXTree.h"

#include "platform/KVFolderWalk.h"
#include "platform/KVSafeXml.h"

namespace FX
{
    namespace
    {
        // Vocabulary of the preset lists, shared with the hosted-plug-in preset files.
        const juce::Identifier presetsType { "PRESETS" };
        const juce::Identifier presetType  { "PRESET" };
        const juce::Identifier presetName  { "presetName" };

        bool readFlag (const juce::ValueTree& tree, const juce::Identifier& key)
        {
            // A slot without the property, or an invalid tree, reads as false.
            return static_cast<bool> (tree.getProperty (key, false));
        }
    }

    juce::ValueTree createDefaultFXTree()
    {
        juce::ValueTree slot (Ids::fx);
        // A placeholder: appendEmptySlots replaces -1 with the slot's number before the slot joins
        // a chain.
        slot.setProperty (Ids::uid, -1, nullptr);
        slot.setProperty (Ids::isBypassed, false, nullptr);
        slot.setProperty (Ids::editorVisible, false, nullptr);
        slot.setProperty (Ids::genericVisible, false, nullptr);
        slot.setProperty (Ids::x, 0, nullptr);
        slot.setProperty (Ids::y, 0, nullptr);
        slot.setProperty (Ids::uiLastX, 0, nullptr);
        slot.setProperty (Ids::uiLastY, 0, nullptr);
        slot.setProperty (Ids::outputGain, 1.0, nullptr);
        return slot;
    }

    void appendEmptySlots (juce::ValueTree& chain, int numSlots)
    {
        // Numbering starts at 1 on each call, whatever the chain already holds. Three slots added
        // to an empty chain get 1, 2 and 3, so uid is the child index plus one. A count of zero or
        // less adds nothing.
        for (int uid = 1; uid <= numSlots; ++uid)
        {
            auto slot = createDefaultFXTree();
            slot.setProperty (Ids::uid, uid, nullptr);
            chain.appendChild (slot, nullptr);
        }
    }

    // Resets the mix and window settings for a newly loaded plug-in. The slot's uid, window
    // positions and outputGain are not touched.
    void setDefaultFxProperties (juce::ValueTree slot, bool editorVisible)
    {
        slot.setProperty (Ids::editorVisible, editorVisible, nullptr);
        slot.setProperty (Ids::genericVisible, false, nullptr);
        slot.setProperty (Ids::isBypassed, false, nullptr);
        slot.setProperty (Ids::gain, 1.0, nullptr);
        slot.setProperty (Ids::pan, 0.0, nullptr);
        slot.setProperty (Ids::solo, false, nullptr);
    }

    juce::ValueTree addFxToChain (const juce::ValueTree& chain, const juce::XmlElement& pluginXml,
                                  int index, bool /*spareFlag*/, bool editorVisible)
    {
        // An index out of range gives an invalid tree, which the caller gets back as the sign that
        // nothing was loaded.
        auto slot = chain.getChild (index);

        if (! slot.isValid())
            return {};

        slot.removeProperty (Ids::missingPlugin, nullptr);

        // The old plug-in goes first, so listeners see its removal before the new one arrives.
        auto old = slot.getChildWithName (Ids::plugin);
        if (old.isValid())
            slot.removeChild (old, nullptr);

        slot.appendChild (juce::ValueTree::fromXml (pluginXml), nullptr);
        // Comes after the child is added, so a listener told that editorVisible changed already
        // finds the plug-in in the slot.
        setDefaultFxProperties (slot, editorVisible);
        return slot;
    }

    // Empties the slot but keeps it in the chain, so later slots keep their indices. Flags, gain
    // and pan stay as they were until the next load resets them.
    void removeFxFromChain (const juce::ValueTree& chain, int index, bool /*spareFlag*/)
    {
        auto slot = chain.getChild (index);

        if (! slot.isValid())
            return;

        slot.removeProperty (Ids::missingPlugin, nullptr);

        auto old = slot.getChildWithName (Ids::plugin);
        if (old.isValid())
            slot.removeChild (old, nullptr);
    }

    void setMissingPlugin (juce::ValueTree& slot, const juce::String& savedEntry)
    {
        // An empty entry removes the property instead of storing an empty string, so its presence
        // alone marks a missing plug-in.
        if (savedEntry.isEmpty())
            slot.removeProperty (Ids::missingPlugin, nullptr);
        else
            slot.setProperty (Ids::missingPlugin, savedEntry, nullptr);
    }

    juce::String getMissingPlugin (const juce::ValueTree& slot)
    {
        // An absent property turns into an empty string, the same value that clears the mark in
        // setMissingPlugin.
        return slot.getProperty (Ids::missingPlugin).toString();
    }

    juce::String getMissingPluginName (const juce::ValueTree& slot)
    {
        // The entry came with a saved chain, from outside like the rest of it.
        juce::String error;
        const auto entry = KVSafeXml::parse (getMissingPlugin (slot), error);

        if (entry == nullptr)
            return {};

        // The entry names its plug-in by the framework's identifier string:
        // "<format>-<name>-<file hash>-<unique id>".
        const auto identifier = entry->getStringAttribute ("filterID");
        // Drops the format. "VST3-My-Synth-1a2b-3c4d" becomes "My-Synth-1a2b-3c4d", and the loop
        // below then cuts the last two parts, leaving "My-Synth". Cutting from the end keeps
        // dashes that belong to the name.
        auto name = identifier.fromFirstOccurrenceOf ("-", false, false);

        // The dash test ends the loop early for short identifiers, so "VST3-Gain" still yields
        // "Gain".
        for (int suffix = 0; suffix < 2 && name.containsChar ('-'); ++suffix)
            name = name.upToLastOccurrenceOf ("-", false, false);

        // With no dash at all the name is empty and the whole identifier is returned, which is
        // itself empty when the attribute is absent.
        return name.isNotEmpty() ? name : identifier;
    }

    juce::ValueTree getPresetList (juce::String folderPath)
    {
        juce::ValueTree list (presetsType);

        // Checked before the File is made, because JUCE's File expects an absolute path. An empty
        // or relative path, like a folder that does not exist, gives a valid list without
        // children.
        if (! juce::File::isAbsolutePath (folderPath))
            return list;

        const juce::File folder (folderPath);

        if (! folder.isDirectory())
            return list;

        for (const auto& file : KVFolderWalk::childrenOf (folder, juce::File::findFiles, "*.kgraph"))
        {
            juce::ValueTree preset (presetType);
            // Only the bare name is kept: "Lead.kgraph" is listed as "Lead", so a reader of the
            // list needs the folder and extension to find the file again.
            preset.setProperty (presetName, file.getFileNameWithoutExtension(), nullptr);
            list.appendChild (preset, nullptr);
        }

        return list;
    }

    void setBypassed (juce::ValueTree& slot, bool bypassed)   { slot.setProperty (Ids::isBypassed, bypassed, nullptr); }
    bool getBypassed (const juce::ValueTree& slot)            { return readFlag (slot, Ids::isBypassed); }

    void setEditorVisible (juce::ValueTree& slot, bool visible) { slot.setProperty (Ids::editorVisible, visible, nullptr); }
    bool getEditorVisible (const juce::ValueTree& slot)         { return readFlag (slot, Ids::editorVisible); }

    void setGenericVisible (juce::ValueTree& slot, bool visible) { slot.setProperty (Ids::genericVisible, visible, nullptr); }
    bool getGenericVisible (const juce::ValueTree& slot)         { return readFlag (slot, Ids::genericVisible); }
}
