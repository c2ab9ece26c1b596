/*
 * Keeps one node of the media library tree: it is built recursively from JSON, tied to a place on
 * disk, and later merged with newer JSON without being replaced. The order of the steps matters:
 * attributes first, then the path derived from name and parent, then a path recorded for this
 * computer, and last the children, which need their parent's path. Adding, moving and removing
 * children takes the library lock, and a sync reports changed nodes only after releasing it.
 */
#include "client/library/KVMediaLibFile.h"

#include "client/library/MediaLibManager.h"
#include "client/library/PluginsManager.h"
#include "client/model/IUserDataManager.h"
#include "client/model/KVJson.h"
#include "client/model/records/KVMediaLibTag.h"
#include "client/model/records/KVUser.h"
#include "platform/KVPathNames.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <iterator>
#include <limits>
#include <set>
#include <thread>
#include <unordered_map>

KVMediaLibFile* const KVMediaLibFile::favoritesFile = new KVMediaLibFile (true);

namespace
{
    // Lets the text stand between single quotes in an SQL statement: Bob's becomes Bob''s.
    juce::String doubledQuotes (const juce::String& text)
    {
        return text.replace ("'", "''");
    }
}

KVMediaLibFile::KVMediaLibFile (bool favourites)
{
    if (favourites)
    {
        id = -1000;
        ownerId = 0;
        name = "Favorites";
    }
}

void KVMediaLibFile::setOwner (KVUser* owner)
{
    user = owner;
    ownerId = owner != nullptr ? (int) owner->GetId() : 0;
}

KVMediaLibFile::KVMediaLibFile (juce::var& json, KVMediaLibFile* parentItem, KVTreeViewItem*)
{
    auto* service = MediaLibManager::getInstance();

    tempo = KVJson::integer (json, "tempo");
    readAttributes (json);

    if (offlineItem)
    {
        fileState = offline;
        if (service != nullptr)
            service->addOfflineFile (this);
    }

    parent = parentItem;
    mapLocalFile();

    if (ownerId != 0)
        user = IUserDataManager::getManager()->AccessUserById (ownerId);

    applyRecordedPath();

    const bool soundContainer = localFile.getFileExtension().equalsIgnoreCase (".sound");
    // Set before the children are built: each child maps its own path in its constructor and reads
    // this node's folder flag and localFile there.
    folder = type == "folder";

    if (! (soundContainer || folder))
        return;

    auto children = childListOf (json);
    content.ensureStorageAllocated (children.size());

    for (auto& child : children)
        content.add (new KVMediaLibFile (child, this, nullptr));

    if (soundContainer)
        pickPreview();
}

// Fills the fields that construction and sync share. It puts the listed name back into name, so
// mapLocalFile() must run afterwards to restore the local folder name and serverName.
void KVMediaLibFile::readAttributes (const juce::var& json)
{
    auto* service = MediaLibManager::getInstance();

    hash = KVJson::text (json, "hash");

    // A sync reads into a node that already has tags. Without a service a null is stored for each
    // id, so readers of tags test for null.
    tags.clearQuick();
    if (auto* ids = KVJson::elements (KVJson::value (json, "tags")))
        for (const auto& tagId : *ids)
            tags.add (service != nullptr ? service->accessTagByID ((int) KVJson::largeInteger (tagId)) : nullptr);

    id = KVJson::integer (json, "id");
    type = KVJson::text (json, "type");
    rating = (float) KVJson::number (json, "rating");
    faved = KVJson::truth (json, "favourite");
    name = KVJson::text (json, "name");
    ownerId = KVJson::integer (json, "owner");
    shared = KVJson::truth (json, "shared");
    factory = KVJson::truth (json, "factory_lib");
    offlineItem = (bool) json.getProperty ("local", false);
    size = KVJson::largeInteger (json, "size");
    created = KVJson::text (json, "created");
    modified = KVJson::text (json, "modified");
    pluginData = juce::JSON::toString (KVJson::value (json, "plugins"), true);
}

