/*
 * Turns the four names that identify a plug-in preset into a file of the preset folder, and reads
 * and writes the value trees kept there. Listing and writing both ask PluginsManager for the
 * folder anew on each call and leave the disk alone when there is none. When a tree is written,
 * its own properties decide the file, not the place it was once read from. Both directions wrap
 * the file in a PresetFile record for PresetsTracker, and writing can go on to the desktop link.
 */
#include "plugin/presets/PluginPresetFiles.h"

#include "platform/KVFolderWalk.h"
#include "plugin/presets/IpcClient.h"
#include "plugin/presets/PresetsTracker.h"
#include "platform/KVPathNames.h"
#include "platform/KVSafeValueTree.h"
#include "platform/KVWorkFile.h"

namespace
{
    // Spelled the same as the identifiers in PluginPresetIds, through which the preset bar reads
    // these trees. A name changed in one place only would make the bar find no preset.
    const juce::Identifier presetList ("PRESETS"), preset ("PRESET"), pluginName ("pluginName"),
                           pluginManufacturer ("pluginManufacturer"), pluginFormat ("pluginFormat"),
                           presetName ("presetName");

    /** The plug-in of that name as a one-entry list of required plug-ins (empty when unknown). */
    struct RequiredPlugin
    {
        explicit RequiredPlugin (const juce::String& name)
        {
            if (auto* manager = PluginsManager::getInstanceWithoutCreating())
                description = manager->descriptionForPluginForName (name);
            list.add (description.get());
        }

        // Owns the object that the list points to, so the list is good only as long as this
        // RequiredPlugin lives.
        std::unique_ptr<juce::PluginDescription> description;
        juce::Array<const juce::PluginDescription*> list;
    };
}

namespace PluginPresetFiles
{
    juce::File getPluginPresetFolder()
    {
        auto* manager = PluginsManager::getInstanceWithoutCreating();
        const auto path = manager != nullptr ? manager->getPluginPresetsFolder() : juce::String();

        // Covers a missing manager as well: the path is then empty, which does not count as
        // absolute.
        if (! juce::File::isAbsolutePath (path))
            return {};

        const juce::File folder (path);
        folder.createDirectory();
        return folder;
    }

    juce::File presetFileFor (const juce::String& presetNameText, const juce::String& format,
                              const juce::String& manufacturer, const juce::String& name)
    {
        const auto folder = getPluginPresetFolder();
        if (folder == juce::File())
            return {};

        // The parts are checked one by one before they are joined, and a single unfit part refuses
        // the whole name. "Pad", "VST3", "Acme" and "Echo" give "Pad.VST3.Acme.Echo".
        for (const auto& part : { presetNameText, format, manufacturer, name })
            if (! isSinglePathComponent (part))
                return {};

        return childOf (folder, presetNameText + "." + format + "." + manufacturer + "." + name);
    }

    juce::String legalPresetName (const juce::String& typed)
    {
        auto legal = juce::File::createLegalFileName (typed.removeCharacters ("/\\\r\n\t"))
                         .trimCharactersAtStart (". ~").trim();

        // The limit is in bytes, but whole characters are dropped, so no UTF-8 sequence is cut in
        // two: 100 characters of three bytes (300) shrink to 66 of them (198). Trimming each time
        // keeps a blank from ending the name.
        while (legal.getNumBytesAsUTF8() > 200)
            legal = legal.dropLastCharacters (1).trimEnd();

        return isSinglePathComponent (legal) ? legal : juce::String();
    }

    juce::Array<juce::ValueTree> getPresetListForPlugin (const juce::String& format, const juce::String& manufacturer,
                                                         const juce::String& name)
    {
        juce::Array<juce::ValueTree> result;
        const auto folder = getPluginPresetFolder();
        const auto suffix = "." + format + "." + manufacturer + "." + name;

        if (folder != juce::File())
        {
            const RequiredPlugin required (name);

            // The names are compared as text: pattern characters in them match only themselves.
            for (const auto& file : KVFolderWalk::childrenOf (folder, juce::File::findFiles))
            {
                // The length test refuses a file whose name is the suffix alone, as it would have
                // no preset name: "Pad.VST3.Acme.Echo" passes, ".VST3.Acme.Echo" does not.
                if (! file.getFileName().endsWith (suffix) || file.getFileName().length() <= suffix.length())
                    continue;

                // Preset files are shared between users: read as outside input.
                const auto tree = KVSafeValueTree::readFromFile (file);
                if (! tree.isValid())
                    continue;

                result.add (tree);
                PresetsTracker::getInstance()->addPreset (std::make_shared<PresetFile> (file, required.list, false), true);
            }
        }

        // The result is never empty: without a folder or a readable file the caller gets one tree
        // of the same shape as a file's, but with no presetData in its child.
        if (result.isEmpty())
        {
            juce::ValueTree tree (presetList);
            tree.setProperty (pluginFormat, format, nullptr);
            tree.setProperty (pluginManufacturer, manufacturer, nullptr);
            tree.setProperty (pluginName, name, nullptr);
            juce::ValueTree child (preset);
            child.setProperty (presetName, "New Preset", nullptr);
            tree.appendChild (child, nullptr);
            result.add (tree);
        }

        return result;
    }

    bool writePresetListToDisk (const juce::ValueTree& tree, bool sendToLibrary)
    {
        const auto name = tree.getProperty (pluginName).toString();
        const auto file = presetFileFor (tree.getChildWithName (preset).getProperty (presetName).toString(),
                                         tree.getProperty (pluginFormat).toString(),
                                         tree.getProperty (pluginManufacturer).toString(), name);
        if (file == juce::File())
            return false;

        const RequiredPlugin required (name);
        PresetsTracker::Record record = std::make_shared<PresetFile> (file, required.list, false);
        const bool isNew = PresetsTracker::getInstance()->addPreset (record, true, &record);

        // Written beside the old file and renamed over it: a failed write leaves the old preset.
        KVWorkFile temporary (file);
        {
            // The inner scope closes the stream before replaceTarget, since some systems refuse to
            // rename a file that is still open.
            juce::FileOutputStream out (temporary.getFile(), 16384);
            if (! out.openedOk())
                return false;
            tree.writeToStream (out);
            out.flush();
            // The stream buffers 16384 bytes, so a full disk may show only when the rest is
            // flushed. The status is therefore read after flush().
            if (out.getStatus().failed())
                return false;
        }

        if (! temporary.replaceTarget())
            return false;

        // Comes after the replacement, so the library is given a path at which the finished file
        // already stands. Having no manager or no connection does not turn the result into false.
        if (isNew && sendToLibrary)
            if (auto* manager = PluginsManager::getInstanceWithoutCreating())
                if (auto* client = manager->getInterProcessConnection())
                    client->addFileToLib (file.getFullPathName(), required.list, record.get());

        return true;
    }
}
