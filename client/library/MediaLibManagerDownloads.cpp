// Bringing the files of library items that exist only on the server onto this computer: the
// work of a download task, run on the task's worker.

#include "client/library/MediaLibManager.h"

#include "client/comm/KVIpcServer.h"
#include "client/library/FolderRemoval.h"
#include "client/library/KVMediaLibFile.h"
#include "client/library/PluginInstall.h"
#include "client/library/PluginsManager.h"
#include "client/library/StagingFolder.h"
#include "client/model/KVJson.h"
#include "client/net/DownloadThread.h"
#include "client/net/KVAlertPresenter.h"
#include "client/net/MediaLibPullTask.h"
#include "client/net/Web.h"
#include "client/projects/ProjectManager.h"
#include "platform/KVNotificationCenter.h"
#include "platform/KVPathNames.h"

#include <cstdlib>

namespace
{
    // What the server says the file holds: the reply's own "size" and "hash", else those of
    // the item's record. The transfer refuses a reply that disagrees, so a cut or replaced
    // file never takes the place of a library file.
    DownloadThread::Expectation expectedContent (const juce::var& json, const KVMediaLibFile* item)
    {
        DownloadThread::Expectation expected;
        expected.mediaFile = true;
        expected.carries = DownloadThread::Carries::libraryItem;
        expected.size = KVJson::largeInteger (json, "size");
        expected.sha256 = KVJson::text (json, "hash").trim();

        if (item != nullptr)
        {
            if (expected.size <= 0)
                expected.size = item->getSize();
            if (expected.sha256.isEmpty())
                expected.sha256 = item->getHash().trim();
        }

        return expected;
    }
}

void MediaLibManager::downloadFileSelection (juce::Array<KVMediaLibFile*> items, MediaLibPullTask* task)
{
    if (task == nullptr)
        return;

    for (auto* item : items)
    {
        if (juce::Thread::currentThreadShouldExit())
            return;

        if (item == nullptr || item->GetItemAsFile (false).exists())
            continue;

        // A refused item stops the selection; what was prepared before still runs.
        if (! downloadFile (item, task))
            break;
    }

    if (task->getNumPendingTransfers() > 0)
    {
        task->setMessage ("Downloading...");
        task->startPendingTransfers (MediaLibPullTask::maxRunningTransfers);
    }

    // The task starts the next waiting transfer whenever one ends and wakes this thread.
    while (task->hasTransfers())
    {
        if (juce::Thread::currentThreadShouldExit())
        {
            // Cancelled: the task is being ended already, and its folders go with it.
            forgetBundleArchives (items);
            return;
        }

        if (auto* self = juce::Thread::getCurrentThread())
            self->wait (200);
        else
            juce::Thread::sleep (200);
    }

    if (juce::Thread::currentThreadShouldExit())
    {
        forgetBundleArchives (items);
        return;
    }

    // A bundle arrives packed in a folder of its own; it is unpacked into its place only
    // when the user agrees.
    juce::StringArray notRestored;
    for (auto* item : items)
        if (item != nullptr && PluginsManager::isPlugin (item) && ! restorePluginBundle (item))
            notRestored.add (item->GetItemAsFile (false).getFileName());

    if (! notRestored.isEmpty())
        task->failedCount += notRestored.size();

    // A selection that lost any of its files did not arrive: the row says so, and the plug-ins
    // waiting for it hear progress 0 instead of its end.
    if (task->failedCount.load() > 0)
    {
        task->setFailed (notRestored.isEmpty() ? juce::String ("Failed")
                                               : "Failed: " + notRestored.joinIntoString (", ") + " could not be installed");

        if (auto* link = KVIpcServer::getInstance())
            link->sendLoadProgressMessage (task->getPluginItemId(), 0.0);
    }

    // The library views show the files that are on this computer now.
    tellListeners ([] (Listener& l) { l.mediaItemsAreDownloaded(); });

    task->triggerAsyncUpdate();
}

bool MediaLibManager::downloadFile (KVMediaLibFile* item, MediaLibPullTask* task)
{
    if (item == nullptr)
        return true;

    try
    {
        auto reply = KVJson::parse (WEB::GET (URL_BASE() + "/media/" + std::to_string (item->getID()),
                                            Api::username(), Api::password(), 30));

        if (KVJson::largeInteger (reply, "id") == 0)
        {
            if (auto* link = KVIpcServer::getInstance())
                link->sendLoadProgressMessage (item->getID(), 0.0);

            // The server refuses what the user's plan does not hold: the way to a larger one is
            // offered as the other space refusals offer it.
            const auto answer = KVAlertPresenter::get().ask (juce::MessageBoxIconType::WarningIcon, "Media library error!",
                                                             KVJson::text (reply, "error"), { "Upgrade", "Cancel" });
            if (answer == 0)
                ProjectManager::openWebPage (juce::String (URL_GENERAL()) + "/pricing/");

            if (task != nullptr)
                task->setFailed ("Failed");
            return false;
        }

        parseGetResponseAndStartDownloading (reply, item, task, {});
    }
    catch (WEB::Exception& e)
    {
        WEB::Exception::handleException (e);
    }
    catch (...)
    {
    }

    return true;
}