void KVMediaLibFile::applyRecordedPath()
{
    auto* service = MediaLibManager::getInstance();
    if (parent == nullptr || service == nullptr)
        return;

    const auto recorded = service->getLocalPath (parent->getID(), name);
    // Only a path from the root is taken: the framework reads "~" and "~user" as home
    // folders.
    if (recorded.startsWithChar ('/'))
    {
        // defaultPath keeps the derived place. A sync runs mapLocalFile() first, so the path saved
        // here is the derived one and not an earlier recorded one.
        defaultPath = localFile;
        localFile = juce::File (recorded);
    }
}

juce::Array<juce::var> KVMediaLibFile::childListOf (const juce::var& json) const
{
    juce::Array<juce::var> children;
    if (auto* listed = KVJson::elements (KVJson::value (json, "content")))
        children = *listed;

    auto* service = MediaLibManager::getInstance();
    if (offlineItem || service == nullptr)
        return children;

    const auto offlineChildren = service->getOfflineSubFiles (id);
    auto* extra = offlineChildren.getArray();
    if (extra == nullptr || extra->isEmpty())
        return children;

    // Names are compared in lower case and the server's entry wins: with "Kick.wav" listed, an
    // offline "kick.wav" is not added a second time.
    std::set<juce::String> serverNames;
    for (const auto& child : children)
        serverNames.insert (KVJson::text (child, "name").toLowerCase());

    for (const auto& child : *extra)
        if (serverNames.count (KVJson::text (child, "name").toLowerCase()) == 0)
            children.add (child);

    return children;
}

// Takes the first .wav or .ogg child in content order. The children must be mapped by then, since
// the choice reads their paths.
void KVMediaLibFile::pickPreview()
{
    for (auto* child : content)
    {
        if (child == nullptr)
            continue;

        const auto extension = child->localFile.getFileExtension();
        if (extension.equalsIgnoreCase (".wav") || extension.equalsIgnoreCase (".ogg"))
        {
            previewFile = child->localFile;
            previewFileId = child->getID();
            break;
        }
    }
}

KVMediaLibFile::~KVMediaLibFile()
{
    stopTimer();
}

// Tests the special places before the general rules. An item inside a ".sound" goes beside it, so
// "kick.wav" in Instruments/Piano/Piano.sound maps to Instruments/Piano/kick.wav.
void KVMediaLibFile::mapLocalFile()
{
    // Worked out aside and then set under the path lock: the rows and the file commands read
    // the path on the message thread while a sync maps the nodes on its own.
    juce::File place;
    // Runs at every return, the early ones included, so a node for which no rule gives a place
    // gets an empty path and not its former one.
    const juce::ScopeGuard commit { [this, &place]
    {
        const juce::SpinLock::ScopedLockType guard (pathLock);
        localFile = place;
    } };

    // A name that is not one plain path component never names a place on disk, so nothing
    // the library writes for this node can land outside the library folder.
    serverName.clear();

    if (! isSinglePathComponent (name))
        return;

    if (parent == nullptr)
    {
        auto* service = MediaLibManager::getInstance();
        const auto location = service != nullptr ? service->getMediaLibLocation() : juce::File();
        if (location == juce::File())
            return;

        if (name == "User")
            place = childOf (location, MediaLibFoldersName::user);
        else if (name == "Factory")
            place = childOf (childOf (location, MediaLibFoldersName::user), "Factory");
        else
            place = childOf (location, name);
        return;
    }

    // Comes before the check for a parent path, because the "Plugins" node is itself left without
    // a derived place and its bundles would be dropped there.
    if (parent == PluginsManager::getInstance()->getPlugins() && parent->folder)
    {
        // A backed-up bundle belongs in the plug-in folder of its kind on this computer.
        const auto bundlePlace = PluginsManager::getInstance()->getFullPathForPluginFile (this);
        if (bundlePlace.startsWithChar ('/'))
            place = juce::File (bundlePlace);
        return;
    }

    // A node without a place passes that on: apart from the bundles handled above, nothing below
    // it gets a derived path either.
    if (parent->localFile == juce::File())
        return;

    if (parent->name == "User" && type == "folder")
    {
        if (name == "Personal")
        {
            auto* service = MediaLibManager::getInstance();
            const auto location = service != nullptr ? service->getMediaLibLocation() : juce::File();
            if (location != juce::File())
                place = childOf (location, "Personal");
            return;
        }

        // Registered while the node itself is mapped, thus before the constructor builds its
        // children, which are recognised by their parent being getPlugins().
        if (name == "Plugins")
        {
            // The backed-up bundles lie where the plug-in folders of this computer are.
            PluginsManager::getInstance()->setPlugins (this);
            return;
        }

        // name may become the local folder name just below, so the server's spelling is kept for
        // matching entries in a later sync.
        serverName = name;
        if (name == "channel_presets")
            name = MediaLibFoldersName::channelPresets;
        else if (name == "plugin_presets")
            name = MediaLibFoldersName::pluginPresets;

        place = childOf (parent->localFile, name);
        return;
    }

    if (parent->folder)
    {
        if (name == "channel_presets")
            name = MediaLibFoldersName::channelPresets;
        else if (name == "plugin_presets")
            name = MediaLibFoldersName::pluginPresets;

        place = childOf (parent->localFile, name);

        // Every instrument lies in a folder of its own name inside "Instruments".
        if (parent->name == "Instruments" && name.endsWith (".sound") && ! place.exists())
        {
            // "Piano.sound" without its last six characters is "Piano", which gives
            // Instruments/Piano/Piano.sound. A file that already lies directly in "Instruments"
            // keeps its place.
            const auto ownFolder = childOf (childOf (parent->localFile, name.dropLastCharacters (6)), name);
            if (ownFolder != juce::File())
                place = ownFolder;
        }

        return;
    }

    // The content of a ".sound" item lies beside the item's file.
    place = childOf (parent->localFile.getParentDirectory(), name);
}

