// Editing library items: a new name, a new folder, a new tempo or new content, described to
// the server and registered. The work of an edit task, on its worker.

#include "client/library/MediaLibManager.h"

#include "client/library/KVMediaLibFile.h"
#include "client/library/PluginsManager.h"
#include "client/model/db/DBWrapper.h"
#include "client/model/KVJson.h"
#include "client/net/DownloadThread.h"
#include "client/net/KVAlertPresenter.h"
#include "client/net/MediaLibPullTask.h"
#include "client/net/Web.h"
#include "client/projects/KVSha256.h"
#include "platform/KVNotificationCenter.h"

namespace
{
    /** The reply itself, or its first element when it is a list. */
    juce::var firstOf (const juce::var& reply)
    {
        // An empty list gives a void var. Reading a property from it yields the caller's default,
        // so the code below sees "exists" as true and "error" as false.
        if (auto* list = reply.getArray())
            return list->isEmpty() ? juce::var() : list->getReference (0);
        return reply;
    }
}

// Works on the calling worker thread and blocks there until the server has answered. It describes
// the item as JSON, with reupload set sends the new content first, then registers the description
// with a PUT. The local name and folder change only after the server's answer carries an id. An
// empty newName keeps the current name, and a null newParent keeps the current folder.
void MediaLibManager::editMediaLibFile (KVMediaLibFile* item, juce::String const& newName, KVMediaLibFile* newParent,
                                        bool reupload, MediaLibPullTask* task, bool force)
{
    if (item == nullptr || task == nullptr)
        return;

    listeners.callAsync ([] (Listener& l) { l.updateStarted(); });

    try
    {
        task->setMessage ("Collecting file info...");

        // The var takes a counted reference to the object and keeps it alive. Properties set later
        // through the raw pointer therefore appear in description, and object must not be deleted
        // here.
        auto* object = new juce::DynamicObject();
        juce::var description (object);

        KVMediaLibFile* parent = nullptr;
        juce::File localFile;
        {
            // A sync merges the server's tree under this same lock, so the parent and the path are
            // read together, from one state of the tree. The lock is released before the slow
            // requests below.
            const juce::ScopedLock guard (getLibraryLock());
            parent = item->getParent();
            localFile = item->GetItemAsFile (false);
        }

        object->setProperty ("id", item->getID());
        object->setProperty ("tempo", item->getTempo());
        object->setProperty ("content-type", getContentType (localFile.getFileExtension()));

        if (newParent != nullptr)
        {
            object->setProperty ("parent", newParent->getID());
        }
        else
        {
            // A sound inside an instrument names the instrument separately and sends -10 as its
            // parent: in instrument 42 it gets sound_parent 42 and parent -10. In a plain folder 7
            // it gets parent 7, and without a parent it gets 0.
            const bool insideInstrument = parent != nullptr && parent->isInstrument();
            if (insideInstrument)
                object->setProperty ("sound_parent", parent->getID());
            object->setProperty ("parent", insideInstrument ? -10 : (parent != nullptr ? parent->getID() : 0));
        }

        if (newName.isNotEmpty())
        {
            task->setMessage ("Renaming...");
            object->setProperty ("name", newName);
        }
        else
        {
            // The description carries a name in either case, so an edit of tempo, folder or
            // content sends the current one along.
            object->setProperty ("name", item->getName (false));
        }

        object->setProperty ("type", item->getType());

        // Becomes true only after a transfer has arrived, and later decides the shape of the PUT's
        // body.
        bool uploaded = false;
        juce::String newHash;

        // Only items of type "file" have content to describe. For other types the hash, size and
        // plugins are left out.
        if (item->getType() == "file")
        {
            if (reupload)
            {
                // A bundle is sent packed; its hash and size are those of the packed file,
                // as an addition describes it.
                auto toSend = localFile;
                if (PluginsManager::isPlugin (item))
                {
                    // The packed copy lives as long as its upload: the task holds its folder.
                    auto packed = PluginsManager::getInstance()->compressPlugin (localFile);
                    toSend = packed.archive;
                    task->keepStaging (std::move (packed.staging));
                }
                const auto digest = KVSha256::ofFile (toSend);

                // Content that could not be read, or whose hash the item already carries, ends the
                // edit before any request is sent.
                if (! digest.ok || digest.hex == item->getHash())
                {
                    item->setFileState (KVMediaLibFile::idle);
                    task->triggerAsyncUpdate();
                    return;
                }

                task->setMessage ("Reuploading...");
                newHash = digest.hex;
                object->setProperty ("hash", newHash);
                object->setProperty ("size", (juce::int64) digest.size);

                // Plug-in entries that came with the task win. Without them the item's stored
                // plug-in data is sent, so an edit that brings none does not drop them.
                const auto entries = pluginEntriesOf (task->getPresetData());
                object->setProperty ("plugins", entries.size() > 0 ? entries : juce::var (item->getPluginData()));

                // The POST only announces the new hash and size. Its answer says whether the
                // content must be sent, and to which address.
                const auto answer = firstOf (KVJson::parse (WEB::POST (URL_BASE() + "/media/",
                                                                       juce::JSON::toString (description, true).toStdString(),
                                                                       Api::username(), Api::password(), 30)));

                // The default is true, so an answer without "exists", such as an empty one, starts
                // no upload. Only an explicit false leads on to the transfer.
                if ((bool) answer.getProperty ("exists", true))
                {
                    if ((bool) answer.getProperty ("error", false))
                        KVAlertPresenter::get().showMessage (juce::MessageBoxIconType::NoIcon, "Server error",
                                                             answer.getProperty ("errorDescription", {}).toString()
                                                                 + "\n" + item->getName (false));
                    item->setFileState (KVMediaLibFile::idle);
                    task->triggerAsyncUpdate();
                    return;
                }

                task->uploadTotal = (double) digest.size;
                auto* upload = new DownloadThread (answer.getProperty ("url", " ").toString().toStdString(),
                                                   toSend.getFullPathName().toStdString(), task, "up", task);
                task->startUploadNow (upload);

                // The transfer runs elsewhere, and this loop holds the edit back until the task
                // has none left. The 200 ms wait keeps the loop from spinning and ends early when
                // the thread is notified, so a cancel is seen soon.
                while (task->hasTransfers())
                {
                    if (juce::Thread::currentThreadShouldExit())
                    {
                        // Cancelled: the task is being ended already.
                        item->setFileState (KVMediaLibFile::idle);
                        return;
                    }
                    if (auto* self = juce::Thread::getCurrentThread())
                        self->wait (200);
                }

                // New content that did not arrive is not registered.
                if (task->getFailedUploads().contains (toSend.getFullPathName()))
                {
                    item->setFileState (KVMediaLibFile::idle);
                    task->triggerAsyncUpdate();
                    return;
                }

                // Set only once the content has arrived. After a failed or cancelled upload the
                // item keeps its old hash, so the next attempt still finds a difference in the
                // comparison above.
                item->setHash (newHash);
                uploaded = true;
            }
            else
            {
                object->setProperty ("hash", item->getHash());
                object->setProperty ("size", item->getSize());

                const auto entries = pluginEntriesOf (task->getPresetData());
                object->setProperty ("plugins", entries.size() > 0 ? entries : juce::var (item->getPluginData()));
            }
        }

        task->setMessage ("Registering changes...");

        // After an upload the body is the bare object, otherwise it is a list with that object as
        // its single element.
        juce::String body;
        if (uploaded)
        {
            body = juce::JSON::toString (description, true);
        }
        else
        {
            juce::var list;
            list.append (description);
            body = juce::JSON::toString (list, false);
        }

        // With force the path ends in "/media/tempo/1/", otherwise in "/media/". The answer may be
        // an object or a list, and firstOf evens that out.
        const auto answer = firstOf (KVJson::parse (WEB::PUT (URL_BASE() + "/media/" + (force ? "tempo/1/" : ""),
                                                              body.toStdString(), Api::username(), Api::password(), 30)));

        juce::String error;
        if ((bool) answer.getProperty ("error", false))
            error = answer.getProperty ("errorDescription", {}).toString();

        // An id of 1 or more is the sign of success. The error text collected above serves only
        // the notice in the other branch.
        if (KVJson::integer (answer, "id") >= 1)
        {
            if (newName.isNotEmpty())
            {
                const juce::ScopedLock guard (getLibraryLock());
                item->setName (newName);
            }

            // A move reaches the disk only now that the server has taken it.
            if (newParent != nullptr)
                moveMediaFile (item, newParent);
        }
        else
        {
            KVNotificationCenter::displayMessage ("Media item change failed",
                                                  "Your request returned with error"
                                                      + (error.isNotEmpty() ? ": \"" + error + "\"" : juce::String (".")),
                                                  {}, 0);
        }
    }
    catch (WEB::Exception& e)
    {
        WEB::Exception::handleException (e);
    }
    catch (...)
    {
    }

    // Success, refusal and exceptions meet here, so the item does not stay busy after a failed
    // request. The early returns above reset the state themselves. triggerAsyncUpdate moves the
    // rest of the task's ending to the message thread.
    item->setFileState (KVMediaLibFile::idle);
    task->triggerAsyncUpdate();
}

// Returns once the edit task is started. With no new parent and no new content, the edit sends the
// current folder, hash and size beside the new name.
void MediaLibManager::renameMediaLibFileAsync (KVMediaLibFile* item, juce::String const& newName)
{
    const IpcCommon::AddPresetData noPlugins;
    MediaLibPullTask::startEditing (item, newName, nullptr, false, false, noPlugins);
}

// The item must have its new tempo before the task starts, because editMediaLibFile reads the
// value from the item rather than receiving it as an argument.
void MediaLibManager::modifyTempo (KVMediaLibFile* item, int tempo)
{
    if (item == nullptr)
        return;

    item->setTempo (tempo);
    database->setTempoForItem (item);

    const IpcCommon::AddPresetData noPlugins;
    MediaLibPullTask::startEditing (item, {}, nullptr, false, true, noPlugins);
}
