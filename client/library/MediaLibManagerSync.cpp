// The media library's sync with the server on "MediaLibLoadThread": requests and their
// coalescing, the merge of the server's tree, the database mirror, and the push of the items
// and tag bindings that so far exist only here.

#include "client/library/MediaLibManager.h"

#include "client/library/KVMediaLibFile.h"
#include "client/library/PluginsManager.h"
#include "client/model/db/UserDatabase.h"
#include "client/model/db/DBWrapper.h"
#include "client/model/IUserDataManager.h"
#include "client/model/KVJson.h"
#include "client/model/records/KVMediaLibTag.h"
#include "client/model/records/KVUser.h"
#include "client/net/KVAlertPresenter.h"
#include "client/net/MessageThreadCall.h"
#include "client/net/MediaLibPullTask.h"
#include "client/net/ThreadPassingAnyFunction.h"
#include "client/net/Web.h"
#include "platform/KVNotificationCenter.h"

#include <atomic>
#include <memory>

namespace
{
    std::atomic<int> retryIntervalMs { 1000 };

    /** Set on the thread that runs a sync: the feeds it sends never start another one. */
    thread_local bool insideSync = false;

    struct InsideSync
    {
        InsideSync()  { insideSync = true; }
        ~InsideSync() { insideSync = false; }
    };

    /** Waits on the calling thread; false when it was told to stop meanwhile. */
    bool pause (int milliseconds)
    {
        if (auto* self = juce::Thread::getCurrentThread())
        {
            self->wait (milliseconds);
            return ! self->threadShouldExit();
        }

        juce::Thread::sleep (milliseconds);
        return true;
    }
}

MediaLibManager::MediaLibManager()
{
    // Before anybody has logged in there is no database, and the wrapper works on none.
    database = std::make_unique<DBWrapper> (userDatabaseConnection());

    // The recorded places of files added from elsewhere, and the items that so far exist
    // only here, each root under the id of the server folder that holds it.
    database->getMediaLocalPath (localPaths);

    const auto offlineRoots = database->getMediaLibOfflineTree();
    if (auto* list = offlineRoots.getArray())
        for (const auto& root : *list)
            offlineTree[(int) root.getProperty ("parentId", -1)].append (root);

    // A sync stopped by the service's end abandons its REST calls instead of holding the
    // shutdown until the server answers.
    loadThread = std::make_unique<ThreadPassingAnyFunction> ([this]
                                                             {
                                                                 const WEB::AbortScope stopsWithTheThread;
                                                                 syncMediaLibWithServer();
                                                             },
                                                             "MediaLibLoadThread", false);

    connectToLink();
}

MediaLibManager::~MediaLibManager()
{
    disconnectFromLink();

    stopTimer();

    // A sync waiting for the user's answer is told to stop, which ends the question.
    loadThread->signalThreadShouldExit();
    loadThread->waitForThreadToExit (-1);
    loadThread.reset();

    if (auto* plugins = PluginsManager::getInstanceWithoutCreating(); plugins != nullptr && plugins->getPlugins() != nullptr)
        plugins->setPlugins (nullptr);

    {
        const juce::ScopedLock guard (getLibraryLock());
        auto everything = roots;
        for (auto* node : retired)
            everything.add (node);
        retired.clear();
        roots = everything;
    }

    setRoots ({});
}

void MediaLibManager::stopWorkers()
{
    workersStopped = true;
    stopTimer();

    loadThread->signalThreadShouldExit();
    loadThread->waitForThreadToExit (-1);

    // Each cancel takes its task out of the list.
    for (;;)
    {
        MediaLibPullTask* task = nullptr;
        {
            const juce::ScopedLock guard (tasksLock);
            if (tasks.isEmpty())
                break;
            task = tasks.getFirst();
        }

        task->abort();

        const juce::ScopedLock guard (tasksLock);
        tasks.removeAllInstancesOf (task);
    }
}

bool MediaLibManager::syncRunsOnThisThread()
{
    return insideSync;
}

void MediaLibManager::setRetryIntervalMs (int milliseconds)
{
    retryIntervalMs = juce::jmax (1, milliseconds);
}

void MediaLibManager::updateMediaLibAsync()
{
    if (workersStopped)
        return;

    // Requests that arrive while a sync runs give exactly one more sync after it.
    if (loadThread->isThreadRunning())
        startTimer (retryIntervalMs.load());
    else
        loadThread->startThread();
}

void MediaLibManager::timerCallback()
{
    if (workersStopped || loadThread->isThreadRunning())
        return;

    stopTimer();
    loadThread->startThread();
}

bool MediaLibManager::isSyncScheduled() const
{
    return loadThread->isThreadRunning() || isTimerRunning();
}