// Moves the positive ids of offline items below -1000, apart from the server's ids and the
// favourites' -1000: offline id 5 becomes -1005.
int KVMediaLibFile::getID() const
{
    return offlineItem ? -id - 1000 : id;
}

juce::String KVMediaLibFile::getName (bool sqlQuoted) const
{
    return sqlQuoted ? doubledQuotes (name) : name;
}

juce::File KVMediaLibFile::GetItemAsFile (bool sqlQuoted) const
{
    const auto file = getLocalFile();
    return sqlQuoted ? juce::File (doubledQuotes (file.getFullPathName())) : file;
}

// Returns a copy, so the caller keeps one whole path even if a sync remaps the node. The lock is
// held briefly, as mapLocalFile() does its disk tests before taking it.
juce::File KVMediaLibFile::getLocalFile() const
{
    const juce::SpinLock::ScopedLockType guard (pathLock);
    return localFile;
}

// Intersects the tag ids of the items: {1, 2, 3} and {2, 3, 5} give 2 and 3, in ascending order. A
// null item counts as untagged and empties the result; no items give an empty array, not null.
std::unique_ptr<juce::Array<juce::int64>> getCommonTagsForFiles (juce::Array<KVMediaLibFile*>& items)
{
    auto result = std::make_unique<juce::Array<juce::int64>>();
    std::set<juce::int64> common;
    bool first = true;

    for (auto* item : items)
    {
        std::set<juce::int64> ids;

        if (item != nullptr)
            for (auto* tag : item->getTags())
                if (tag != nullptr)
                    ids.insert ((juce::int64) tag->getIdent());

        if (first)
        {
            common = std::move (ids);
            first = false;
        }
        else
        {
            std::set<juce::int64> both;
            std::set_intersection (common.begin(), common.end(), ids.begin(), ids.end(),
                                   std::inserter (both, both.begin()));
            common = std::move (both);
        }
    }

    for (auto id : common)
        result->add (id);

    return result;
}

//==============================================================================
juce::String KVMediaLibFile::getCreatedTime() const
{
    // An item only on this computer has no server times: its file's own stand in (while
    // there is a file; otherwise what was stored with the item).
    if (offlineItem && localFile.existsAsFile())
        return localFile.getCreationTime().toString (true, true, true, true);
    return created;
}

