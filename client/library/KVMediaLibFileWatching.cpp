// The delayed re-check of a library item's folder after the folder watching saw a change:
// new files are added to the library, a changed file is uploaded again.

#include "client/library/KVMediaLibFile.h"

#include "common/link/IpcCommon.h"
#include "client/library/MediaLibManager.h"
#include "client/library/UnreadableNames.h"
#include "client/net/MediaLibPullTask.h"
#include "platform/KVFolderWalk.h"

void KVMediaLibFile::pushChanges (int milliseconds)
{
    startTimer (juce::jmax (1, milliseconds));
}

void KVMediaLibFile::timerCallback()
{
    stopTimer();
    checkForNewFiles();
}

void KVMediaLibFile::checkForNewFiles()
{
    auto* service = MediaLibManager::getInstance();
    if (service == nullptr || ! service->checkCreatorFilePermissions (this))
        return;

    juce::File folderToScan;

    if (folder)
    {
        folderToScan = localFile;
    }
    else
    {
        // A file the plug-ins saved themselves is theirs to add; the mark is used up here.
        if (service->isPathPushedByIpcPlugins (localFile, true))
            return;

        if (isInstrument())
            folderToScan = localFile.getParentDirectory();

        IpcCommon::AddPresetData noPlugins {};
        MediaLibPullTask::startEditing (this, {}, nullptr, true, false, noPlugins);
    }

    if (! folderToScan.isDirectory())
        return;

    juce::StringArray childNames;
    {
        const juce::ScopedLock guard (MediaLibManager::getLibraryLock());
        for (auto* child : content)
            if (child != nullptr)
                childNames.add (child->name);
    }

    juce::StringArray newFiles;

    // A running download's hidden file and a pull's staging folder are no new files of the
    // person's, and a link is never taken: the walk passes over them. A name that is not UTF-8
    // is passed over too, and the person is told of it.
    UnreadableNames unreadable;
    KVFolderWalk::Options options;
    options.whatToLookFor = juce::File::findFiles;
    unreadable.listenTo (options);

    for (const auto& file : KVFolderWalk::find (folderToScan, options))
    {
        if (file == localFile || file.getFileName() == ".DS_Store"
             || childNames.contains (file.getFileName()) || service->isPathPushedByIpcPlugins (file, true))
            continue;

        newFiles.add (file.getFullPathName());
    }

    unreadable.tell();

    if (! newFiles.isEmpty())
    {
        IpcCommon::AddPresetData noPlugins {};
        MediaLibPullTask::startAdding (newFiles, this, noPlugins);
    }
}
