#include "plugin/host/NewPluginDirectoryScanner.h"

#include "plugin/host/PluginsManager.h"

NewPluginDirectoryScanner::NewPluginDirectoryScanner (juce::KnownPluginList& l, juce::AudioPluginFormat& f,
                                                      juce::FileSearchPath folders, bool recursive,
                                                      const juce::File& pedal)
    : list (l), format (f), deadMansPedalFile (pedal)
{
    folders.removeRedundantPaths();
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
