// The library as the local database holds it: what the person sees and what the plug-ins are
// told while the server cannot be reached (signed in offline, or a sync that failed). A later
// sync merges the server's tree into it like into any tree it left.

#include "client/library/MediaLibManager.h"

#include "client/model/IUserDataManager.h"
#include "client/model/db/DBWrapper.h"
#include "client/model/records/KVMediaLibTag.h"
#include "client/net/MessageThreadCall.h"

bool MediaLibManager::isSignedInOffline()
{
    auto* users = IUserDataManager::getManager();
    return users != nullptr && users->WasSuccessfulLogIn() && ! users->IsOnlineMode();
}

void MediaLibManager::loadStoredTags()
{
    const auto rows = database->getStoredTags();

    const juce::ScopedLock guard (getLibraryLock());
    if (! tags.isEmpty())
        return;

    for (const auto& row : rows)
    {
        auto* tag = tagRecords.add (new KVMediaLibTag (DBStatement::integerOf (row, "id"), DBStatement::textOf (row, "type"),
                                                       DBStatement::textOf (row, "value"), DBStatement::integerOf (row, "userID")));
        tags.add (tag);
        tagTable.emplace (tag->getIdent(), tag);
    }
}

bool MediaLibManager::showStoredLibrary()
{
    if (! getMediaLib (true, true).isEmpty())
        return false;

    // The tags first: every tag id of the stored items resolves when the nodes are built.
    loadStoredTags();
    auto stored = database->getStoredMediaLib();

    // Into the nodes on the message thread in one step, as a sync's merge goes; a tree that
    // another road filled meanwhile is left to that road.
    const bool ran = MessageThreadCall::runAndWait ([this, &stored]
    {
        KVMediaLibFile::PendingCalls pending;
        {
            const juce::ScopedLock guard (getLibraryLock());
            if (roots.isEmpty())
                mergeRoots (stored, pending);
        }

        for (auto& call : pending)
            call();
    });

    if (! ran)
        return false;

    // The views stop waiting for the library: they show what it holds, or that it is empty.
    tellListeners ([] (Listener& l) { l.mediaLibReady(); });
    return true;
}

void MediaLibManager::answerPlugins()
{
    broadcastTagsForPlugins (true, nullptr);
    broadcastPresetsForPlugins (true, nullptr);
}