juce::String KVMediaLibFile::getModifiedTime() const
{
    if (offlineItem && localFile.existsAsFile())
        return localFile.getLastModificationTime().toString (true, true, true, true);
    return modified;
}

void KVMediaLibFile::setName (const juce::String& newName)
{
    name = newName;
}

void KVMediaLibFile::setFileState (MediaFileState state)
{
    fileState = state;
    listeners.callAsync ([this] (Listener& l) { l.KVMediaLibFilePlayerStateChanged (this); });
}

void KVMediaLibFile::Like (bool isFaved)
{
    faved = isFaved;
    listeners.call ([this] (Listener& l) { l.KVMediaLibFileFavedChanged (this); });
}

void KVMediaLibFile::played()
{
    playerState = SoundsPlayerState::playing;
    listeners.call ([this] (Listener& l) { l.KVMediaLibFilePlayerStateChanged (this); });
}

void KVMediaLibFile::paused()
{
    playerState = SoundsPlayerState::paused;
    listeners.call ([this] (Listener& l) { l.KVMediaLibFilePlayerStateChanged (this); });
}

void KVMediaLibFile::stopped()
{
    playerState = SoundsPlayerState::stopped;
    listeners.call ([this] (Listener& l) { l.KVMediaLibFilePlayerStateChanged (this); });
}

bool KVMediaLibFile::holdsOtherNamed (const juce::String& childName, const KVMediaLibFile* other) const
{
    for (auto* existing : content)
        if (existing != nullptr && existing != other && existing->name == childName)
            return true;

    return false;
}

// Ownership passes only on success: for a null child or a name already present the caller keeps
// the child. The child's parent link is not touched here.
KVMediaLibFile* KVMediaLibFile::addContentFile (std::unique_ptr<KVMediaLibFile>& child)
{
    if (child == nullptr)
        return nullptr;

    const juce::ScopedLock guard (MediaLibManager::getLibraryLock());

    if (holdsOtherNamed (child->name, nullptr))
        return nullptr;

    content.add (child.get());
    return child.release();
}

bool KVMediaLibFile::takeContentFile (KVMediaLibFile* child)
{
    if (child == nullptr)
        return false;

    const juce::ScopedLock guard (MediaLibManager::getLibraryLock());

    // Two children of one name would be one file on disk: the tree would lose one of them.
    if (holdsOtherNamed (child->name, child))
        return false;

    // Relies on the child's old parent link, so setNewParent() must come after this call, or the
    // child would stay in the former parent's list. Removing first also keeps a child of this same
    // node from being listed twice.
    if (child->parent != nullptr)
        child->parent->content.removeAllInstancesOf (child);

    content.add (child);
    return true;
}

// Lets a caller walk the children without the lock. The pointers are copied, which does not keep
// the nodes alive.
juce::Array<KVMediaLibFile*> KVMediaLibFile::getContentCopy() const
{
    const juce::ScopedLock guard (MediaLibManager::getLibraryLock());
    return content;
}

void KVMediaLibFile::removeFile (KVMediaLibFile* child)
{
    const juce::ScopedLock guard (MediaLibManager::getLibraryLock());
    content.removeAllInstancesOf (child);
}

void KVMediaLibFile::setNewParent (KVMediaLibFile* newParent)
{
    const juce::ScopedLock guard (MediaLibManager::getLibraryLock());
    parent = newParent;

    if (newParent != nullptr)
    {
        // The name on disk is preferred; name serves only while there is no path. This must
        // precede the loop, as the children build their paths from it.
        localFile = childOf (newParent->localFile, localFile.getFileName().isNotEmpty() ? localFile.getFileName() : name);

        // What lies inside it moved with it.
        for (auto* child : content)
            if (child != nullptr && folder)
                child->setNewParent (this);
    }
}

void KVMediaLibFile::notifyAdded (KVMediaLibFile* child)
{
    listeners.callAsync ([child] (Listener& l) { l.KVMediaLibFileSubItemAdded (child); });
}

void KVMediaLibFile::notifyDeleted (KVMediaLibFile* child)
{
    listeners.callAsync ([child] (Listener& l) { l.KVMediaLibFileSubItemDeleted (child); });
}

