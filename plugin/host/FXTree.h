#pragma once

// The "fxChain" value tree that describes an effect chain, and the few edits everything that
// changes a chain goes through. Views and hosts edit this tree; the effect-chain graph listens
// to it and turns the edits into audio-graph changes.

#include <juce_data_structures/juce_data_structures.h>

namespace FX
{
    namespace Ids
    {
        inline const juce::Identifier fx            { "FILTER" };        // one slot of the chain
        inline const juce::Identifier uid           { "uid" };           // the slot's node id
        inline const juce::Identifier isBypassed    { "bypass" };
        inline const juce::Identifier editorVisible { "editorVisible" }; // slot: plug-in window; root: routing window
        inline const juce::Identifier genericVisible{ "genericVisible" };
        inline const juce::Identifier x             { "x" };             // canvas position, fraction 0..1
        inline const juce::Identifier y             { "y" };
        inline const juce::Identifier uiLastX       { "uiLastX" };       // last plug-in window position
        inline const juce::Identifier uiLastY       { "uiLastY" };
        inline const juce::Identifier plugin        { "PLUGIN" };        // the hosted plug-in's description
        inline const juce::Identifier name          { "name" };          // not empty: the slot is occupied
        inline const juce::Identifier state         { "STATE" };         // plug-in state as base64 text
        inline const juce::Identifier id            { "id" };            // description identifier string
        inline const juce::Identifier fxChain       { "fxChain" };
        inline const juce::Identifier gain          { "gain" };          // linear slot gain
        inline const juce::Identifier pan           { "pan" };           // -1 (left) .. 1 (right)
        inline const juce::Identifier solo          { "solo" };
        inline const juce::Identifier mute          { "mute" };
        inline const juce::Identifier meterLevel_L  { "mtrCH0" };        // MIDI nodes: MIDI activity
        inline const juce::Identifier meterLevel_R  { "mtrCH1" };
        inline const juce::Identifier outputGain    { "outputGain" };    // chain root, applied at the output
        inline const juce::Identifier missingPlugin { "missingPlugin" }; // slot: the saved entry of a plug-in this machine lacks
    }

    /** A fresh, empty slot: "uid" -1, nothing bypassed or shown, positions 0, output gain 1. */
    juce::ValueTree createDefaultFXTree();

    /** Appends numSlots fresh slots to the chain, with "uid" 1..numSlots: a new chain's slots. */
    void appendEmptySlots (juce::ValueTree& chain, int numSlots);

    /** Resets the mixing and view flags of a slot that has just received a plug-in; "mute" stays. */
    void setDefaultFxProperties (juce::ValueTree slot, bool editorVisible);

    /** Puts the plug-in described by pluginXml into the slot at index, replacing the one it held.
        Returns the slot, or an invalid tree when the chain has no slot at that index. */
    juce::ValueTree addFxToChain (const juce::ValueTree& chain, const juce::XmlElement& pluginXml,
                                  int index, bool spareFlag, bool editorVisible);

    /** Takes the plug-in out of the slot at index; the slot keeps its place and properties. */
    void removeFxFromChain (const juce::ValueTree& chain, int index, bool spareFlag);

    /** "PRESETS" with one "PRESET" (its "presetName") per ".kgraph" file directly in the folder. */
    juce::ValueTree getPresetList (juce::String folderPath);

    /** Keeps a chain document's entry for a plug-in that this machine does not have in its
        slot (the entry's XML text), so the chain is saved with it again; an empty text clears
        it. Putting a plug-in into the slot or taking it out clears it too. */
    void setMissingPlugin (juce::ValueTree& slot, const juce::String& savedEntry);
    /** The kept entry's XML text, or empty. */
    juce::String getMissingPlugin (const juce::ValueTree& slot);
    /** The name of the plug-in whose entry the slot keeps, for the user; empty for none. */
    juce::String getMissingPluginName (const juce::ValueTree& slot);

    void setBypassed (juce::ValueTree& slot, bool bypassed);
    bool getBypassed (const juce::ValueTree& slot);

    void setEditorVisible (juce::ValueTree& slot, bool visible);
    bool getEditorVisible (const juce::ValueTree& slot);

    void setGenericVisible (juce::ValueTree& slot, bool visible);
    bool getGenericVisible (const juce::ValueTree& slot);
}