void MediaLibManager::parseGetResponseAndStartDownloading (juce::var& json, KVMediaLibFile* item,
                                                          MediaLibPullTask* task, juce::String const& path)
{
    if (task == nullptr)
        return;

    if (item != nullptr)
    {
        // Each entry of the content goes to the node at the same place, or, past the node's
        // children, beside the item under the server's name.
        if (auto* content = KVJson::elements (KVJson::value (json, "content")))
        {
            // A copy: an add task's worker may append to the folder meanwhile.
            const auto children = item->getContentCopy();

            for (int i = 0; i < content->size(); ++i)
            {
                auto entry = content->getReference (i);
                auto* child = i < children.size() ? children[i] : nullptr;
                juce::String target;

                if (child == nullptr)
                {
                    // A server name is used only as one plain name inside the item's folder.
                    const auto name = KVJson::text (entry, "name");
                    const auto folder = item->GetItemAsFile (false).getParentDirectory();
                    if (! isSinglePathComponent (name) || item->GetItemAsFile (false) == juce::File())
                        continue;
                    const auto file = childOf (folder, name);
                    if (file == juce::File() || ! isInside (getMediaLibLocation(), file))
                        continue;
                    target = file.getFullPathName();
                }

                parseGetResponseAndStartDownloading (entry, child, task, target);
            }
        }

        // Folders are never downloaded themselves.
        if (item->isFolder())
            return;
    }
    else if (path.isEmpty())
    {
        return;
    }

    auto target = item != nullptr ? item->GetItemAsFile (false) : juce::File (path);
    if (target == juce::File() || target.exists())
        return;

    if (item != nullptr)
    {
        const juce::ScopedLock guard (getLibraryLock());
        // The folder watching leaves the file alone while it is being written.
        pathsBeingDownloaded.addIfNotAlreadyThere (target.getFullPathName());

        // Nothing is written into the plug-in folders before the user has agreed: the
        // archive of a bundle comes into a private folder first.
        if (PluginsManager::isPlugin (item))
        {
            // The task holds the folder, so a cancelled or failed download leaves nothing.
            auto staging = StagingFolder::create();
            if (staging == nullptr)
            {
                ++task->failedCount;
                return;
            }
            bundleArchives[item] = staging->getFolder().getChildFile (target.getFileName());
            target = bundleArchives[item];
            task->keepStaging (std::move (staging));
        }
    }

    auto* transfer = new DownloadThread (KVJson::utf8 (json, "url"), target.getFullPathName().toStdString(),
                                         task, "down", task);
    transfer->setExpectation (expectedContent (json, item));
    if (item != nullptr)
        task->addFile (item);

    task->downloadTotal += (double) KVJson::largeInteger (json, "size");
    task->addPendingTransfer (transfer);
}

void MediaLibManager::forgetBundleArchives (const juce::Array<KVMediaLibFile*>& items)
{
    const juce::ScopedLock guard (getLibraryLock());
    for (auto* item : items)
        bundleArchives.erase (item);
}

bool MediaLibManager::restorePluginBundle (KVMediaLibFile* item)
{
    juce::File archive;
    {
        const juce::ScopedLock guard (getLibraryLock());
        const auto found = bundleArchives.find (item);
        if (found == bundleArchives.end())
            return true;
        archive = found->second;
        bundleArchives.erase (found);
    }

    const auto staging = archive.getParentDirectory();
    const auto target = item->GetItemAsFile (false);
    const bool packed = ! PluginsManager::isSingleFilePlugin (item);

    if (target == juce::File())
    {
        FolderRemoval::removeFolder (staging);
        return true;
    }

    // A download that failed (cut, refused, or not what the service's hash says) is told here
    // too: the task's row leaves with the task, and the person asked for the restore.
    auto result = archive.existsAsFile() ? PluginInstall::checkPlace (target)
                                         : juce::Result::fail ("its backup did not arrive whole, or differs from what the service holds");

    // The archive was checked against the server's hash on its way in; it is unpacked once in
    // the private folder before the user is asked, so a backup that cannot be installed is
    // known before anything is offered. Nothing is written into the plug-in folder before the
    // user agrees, and an installed plug-in is never replaced.
    if (result.wasOk() && packed)
    {
        const auto unpacked = staging.getChildFile ("bundle");
        result = unpacked.createDirectory().wasOk() ? PluginInstall::unpack (archive, unpacked)
                                                    : juce::Result::fail ("the backup cannot be unpacked");
        FolderRemoval::removeFolder (unpacked);
    }

    if (result.wasOk())
    {
        const auto answer = KVAlertPresenter::get().ask (juce::MessageBoxIconType::QuestionIcon, "Restore plug-in",
                                                         "Install " + target.getFileName() + " into "
                                                             + target.getParentDirectory().getFullPathName() + "?",
                                                         { "Install", "Cancel" });
        if (answer == 0)
            result = PluginInstall::install (archive, packed, target);
    }

    // The private folder goes by descriptors, whatever an unpacking left in it.
    FolderRemoval::removeFolder (staging);

    if (result.wasOk())
        return true;

    KVNotificationCenter::displayMessage ("Plug-in not restored!",
                                          target.getFileName() + " could not be installed into "
                                              + target.getParentDirectory().getFullPathName() + ": "
                                              + result.getErrorMessage() + ".",
                                          {}, 0);
    return false;
}