// Calls the listeners at once, unlike the two above, which is why a sync queues it until its lock
// is released.
void KVMediaLibFile::notifyChanged (KVMediaLibFile* file)
{
    listeners.call ([file] (Listener& l) { l.KVMediaLibFileChanged (file); });
}

//==============================================================================
bool KVMediaLibFile::isLocal()
{
    if (this == PluginsManager::getInstance()->getPlugins() || localFile.exists())
        return true;

    if (offlineItem)
    {
        // The file of an item that exists only here has gone: the item goes too. The deletion
        // takes the library's locks, so it runs on a thread that holds none of the caller's.
        std::thread deletion ([this]
        {
            if (auto* service = MediaLibManager::getInstance())
                service->deleteMediaContentItem (this);
        });
        deletion.join();
    }

    return false;
}

// Accepts Instruments/Piano.sound and Instruments/Piano/Piano.sound, nothing deeper. Only a yes is
// remembered; a no is worked out again at the next call.
bool KVMediaLibFile::isInstrument()
{
    if (instrumentKnown)
        return true;

    if (localFile.getFileExtension() != ".sound")
        return false;

    const auto folderOfFile = localFile.getParentDirectory();
    instrumentKnown = folderOfFile.getFileName() == "Instruments"
                   || folderOfFile.getParentDirectory().getFileName() == "Instruments";
    return instrumentKnown;
}

void KVMediaLibFile::updatePreviewFile()
{
    if (! isInstrument())
        return;

    {
        const juce::ScopedLock guard (MediaLibManager::getLibraryLock());
        pickPreview();
    }

    // isPlayable() judges an instrument by its preview, so its cached answer is dropped.
    playableState = -1;
}

// playableState is -1 while unknown, then 0 or 1, so the extension is not examined again until
// updatePreviewFile() resets it.
bool KVMediaLibFile::isPlayable()
{
    if (playableState == -1)
    {
        auto extension = localFile.getFileExtension();
        // An instrument is judged by its preview. Without one the extension stays ".sound", which
        // is not in the list, so the answer is no.
        if (extension.equalsIgnoreCase (".sound") && (previewFileId >= 1 || previewFile != juce::File()))
            extension = previewFile.getFileExtension();

        static const juce::StringArray playable = []
        {
            juce::AudioFormatManager formats;
            formats.registerBasicFormats();
            juce::StringArray extensions;
            for (auto* format : formats)
                extensions.addArray (format->getFileExtensions());
            extensions.add (".mp3");   // decoded by the client's own MP3 format
            return extensions;
        }();

        bool known = false;
        for (const auto& candidate : playable)
            known = known || (extension.isNotEmpty() && candidate.equalsIgnoreCase (extension));

        playableState = known ? 1 : 0;
    }

    return playableState == 1;
}

bool KVMediaLibFile::isMatchRating (int value, bool exact) const
{
    return exact ? rating == (float) value : rating >= (float) value;
}

// Two zeros mean no tempo filter; otherwise both bounds are included, so 120 passes for 120 to
// 130.
bool KVMediaLibFile::isMatchTempo (int low, int high) const
{
    if (low == 0 && high == 0)
        return true;
    return low <= tempo && tempo <= high;
}

// Every wanted tag must be carried, compared by id and not by pointer. An empty list matches any
// file.
bool KVMediaLibFile::isMatchTags (const juce::Array<KVMediaLibTag*>& wanted) const
{
    for (auto* tag : wanted)
    {
        if (tag == nullptr)
            continue;

        bool carried = false;
        for (auto* own : tags)
            carried = carried || (own != nullptr && own->getIdent() == tag->getIdent());

        if (! carried)
            return false;
    }

    return true;
}

// Puts the biggest file first and orders equal sizes by name, ignoring case. Sizes are compared,
// not subtracted, because a large difference may not fit the int result.
int KVMediaLibFile::SorterBySize::compareElements (const KVMediaLibFile* a, const KVMediaLibFile* b)
{
    if (a == nullptr)
        return -1;
    if (b == nullptr)
        return 1;
    if (a->size != b->size)
        return a->size > b->size ? -1 : 1;
    return a->name.compareIgnoreCase (b->name);
}