void MediaLibManager::syncMediaLibWithServer()
{
    const bool onLoadThread = juce::Thread::getCurrentThread() == loadThread.get();
    bool failed = false;

    // Only the load thread waits for a sync that runs elsewhere: the link's thread and the
    // message thread would freeze meanwhile, and the running sync sends its feeds anyway.
    runSync (onLoadThread, failed);

    if (! failed || ! onLoadThread)
        return;

    // Asked with no lock of the library held: the library, the feeds and the link go on
    // while the question waits. A service being deleted stops the thread, which ends the
    // question unanswered.
    const auto answer = KVAlertPresenter::get().ask (juce::MessageBoxIconType::WarningIcon, "Error",
                                                     "Error while fetching media library structure. Retry?",
                                                     { "Yes", "No" });
    if (answer == 0 && ! loadThread->threadShouldExit())
        updateMediaLibAsync();
}

bool MediaLibManager::runSync (bool mayWait, bool& failed)
{
    failed = false;
    listeners.callAsync ([] (Listener& l) { l.updateStarted(); });

    if (mayWait)
        syncLock.enter();
    else if (! syncLock.tryEnter())
    {
        listeners.callAsync ([] (Listener& l) { l.updateFinished(); });
        return false;
    }

    const InsideSync marker;

    // Signed in offline, what this computer holds is shown and told to the plug-ins before the
    // server is asked: its answer, should one come, is merged into it.
    if (isSignedInOffline() && showStoredLibrary())
        answerPlugins();

    updating = true;

    if (favouriteFolderPending)
    {
        KVNotificationCenter::addFolderToFavs (juce::File (IUserDataManager::getManager()->GetKorvanthellDirectory()).getFullPathName());
        favouriteFolderPending = false;
    }

    // The tags come in parallel: every tag id of the tree must resolve when it is built.
    ThreadPassingAnyFunction tagsThread ([this] { syncTagsWithServer(); }, "getTagsThread", false);
    tagsThread.startThread();

    juce::var reply;

    try
    {
        // Only a list is a library: a reply that is none (a captive portal's page, an empty
        // body, text the door refuses) fails the sync like a call that got no answer, and the
        // library and its stored copy keep what they had. A quit asked for while the reply
        // is read ends the reading.
        KVSafeJson::Limits limits;
        limits.maxBytes = WEB::listReplyBytes;
        limits.shouldStop = [this] { return loadThread->threadShouldExit() || WEB::AbortScope::isAborted(); };

        reply = WEB::listReply (WEB::GET (URL_BASE() + "/media", Api::username(), Api::password(), 30, WEB::listReplyBytes),
                                std::move (limits));
    }
    catch (WEB::Exception& e)
    {
        WEB::Exception::handleException (e);
        failed = true;
    }
    catch (...)
    {
        failed = true;
    }

    tagsThread.waitForThreadToExit (-1);

    // Whatever ends the sync early, the library keeps what it had.
    const auto giveUp = [this]
    {
        updating = false;
        listeners.callAsync ([] (Listener& l) { l.updateFinished(); });
        syncLock.exit();
        return false;
    };

    if (failed)
    {
        // No server tree: a library that has none yet shows what the local database holds, and
        // the plug-ins that asked meanwhile get their answer from the tree as it stands.
        updating = false;
        showStoredLibrary();
        answerPlugins();
        return giveUp();
    }

    // The server's tree goes into the nodes on the message thread in one step, so the rows
    // there never read a node while it changes; the listeners hear of it right after. A sync
    // told to stop before the message thread took the step up leaves the nodes as they were.
    const bool merged = MessageThreadCall::runAndWait ([this, &reply]
    {
        KVMediaLibFile::PendingCalls pending;
        {
            const juce::ScopedLock guard (getLibraryLock());
            mergeRoots (reply, pending);
        }

        for (auto& call : pending)
            call();
    });

    if (! merged)
        return giveUp();

    // Without a "Plugins" folder in the tree the backups get one: the folder is registered in
    // this user's name, so it is theirs and takes their backups. A folder the server did not
    // make stays unset, and the next sync asks again.
    if (PluginsManager::getInstance()->getPlugins() == nullptr)
    {
        auto* self = IUserDataManager::getManager()->GetSelf();
        const int id = self != nullptr ? PluginsManager::getInstance()->getPluginsDirId() : 0;

        if (id > 0)
            addPluginsFolder (id, self);
    }

    updating = false;
    tellListeners ([] (Listener& l) { l.mediaLibReady(); });

    broadcastTagsForPlugins (true, nullptr);
    broadcastPresetsForPlugins (true, nullptr);

    database->syncTags();
    database->syncLib();

    if (database->isUploadMedia())
    {
        pushOfflineAddedFiles();
        bindOfflineTags();
    }

    listeners.callAsync ([] (Listener& l) { l.updateFinished(); });
    syncLock.exit();
    return true;
}

