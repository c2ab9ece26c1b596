#pragma once

// The preset files of hosted plug-ins: one file per preset in the library's "Plugin Presets"
// folder, named by the preset, the format, the manufacturer and the plug-in joined by ".",
// holding a value tree "PRESETS" (pluginName, pluginManufacturer, pluginFormat) with one child
// "PRESET" (presetName, presetData) in the framework's binary value-tree form. Every file listed
// or written is registered with the preset catalogue; a new one can join the cloud library.
//
// Names come from plug-ins and users: a file name is made only when every part is a legal name
// and the whole is a single path component, and it is looked for and written only inside the
// presets folder.

#include <juce_data_structures/juce_data_structures.h>

namespace PluginPresetFiles
{
    /** The library's "Plugin Presets" folder (created when missing); invalid while the desktop
        link has named no library folder. */
    juce::File getPluginPresetFolder();

    /** The preset file for the names, or an invalid file when they do not make a legal name. */
    juce::File presetFileFor (const juce::String& presetName, const juce::String& format,
                              const juce::String& manufacturer, const juce::String& name);

    /** A name the user typed as a legal single file name: separators and the characters other
        systems refuse dropped, control characters and leading dots, blanks and "~" trimmed,
        at most 200 bytes; empty when nothing is left. */
    juce::String legalPresetName (const juce::String& typed);

    /** One tree per readable preset file of the plug-in, or the default entry "New Preset"
        (not written) when there is none. */
    juce::Array<juce::ValueTree> getPresetListForPlugin (const juce::String& format, const juce::String& manufacturer,
                                                         const juce::String& name);

    /** Writes the preset file of the tree (through a temporary file renamed into place) and
        registers it with the catalogue; a preset new to the catalogue goes to the desktop's
        library when sendToLibrary is set. False when nothing was written. */
    bool writePresetListToDisk (const juce::ValueTree& presetTree, bool sendToLibrary);
}
