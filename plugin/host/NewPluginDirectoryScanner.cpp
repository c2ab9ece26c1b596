#include "plugin/host/NewPluginDirectoryScanner.h"

#include "plugin/host/PluginsManager.h"
#include "platform/KVFolderWalk.h"

#include <set>

namespace
{
    /** The plug-in files and bundles in the folders, found by the folder walker: a link is
        never followed and the depth is bounded, so a folder that holds links to itself ends.
        A bundle is a folder; the format is asked about each entry only, and what a bundle
        holds is the format's to read, never a place to look for more plug-ins. */
    juce::StringArray pluginFilesIn (const juce::FileSearchPath& folders, juce::AudioPluginFormat& format, bool recursive,
                                     const std::atomic<bool>* stop)
    {
        juce::StringArray found;
        std::set<juce::File> bundles;

        const auto insideABundle = [&bundles] (const KVFolderWalk::Entry& entry)
        {
            auto folder = entry.file.getParentDirectory();
            for (int up = 1; up < entry.depth; ++up, folder = folder.getParentDirectory())
                if (bundles.count (folder) != 0)
                    return true;
            return false;
        };

        KVFolderWalk::Options options;
        options.recursive = recursive;

        for (int i = 0; i < folders.getNumPaths(); ++i)
        {
            KVFolderWalk::walk (folders[i], options, [&] (const KVFolderWalk::Entry& entry)
            {
                if (stop != nullptr && stop->load())
                    return false;

                const auto path = entry.file.getFullPathName();
                if (! insideABundle (entry) && format.fileMightContainThisPluginType (path))
                {
                    found.addIfNotAlreadyThere (path);
                    if (entry.isFolder)
                        bundles.insert (entry.file);
                }
                return true;
            });
        }
        return found;
    }

    /** Whether the format's plug-ins are files or bundles in the folders (rather than
        identifiers the format lists itself). */
    bool pluginsAreFiles (const juce::AudioPluginFormat& format)
    {
        return format.getName() == "VST3";
    }
}

NewPluginDirectoryScanner::NewPluginDirectoryScanner (juce::KnownPluginList& l, juce::AudioPluginFormat& f,
                                                      juce::FileSearchPath folders, bool recursive,
                                                      const juce::File& pedal, const std::atomic<bool>* stop)
    : list (l), format (f), deadMansPedalFile (pedal)
{
    folders.removeRedundantPaths();
    if (pluginsAreFiles (format))
        filesOrIdentifiersToScan = pluginFilesIn (folders, format, recursive, stop);
    else
        // folder-walk: LV2's library reads only the bundles a folder holds itself, never deeper
        filesOrIdentifiersToScan = format.searchPathsForPlugins (folders, recursive, false);

    // Plug-ins that crashed the last time go to the end of the queue, and on the blacklist.
    const auto crashed = readDeadMansPedalFile (deadMansPedalFile);

    for (const auto& entry : crashed)
        for (int j = filesOrIdentifiersToScan.size(); --j >= 0;)
            if (filesOrIdentifiersToScan[j] == entry)
                filesOrIdentifiersToScan.move (j, -1);

    for (const auto& entry : crashed)
        list.addToBlacklist (entry);

    nextIndex.store (filesOrIdentifiersToScan.size());
}

NewPluginDirectoryScanner::~NewPluginDirectoryScanner()
{
    list.scanFinished();
}

juce::StringArray NewPluginDirectoryScanner::readDeadMansPedalFile (const juce::File& file)
{
    juce::StringArray lines;

    if (file.getFullPathName().isNotEmpty() && file.existsAsFile())
        file.readLines (lines);

    lines.removeEmptyStrings (true);
    return lines;
}

void NewPluginDirectoryScanner::applyBlacklistingsFromDeadMansPedal (juce::KnownPluginList& list, const juce::File& pedal)
{
    for (const auto& entry : readDeadMansPedalFile (pedal))
        list.addToBlacklist (entry);
}

void NewPluginDirectoryScanner::setDeadMansPedalFile (const juce::StringArray& entries)
{
    if (deadMansPedalFile.getFullPathName().isEmpty())
        return;

    // A file that cannot be written leaves the pedal as it was; the scan goes on.
    deadMansPedalFile.replaceWithText (entries.joinIntoString ("\n"), true, true, "\n");
}

bool NewPluginDirectoryScanner::scanNextFile (bool dontRescanIfAlreadyInList, juce::String& nameOfPluginBeingScanned)
{
    const int index = --nextIndex;

    if (index >= 0)
    {
        const auto file = filesOrIdentifiersToScan[index];

        if (file.isNotEmpty() && ! list.isListingUpToDate (file, format))
        {
            const auto* manager = PluginsManager::getInstanceWithoutCreating();

            if (manager == nullptr || ! manager->isSkipped (format.getName(), file))
            {
                nameOfPluginBeingScanned = format.getNameOfPluginFromIdentifier (file);

                // Marked as possibly crashing while it loads.
                auto crashed = readDeadMansPedalFile (deadMansPedalFile);
                crashed.removeString (file);
                crashed.add (file);
                setDeadMansPedalFile (crashed);

                juce::OwnedArray<juce::PluginDescription> typesFound;
                list.scanAndAddFile (file, dontRescanIfAlreadyInList, typesFound, format);

                crashed = readDeadMansPedalFile (deadMansPedalFile);
                crashed.removeString (file);
                setDeadMansPedalFile (crashed);

                if (typesFound.isEmpty() && ! list.getBlacklistedFiles().contains (file))
                    failedFiles.add (file);
            }
        }
    }

    const int total = filesOrIdentifiersToScan.size();
    progress = total > 0 ? 1.0f - (float) juce::jmax (0, nextIndex.load()) / (float) total : 1.0f;
    return index > 0;
}