void MediaLibManager::addPluginsFolder (int id, KVUser* owner)
{
    // The folder goes where the server now lists it, under "User", as a node of the tree: the
    // backups made into it are listed, searched and restored in this run as every other item
    // is. It joins the tree on the message thread, where the rows read it.
    const bool ran = MessageThreadCall::runAndWait ([this, id, owner]
    {
        KVMediaLibFile* user = nullptr;
        std::unique_ptr<KVMediaLibFile> folder;
        KVMediaLibFile* added = nullptr;
        {
            const juce::ScopedLock guard (getLibraryLock());
            for (auto* root : roots)
                if (root != nullptr && root->getName (false) == "User")
                    user = root;

            if (user == nullptr)
                return;

            // "User" may hold the folder already (the service's own, merged just before): that
            // very folder takes the backups, where the rows and the side bar find it.
            for (auto* child : user->getItemContent())
                if (child != nullptr && child->getName (false) == "Plugins" && child->isFolder())
                {
                    PluginsManager::getInstance()->setPlugins (child);
                    return;
                }

            auto* object = new juce::DynamicObject();
            juce::var description (object);
            object->setProperty ("id", id);
            object->setProperty ("type", "folder");
            object->setProperty ("name", "Plugins");
            object->setProperty ("owner", owner != nullptr ? (int) owner->GetId() : 0);
            object->setProperty ("content", juce::Array<juce::var>());

            // Building the node under "User" hands it to the backups as their folder.
            folder = std::make_unique<KVMediaLibFile> (description, user, nullptr);
            added = user->addContentFile (folder);
        }

        // "User" refuses it when it holds an item of that name that is no folder: the node
        // goes, and nobody hears of it.
        if (added != nullptr)
            user->notifyAdded (added);
        else
            discardNode (std::move (folder));
    });

    // A sync told to stop leaves it unset: the next one finds the folder on the server.
    if (! ran || PluginsManager::getInstance()->getPlugins() != nullptr)
        return;

    // A library without a "User" folder, or whose "User" holds a file of that name: the
    // backups still have their folder, outside the tree.
    auto* plugins = new KVMediaLibFile (false);
    plugins->setName ("Plugins");
    plugins->setId (id);
    plugins->setOwner (owner);
    retireNode (plugins);
    PluginsManager::getInstance()->setPlugins (plugins);
}

void MediaLibManager::mergeRoots (juce::var& reply, KVMediaLibFile::PendingCalls& pending)
{
    auto* objects = reply.getArray();
    if (objects == nullptr)
        return;

    for (auto& object : *objects)
    {
        const auto name = KVJson::text (object, "name");
        KVMediaLibFile* known = nullptr;

        for (auto* root : roots)
            if (root != nullptr && root->getName (false) == name)
            {
                known = root;
                break;
            }

        // Roots the server no longer sends stay.
        if (known != nullptr)
            known->syncWithNewData (object, pending);
        else
            roots.add (new KVMediaLibFile (object, nullptr, nullptr));
    }
}

void MediaLibManager::pushOfflineAddedFiles()
{
    juce::Array<KVMediaLibFile*> pushed;

    const auto heldByATask = [this] (KVMediaLibFile* item)
    {
        const juce::ScopedLock guard (tasksLock);
        for (auto* task : tasks)
            if (task->getFiles().contains (item))
                return true;
        return false;
    };

    for (;;)
    {
        juce::Array<MediaLibPullTask*> started;

        for (auto* item : getOfflineFiles())
        {
            // An item that a task is adding is on its way up already: a second task would
            // send it again, and wait behind the user's transfers.
            if (pushed.contains (item) || heldByATask (item))
                continue;

            KVMediaLibFile* parent = nullptr;
            juce::String path, pluginData;
            {
                const juce::ScopedLock guard (getLibraryLock());
                parent = item->getParent();
                path = item->GetItemAsFile (false).getFullPathName();
                pluginData = item->getPluginData();
            }

            // Items wait until their parent is on the server.
            if (parent == nullptr || parent->isOffline())
                continue;

            pushed.add (item);

            juce::StringArray paths { path };
            const IpcCommon::AddPresetData plugins (KVJson::parse (pluginData));
            if (auto* task = MediaLibPullTask::startAdding (paths, parent, plugins))
                started.add (task);
        }

        // The tasks end on the message thread: a sync run there cannot wait for them, and the
        // next sync pushes what is left.
        if (started.isEmpty() || juce::MessageManager::existsAndIsCurrentThread())
            return;

        // An uploaded folder is a server parent for the next pass. Only this pass's uploads
        // are waited for (an ended task is only compared, never touched): the user's own
        // transfers may take long, and the next sync waits for this one.
        const auto stillRunning = [this, &started]
        {
            const juce::ScopedLock guard (tasksLock);
            for (auto* task : started)
                if (tasks.contains (task))
                    return true;
            return false;
        };

        while (stillRunning())
            if (! pause (100))
                return;
    }
}

void MediaLibManager::bindOfflineTags()
{
    for (const auto& row : database->getOfflineTags())
    {
        const auto path = DBStatement::textOf (row, "path");
        if (path.isEmpty() || ! juce::File::isAbsolutePath (path) || ! juce::File (path).exists())
            continue;

        auto* item = database->fileAtLocalPath (path, true);
        auto* tag = accessTagByID (DBStatement::integerOf (row, "tagID"));

        if (item != nullptr && tag != nullptr)
            bindTagToItem (item, tag);
    }
}