//==============================================================================
void KVMediaLibFile::syncWithNewData (juce::var& json)
{
    PendingCalls pending;
    {
        const juce::ScopedLock guard (MediaLibManager::getLibraryLock());
        syncWithNewData (json, pending);
    }

    // The listeners run after the guard above has ended, so the merge is complete and its lock
    // released when they look at the tree.
    for (auto& call : pending)
        call();
}

// Merges new data into this node and, recursively, its children; the caller holds the library
// lock. A node that matches an entry is updated and not replaced, so pointers to it stay valid.
void KVMediaLibFile::syncWithNewData (juce::var& json, PendingCalls& pending)
{
    readAttributes (json);
    fileState = offlineItem ? offline : idle;

    mapLocalFile();
    applyRecordedPath();

    const bool soundContainer = localFile.getFileExtension().equalsIgnoreCase (".sound");
    folder = type == "folder";

    if (soundContainer || folder)
    {
        auto entries = childListOf (json);

        // The first child that matches an entry, by content order: an item without a server
        // id by its name (its server name when it has one), any other by its id.
        std::unordered_map<juce::String, int> byName;
        std::unordered_map<int, int> byId;

        const auto keyOf = [] (const KVMediaLibFile* child) { return child->serverName.isNotEmpty() ? child->serverName : child->name; };
        const auto note = [&] (KVMediaLibFile* child, int position)
        {
            if (child == nullptr)
                return;
            // Offline items with a positive id land here too, as getID() makes them negative.
            // emplace() keeps the first position noted, so of two equal keys the earlier child
            // matches.
            if (child->getID() < 1)
                byName.emplace (keyOf (child), position);
            else
                byId.emplace (child->getID(), position);
        };

        for (int i = 0; i < content.size(); ++i)
            note (content.getUnchecked (i), i);

        std::set<juce::String> listedNames;

        for (auto& entry : entries)
        {
            const auto entryName = KVJson::text (entry, "name");
            listedNames.insert (entryName);

            // The largest int stands for no match. An entry may match one child by name and
            // another by id; the smaller position wins, so 4 by name and 2 by id give 2.
            int match = std::numeric_limits<int>::max();
            if (const auto found = byName.find (entryName); found != byName.end())
                match = found->second;
            if (const auto found = byId.find ((int) KVJson::parseInt64Clamped (KVJson::text (entry, "id"))); found != byId.end())
                match = juce::jmin (match, found->second);

            if (match != std::numeric_limits<int>::max())
            {
                content.getUnchecked (match)->syncWithNewData (entry, pending);
                continue;
            }

            auto* added = new KVMediaLibFile (entry, this, nullptr);
            content.add (added);
            // Noted at once, so a repeated entry further down the list merges into this node
            // instead of adding a second one.
            note (added, content.size() - 1);
            notifyAdded (added);
        }

        // Children the server no longer lists leave the tree; an empty list removes nothing.
        if (! entries.isEmpty())
        {
            // Runs from the end because remove() shifts the later children down. Names decide
            // here: a child merged by id has already taken the entry's name.
            for (int i = content.size(); --i >= 0;)
            {
                auto* child = content.getUnchecked (i);
                if (child != nullptr && listedNames.count (keyOf (child)) != 0)
                    continue;

                // This only unlinks the node. It goes to the service and is not deleted here, as
                // the asynchronous notice still carries the pointer.
                content.remove (i);
                if (auto* service = MediaLibManager::getInstance())
                    service->retireNode (child);
                notifyDeleted (child);
            }
        }

        if (soundContainer && ! content.isEmpty())
            pickPreview();
    }

    if (ownerId != 0)
        user = IUserDataManager::getManager()->AccessUserById (ownerId);

    // Queued after the children were merged, so a child's change is reported before its parent's.
    // Newly built nodes are announced by notifyAdded() instead.
    pending.push_back ([this] { notifyChanged (this); });
}
