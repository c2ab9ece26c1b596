/*
 * Holds the plug-in's catalogue of presets, instruments, one-shots, kits and tags in memory.
 * Records come in from the desktop link through the set methods, from the local database and
 * library folder through localOnly, or one at a time through addPreset; each is classified,
 * matched by id or path against its group, and then updated or filed by owner. listLock guards the
 * lists, and readers get copies that share the same records. A separate queue under autoPullLock
 * asks the desktop for missing files on a timer, but only once the library's presets have been
 * received.
 */
#include "plugin/presets/PresetsTracker.h"

#include "plugin/presets/IpcClient.h"
#include "common/db/DBConnector.h"
#include "platform/KVFolderWalk.h"
#include "plugin/presets/db/DatabasePaths.h"
#include "plugin/presets/db/DBWrapper.h"
#include "platform/KVPathNames.h"

#include <algorithm>

PresetsTracker* PresetsTracker::instance = nullptr;
juce::CriticalSection PresetsTracker::instanceLock;

PresetsTracker* PresetsTracker::getInstance()
{
    // The lock is held while the constructor runs, so two threads asking at once cannot each
    // create a tracker.
    const juce::ScopedLock sl (instanceLock);

    if (instance == nullptr)
        instance = new PresetsTracker();

    return instance;
}

PresetsTracker* PresetsTracker::getInstanceWithoutCreating()
{
    const juce::ScopedLock sl (instanceLock);
    return instance;
}

void PresetsTracker::deleteInstance()
{
    // The pointer is taken out under the lock but deleted outside it. The destructor waits for
    // other threads, and one of them asking for the instance meanwhile would block on this lock
    // for good.
    PresetsTracker* old = nullptr;
    {
        const juce::ScopedLock sl (instanceLock);
        std::swap (old, instance);
    }
    delete old;
}

PresetsTracker::PresetsTracker()
{
    // Done in the constructor's body, when the members are already built, because the link may
    // call in from here on.
    IpcClient::setCatalogue (this);
}

PresetsTracker::~PresetsTracker()
{
    // Returns once the link's threads have left the catalogue; none of them comes back.
    IpcClient::setCatalogue (nullptr);
    // Stopped only after the link is detached: a late setMultPresets would otherwise start the
    // timer again through markPresetsReceived.
    autoPullTimer.stopTimer();
    autoPullTask.terminate();

    if (localOnlyThread != nullptr)
    {
        // The thread works on this object's lists, so the destructor waits for it without a time
        // limit (-1) before any member goes away.
        localOnlyThread->signalThreadShouldExit();
        localOnlyThread->waitForThreadToExit (-1);
    }

    // After deleteInstance the pointer is already null or belongs to a newer tracker, so it is
    // cleared only when it still names this one.
    const juce::ScopedLock sl (instanceLock);
    if (instance == this)
        instance = nullptr;
}

//==============================================================================
PresetsTracker::Kind PresetsTracker::classify (const juce::File& file, const IpcCommon::PresetData* record) const
{
    // The folder decides before the tags do. Instruments/a.sound and Instruments/Bass/a.sound are
    // instruments, but Instruments/Bass/Deep/a.sound lies one level too far down and counts as a
    // plug-in preset.
    const auto parent = file.getParentDirectory();

    if (parent.getFileName() == "Channel Presets")
        return Kind::channelPreset;

    if (file.hasFileExtension (".sound")
        && (parent.getFileName() == "Instruments" || parent.getParentDirectory().getFileName() == "Instruments"))
        return Kind::instrument;

    // A one-shot needs both a link record that carries the tag and a known oneShotTagId; until
    // that id is known, a .wav falls through to the plug-in presets.
    if (record != nullptr && oneShotTagId > 0 && file.hasFileExtension (".wav"))
        for (const int tagId : record->tags)
            if (tagId == oneShotTagId)
                return Kind::oneShot;

    return Kind::pluginPreset;
}

PresetsTracker::Group& PresetsTracker::groupFor (Kind kind)
{
    switch (kind)
    {
        case Kind::channelPreset:   return channelPresetGroup;
        case Kind::instrument:      return instrumentGroup;
        case Kind::oneShot:         return oneShotGroup;
        case Kind::pluginPreset:    break;
    }
    return pluginPresetGroup;
}

const PresetsTracker::Group& PresetsTracker::groupFor (Kind kind) const
{
    // The other overload only picks a member and changes nothing, so the cast is harmless, and the
    // result is const again.
    return const_cast<PresetsTracker*> (this)->groupFor (kind);
}

bool PresetsTracker::isCurrentUser (int ownerId) const
{
    auto* manager = PluginsManager::getInstanceWithoutCreating();
    // Also false when no user id is known, so callers that must tell another user's record from a
    // missing login ask userKnown first.
    return manager != nullptr && manager->isUserIdValid() && manager->getUserId() == ownerId;
}

namespace
{
    bool userKnown()
    {
        auto* manager = PluginsManager::getInstanceWithoutCreating();
        return manager != nullptr && manager->isUserIdValid();
    }

    void removeFrom (PresetsTracker::Records& list, const PresetsTracker::Record& record)
    {
        // Compares the shared pointers, not ids or names; a record that is not in the list leaves
        // it unchanged.
        list.erase (std::remove (list.begin(), list.end(), record), list.end());
    }

    bool isFactoryPath (const PresetFile& record)
    {
        // The word counts anywhere in the full path, in this exact case, and so in the file's own
        // name too.
        return record.GetItemAsFile (false).getFullPathName().contains ("Factory");
    }
}

void PresetsTracker::fileSorted (Records& list, const Record& record)
{
    // upper_bound needs a list already in name order and places the record after those of the same
    // name, so equal names stay in order of arrival.
    const auto place = std::upper_bound (list.begin(), list.end(), record, [] (const Record& a, const Record& b)
    {
        return KVMediaLibFile::SorterByName::compareElements (a.get(), b.get()) < 0;
    });
    list.insert (place, record);
}

KVMediaLibTag* PresetsTracker::findTag (int id) const
{
    // Takes no lock itself: the caller must hold listLock, since tagById can grow while the link
    // delivers tags.
    const auto found = tagById.find (id);
    return found != tagById.end() ? found->second : nullptr;
}

PresetFile::TagLookup PresetsTracker::tagLookup() const
{
    // Called while the catalogue's lock is held.
    return [this] (int id) { return findTag (id); };
}

void PresetsTracker::notifyPresetsChanged()    { listeners.callAsync (&Listener::presetsTrackerPresetsChanged); }
void PresetsTracker::notifyTagsChanged()       { listeners.callAsync (&Listener::presetsTrackerTagsChanged); }

//==============================================================================
PresetsTracker::Record PresetsTracker::findKnown (Group& group, Kind kind, int id, const juce::File& file, Batch* batch)
{
    // A single record is looked up by walking the list, where the first entry matching by id or by
    // path wins. A batch builds an index per kind instead, so a large load does not walk the list
    // again for each row.
    if (batch == nullptr)
    {
        for (auto& known : group.all)
            if (known->getID() == id || known->GetItemAsFile (false) == file)
                return known;

        return {};
    }

    auto& index = batch->known[kind];

    if (! index.indexed)
    {
        // The first of each id and path, as the look through the list finds it.
        for (auto& known : group.all)
        {
            // emplace leaves an existing key alone, which is what makes the first record of an id
            // or path win.
            index.byId.emplace (known->getID(), known);
            index.byPath.emplace (known->GetItemAsFile (false).getFullPathName().toStdString(), known);
        }

        index.indexed = true;
    }

    // In a batch an id match is preferred, even when a record with the same path stands earlier in
    // the list.
    if (const auto found = index.byId.find (id); found != index.byId.end())
        return found->second;

    if (const auto found = index.byPath.find (file.getFullPathName().toStdString()); found != index.byPath.end())
        return found->second;

    return {};
}

void PresetsTracker::finishBatch (Batch& batch)
{
    const juce::ScopedLock sl (listLock);

    // A stable sort keeps records of one name in the order they came, as filing each did.
    std::sort (batch.unsorted.begin(), batch.unsorted.end());
    // A list is noted once for each record appended to it: three new instruments leave the
    // instrument list in unsorted three times. Sorting the pointers brings the repeats together,
    // so unique leaves one and each list is sorted once.
    batch.unsorted.erase (std::unique (batch.unsorted.begin(), batch.unsorted.end()), batch.unsorted.end());

    for (auto* list : batch.unsorted)
        std::stable_sort (list->begin(), list->end(), [] (const Record& a, const Record& b)
        {
            return KVMediaLibFile::SorterByName::compareElements (a.get(), b.get()) < 0;
        });

    batch.unsorted.clear();
}

void PresetsTracker::addPresetOrUpdate (const IpcCommon::PresetData& record, bool update, Batch* batch)
{
    if (! record.isWellFormed())
        return;

    const juce::ScopedLock sl (listLock);

    const auto path = IpcCommon::readText (record.path);
    // A path that is empty or not absolute becomes an empty File, which classify counts as a
    // plug-in preset.
    const auto file = juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
    const auto kind = classify (file, &record);
    auto& group = groupFor (kind);
    // Only instruments and one-shots are filed by name here and have their favourites kept up to
    // date; the other two kinds are appended in order of arrival.
    const bool sortedKind = kind == Kind::instrument || kind == Kind::oneShot;

    if (auto known = findKnown (group, kind, record.id, file, batch))
    {
        // Read before the update, which overwrites the owner; afterwards a change of owner could
        // no longer be noticed.
        const int previousOwner = known->getOwnerID();

        // localOnly passes false, so a database row does not overwrite a record the catalogue
        // already holds.
        if (update)
            known->update (record, tagLookup());

        if (sortedKind)
        {
            // Taken out and filed again, so that both a changed favourite flag and a changed name
            // end up in the right place.
            removeFrom (group.favourites, known);
            if (known->isFaved())
                fileSorted (group.favourites, known);

            if (previousOwner != record.ownerId)
            {
                // The record may stand in any of the three ownership lists, so it is removed from
                // all of them before it is filed under its present owner.
                removeFrom (group.own, known);
                removeFrom (group.factory, known);
                removeFrom (group.others, known);
                fileSorted (isCurrentUser (known->getOwnerID()) ? group.own
                                : (isFactoryPath (*known) ? group.factory : group.others), known);
            }
        }
        return;
    }

    auto created = std::make_shared<PresetFile> (record, tagLookup());

    if (! sortedKind)
    {
        // While no user id is known the record counts as the user's own; once one is known, other
        // people's records go to others.
        group.all.push_back (created);
        (userKnown() && ! isCurrentUser (created->getOwnerID()) ? group.others : group.own).push_back (created);
    }
    else
    {
        // In a batch the lists are sorted once at its end.
        const auto place = [this, batch] (Records& list, const Record& r)
        {
            if (batch == nullptr)
                return fileSorted (list, r);

            // The list is out of order from here until finishBatch, so a caller that passes a
            // batch has to finish it before the names are relied on.
            list.push_back (r);
            batch->unsorted.push_back (&list);
        };

        place (group.all, created);

        if (! userKnown())
            place (group.own, created);
        else
            place (isCurrentUser (created->getOwnerID()) ? group.own
                      : (isFactoryPath (*created) ? group.factory : group.others), created);

        if (created->isFaved())
            place (group.favourites, created);
    }

    if (batch != nullptr)
    {
        // findKnown has already built this index, so the new record is added by hand; a later row
        // of the batch with the same id or path then finds it instead of creating a second one.
        auto& index = batch->known[kind];
        index.byId.emplace (created->getID(), created);
        index.byPath.emplace (file.getFullPathName().toStdString(), created);
    }

    // Only records created here enter idMap; addPreset does not register its own, so
    // getRecordWithId does not find a file that was only added locally.
    idMap[created->getID()] = created;
}

void PresetsTracker::addKitOrUpdate (const IpcCommon::KitData& record)
{
    if (! record.isWellFormed())
        return;

    const juce::ScopedLock sl (listLock);
    const auto path = IpcCommon::readText (record.path);

    for (auto& kit : allKits)
    {
        // Skipped only when both differ: the same id or the same path is enough to treat it as the
        // kit already known.
        if (kit->getID() != record.id && kit->GetItemAsFile (false).getFullPathName() != path)
            continue;

        kit->updateKit (record, tagLookup());
        favouriteKits.erase (std::remove (favouriteKits.begin(), favouriteKits.end(), kit), favouriteKits.end());
        if (kit->isFaved())
            favouriteKits.push_back (kit);
        return;
    }

    auto kit = std::make_shared<KitFile> (record, tagLookup());
    allKits.push_back (kit);

    // Kits are split by owner id alone, not by path: owner 0 has a list of its own, which
    // accessKits returns as factory. With no user known, isCurrentUser is false and no kit is
    // filed as own.
    if (isCurrentUser (kit->getOwnerID()))
        ownKits.push_back (kit);
    else if (kit->getOwnerID() != 0)
        othersKits.push_back (kit);
    else
        ownerZeroKits.push_back (kit);

    if (kit->isFaved())
        favouriteKits.push_back (kit);
}

void PresetsTracker::addTagOrUpdate (const IpcCommon::TagData& record)
{
    if (! record.isWellFormed())
        return;

    const KVMediaLibTag tag (record.id, IpcCommon::readText (record.type), IpcCommon::readText (record.value), record.userId);
    addTagOrUpdate (tag);

    // classify looks for this id among a record's tags. Records filed before the tag arrived are
    // not moved by it, so the tags are best delivered ahead of the presets.
    if (tag.getValue() == "One-shot")
    {
        const juce::ScopedLock sl (listLock);
        oneShotTagId = tag.getIdent();
    }
}

void PresetsTracker::addTagOrUpdate (const KVMediaLibTag& tag)
{
    const juce::ScopedLock sl (listLock);

    // A known tag is changed in place, so pointers handed out earlier show the new text.
    if (auto* known = findTag (tag.getIdent()))
        known->update (tag.getIdent(), tag.getType(), tag.getValue(), tag.getUserID());
    else
        tagById.emplace (tag.getIdent(), tags.emplace_back (std::make_unique<KVMediaLibTag> (tag)).get());
}

//==============================================================================
void PresetsTracker::setReady (bool isReady)
{
    ready = isReady;
    notifyPresetsChanged();
}

void PresetsTracker::setPresets (const IpcCommon::PresetData& record)
{
    addPresetOrUpdate (record, true);
    notifyPresetsChanged();
}

void PresetsTracker::setMultPresets (const IpcCommon::PresetData* records, size_t count)
{
    // The array may be only partly filled: an id of 0 ends it before count does. With count 50 and
    // ids 4, 9, 0, two records are taken.
    for (size_t i = 0; i < count && records[i].id != 0; ++i)
        addPresetOrUpdate (records[i], true);

    // Only this bulk delivery opens the automatic download; a single record through setPresets
    // does not.
    markPresetsReceived();
    setReady (true);
}

void PresetsTracker::setTags (const IpcCommon::TagData& record)
{
    addTagOrUpdate (record);
    notifyTagsChanged();
}

void PresetsTracker::setMultTags (const IpcCommon::TagData* records, size_t count)
{
    for (size_t i = 0; i < count && records[i].id != 0; ++i)
        addTagOrUpdate (records[i]);

    notifyTagsChanged();
}

void PresetsTracker::setMultKits (const IpcCommon::KitData* records, size_t count)
{
    for (size_t i = 0; i < count && records[i].id != 0; ++i)
        addKitOrUpdate (records[i]);

    notifyPresetsChanged();
}

bool PresetsTracker::deletePreset (const juce::String& path, int id)
{
    Record removed;
    {
        const juce::ScopedLock sl (listLock);

        // Only the own lists of these three kinds are searched, in this order, and the first match
        // ends the search.
        for (auto* list : { &instrumentGroup.own, &channelPresetGroup.own, &pluginPresetGroup.own })
        {
            const auto found = std::find_if (list->begin(), list->end(), [&] (const Record& r)
            {
                return r->getID() == id || r->GetItemAsFile (false).getFullPathName() == path;
            });

            if (found != list->end())
            {
                // Copied before the erase, so the record can still be used after the lock is
                // released, when its listeners may call back into the catalogue.
                removed = *found;
                list->erase (found);
                break;
            }
        }

        if (removed == nullptr)
            return false;
    }

    // The deletion the user asked for is over: its row stops waiting.
    removed->deletionFinished();
    notifyPresetsChanged();
    return true;
}

// Files a record unless its id or path is already in its group. True means it was added. existing
// receives the record already there on a match, the new record itself on success, and is left
// untouched when the record is null.
bool PresetsTracker::addPreset (Record record, bool notify, Record* existing)
{
    if (record == nullptr)
        return false;

    const auto file = record->GetItemAsFile (false);

    {
        const juce::ScopedLock sl (listLock);
        // Without a link record there are no tags to look at, so nothing added this way is classed
        // as a one-shot.
        const auto kind = classify (file, nullptr);
        auto& group = groupFor (kind);

        for (auto& known : group.all)
        {
            // A plug-in preset that is still being added is no match yet.
            if (kind == Kind::pluginPreset && known->isBeingAdded())
                continue;

            // Ids are compared only when valid. Local files share the id noLibraryId, and without
            // this test any two of them would pass for the same record.
            if ((record->isValidID() && known->getID() == record->getID()) || known->GetItemAsFile (false) == file)
            {
                if (existing != nullptr)
                    *existing = known;
                return false;
            }
        }

        group.all.push_back (record);
        const bool othersRecord = userKnown() && ! isCurrentUser (record->getOwnerID());

        if (kind == Kind::instrument && othersRecord)
            (record->getOwnerID() != 0 ? group.factory : group.others).push_back (record);
        else
            (othersRecord ? group.others : group.own).push_back (record);
    }

    if (existing != nullptr)
        *existing = record;

    // localOnly passes false for each file it finds and lets setReady send one notice at the end.
    if (notify)
        notifyPresetsChanged();

    return true;
}

//==============================================================================
PresetsTracker::Records PresetsTracker::accessPresets (bool ownPresets, const juce::String& pluginName) const
{
    const juce::ScopedLock sl (listLock);
    Records result;
    // Only the first required plug-in is compared, and an empty name lets all records of the
    // chosen list through.
    for (const auto& record : ownPresets ? pluginPresetGroup.own : pluginPresetGroup.others)
        if (pluginName.isEmpty() || record->getPluginName (0) == pluginName)
            result.push_back (record);
    return result;
}

PresetsTracker::Records PresetsTracker::accessChannelPresets (bool ownPresets) const
{
    const juce::ScopedLock sl (listLock);
    // The copy is made under the lock, so a caller can walk it while the link changes the lists;
    // the records in it are still the shared ones.
    return ownPresets ? channelPresetGroup.own : channelPresetGroup.others;
}

namespace
{
    template <typename Group>
    const PresetsTracker::Records* listOf (const Group& group, int ownership)
    {
        // The result points into the catalogue, so it must be copied while listLock is held; an
        // unknown ownership value gives null.
        switch (ownership)
        {
            case PresetsTracker::all:        return &group.all;
            case PresetsTracker::factory:    return &group.factory;
            case PresetsTracker::own:        return &group.own;
            case PresetsTracker::others:     return &group.others;
            case PresetsTracker::favourites: return &group.favourites;
            default:                         return nullptr;
        }
    }
}

PresetsTracker::Records PresetsTracker::accessInstruments (int ownership) const
{
    const juce::ScopedLock sl (listLock);
    const auto* list = listOf (instrumentGroup, ownership);
    return list != nullptr ? *list : Records();
}

PresetsTracker::Records PresetsTracker::accessKitsPresets (int ownership) const
{
    const juce::ScopedLock sl (listLock);

    // The user's own samples are gathered from the own kits, kit by kit; the other ownerships read
    // the one-shot group, and all gives an empty list.
    if (ownership == own)
    {
        Records samples;
        for (const auto& kit : ownKits)
            for (const auto& sample : kit->getSamples())
                samples.push_back (sample);
        return samples;
    }

    if (ownership == factory || ownership == others || ownership == favourites)
        return *listOf (oneShotGroup, ownership);

    return {};
}

std::vector<PresetsTracker::Kit> PresetsTracker::accessKits (int ownership) const
{
    const juce::ScopedLock sl (listLock);
    switch (ownership)
    {
        case all:        return allKits;
        case own:        return ownKits;
        case others:     return othersKits;
        case factory:    return ownerZeroKits;
        case favourites: return favouriteKits;
        default:         return {};
    }
}

juce::Array<KVMediaLibTag*> PresetsTracker::accessTags() const
{
    const juce::ScopedLock sl (listLock);
    juce::Array<KVMediaLibTag*> result;
    for (const auto& tag : tags)
        result.add (tag.get());
    return result;
}

PresetsTracker::Record PresetsTracker::getInstrumentAtPath (const juce::File& file) const
{
    const juce::ScopedLock sl (listLock);
    for (const auto& record : instrumentGroup.all)
        if (record->GetItemAsFile (false) == file)
            return record;
    return {};
}

PresetsTracker::Record PresetsTracker::getPresetWithName (const juce::String& name) const
{
    const juce::ScopedLock sl (listLock);
    for (const auto& record : pluginPresetGroup.all)
    {
        const auto recordName = record->getName (false);
        // The name is cut at its first dot: Deep.Pad.xml is found as Deep. A record name without a
        // dot is cut to empty text and so does not match any non-empty name.
        const auto cut = recordName.containsChar ('.') ? recordName.upToFirstOccurrenceOf (".", false, false) : juce::String();
        if (cut == name)
            return record;
    }
    return {};
}

PresetsTracker::Record PresetsTracker::getRecordWithId (int id) const
{
    const juce::ScopedLock sl (listLock);
    const auto found = idMap.find (id);
    return found != idMap.end() ? found->second : Record();
}

int PresetsTracker::getNumInstruments() const
{
    const juce::ScopedLock sl (listLock);
    return (int) instrumentGroup.all.size();
}

int PresetsTracker::getOneShotTagId() const
{
    const juce::ScopedLock sl (listLock);
    return oneShotTagId;
}

bool PresetsTracker::havePresetsArrived() const
{
    // presetsReceived belongs to the automatic download, so autoPullLock guards it rather than
    // listLock.
    const juce::ScopedLock sl (autoPullLock);
    return presetsReceived;
}

//==============================================================================
namespace
{
    DBWrapper databaseAt (const juce::String& path)
    {
        return DBWrapper (DBConnector::getInstance()->add_connection (path.toStdString()));
    }
}

void PresetsTracker::localOnly()
{
    auto database = databaseAt (DatabasePaths::mainDatabase());

    // Tags go in before the presets, because a record looks up its tags while it is being created
    // and leaves out those not known yet.
    for (const auto& tag : database.getTagsFromDB())
        addTagOrUpdate (tag);
    notifyTagsChanged();

    auto* manager = PluginsManager::getInstanceWithoutCreating();
    const auto ownerName = manager != nullptr ? manager->getUserNick() : juce::String();

    Batch batch;

    for (const auto& row : database.getPresetsFromDB())
    {
        auto record = std::make_unique<IpcCommon::PresetData>();
        // Each row is laid out as a link record so that addPresetOrUpdate can file it like one;
        // fields not filled below stay zero.
        std::memset (record.get(), 0, sizeof (*record));

        const auto path = DBStatement::textOf (row, "path");
        record->id = DBStatement::integerOf (row, "id");
        IpcCommon::writeText (record->name, DBStatement::textOf (row, "name"));
        IpcCommon::writeText (record->path, path);
        IpcCommon::writeText (record->ownerNick, ownerName);
        record->rating = DBStatement::integerOf (row, "rating");
        record->favourite = DBStatement::integerOf (row, "faved") != 0 ? 1 : 0;
        record->ownerId = DBStatement::integerOf (row, "ownerID");
        IpcCommon::writeText (record->pluginData, DBStatement::textOf (row, "plugin_name"));
        record->previewId = -1;

        juce::StringArray tagIds;
        tagIds.addTokens (DBStatement::textOf (row, "tags"), ",", "\"");
        int n = 0;
        // One slot is kept back for the closing -1: the text 3,8 becomes 3, 8, -1, and tags beyond
        // the room in the array are dropped.
        for (; n < tagIds.size() && n < IpcCommon::numTagIds - 1; ++n)
            record->tags[n] = tagIds[n].getIntValue();
        record->tags[n] = -1;

        if (juce::File::isAbsolutePath (path))
            record->size = (int32_t) juce::File (path).getSize();

        addPresetOrUpdate (*record, false, &batch);
    }

    // Must come before setReady, or listeners would read instruments and one-shots in row order
    // instead of by name.
    finishBatch (batch);

    const auto library = manager != nullptr ? manager->getLibraryMediaPath() : juce::String();
    // Picks up .sound files in the library folder that the database does not list; addPreset turns
    // away those whose path is already known.
    if (juce::File::isAbsolutePath (library) && juce::File (library).isDirectory())
        for (const auto& file : KVFolderWalk::allBelow (juce::File (library), juce::File::findFiles | juce::File::ignoreHiddenFiles, "*.sound"))
            addPreset (std::make_shared<PresetFile> (file, juce::Array<const juce::PluginDescription*>(), false), false);

    setReady (true);
}

void PresetsTracker::localOnlyAsync()
{
    const juce::ScopedLock sl (localOnlyLock);

    if (localOnlyThread == nullptr)
        localOnlyThread = std::make_unique<LocalOnlyThread> (*this);

    // JUCE's startThread does nothing while the thread is running, so a second request during a
    // load does not start another one.
    localOnlyThread->startThread();
}

bool PresetsTracker::addPresetOffline (PresetFile& record)
{
    // Offline additions and tag bindings are written to the user database, whereas localOnly reads
    // its rows from the main one.
    return databaseAt (DatabasePaths::userDatabase()).addPresetOffline (record);
}

bool PresetsTracker::bindTagOffline (KVMediaLibFile& file, KVMediaLibTag& tag, bool bind)
{
    return databaseAt (DatabasePaths::userDatabase()).bindTagOffline (file, tag, bind);
}

bool PresetsTracker::isAutoLogin()
{
    return databaseAt (DatabasePaths::mainDatabase()).isAutoLoginEnabled();
}

bool PresetsTracker::setAutoLogin (bool on)
{
    return databaseAt (DatabasePaths::mainDatabase()).setAutoLogin (on);
}

//==============================================================================
void PresetsTracker::addFileToAutoPull (Record record)
{
    if (record == nullptr)
        return;

    const juce::ScopedLock sl (autoPullLock);
    autoPullQueue.push_back (std::move (record));
    // Each call starts the countdown afresh, so files queued in quick succession are pulled
    // together, 500 ms after the last of them.
    autoPullTimer.startTimer (500);
}

void PresetsTracker::stopAutoPullTimer()
{
    autoPullTimer.stopTimer();
}

void PresetsTracker::markPresetsReceived()
{
    const juce::ScopedLock sl (autoPullLock);
    presetsReceived = true;
    // A pull attempted before the presets arrived has stopped the timer and left its queue
    // waiting; this start makes sure that queue is looked at again.
    autoPullTimer.startTimer (1500);
}

bool PresetsTracker::isAutoPullTimerRunning() const
{
    return autoPullTimer.isTimerRunning();
}

PresetsTracker::Records PresetsTracker::getAutoPullQueue() const
{
    const juce::ScopedLock sl (autoPullLock);
    return autoPullQueue;
}

void PresetsTracker::terminateAutoPullTask()
{
    autoPullTask.terminate();
}

void PresetsTracker::pullAutoPullFiles()
{
    // getRecordWithId takes listLock while this lock is held. Code that holds listLock must
    // therefore not ask for autoPullLock, or the two could deadlock.
    const juce::ScopedLock sl (autoPullLock);
    // The timer would repeat by itself; stopping it makes one start lead to one pull.
    autoPullTimer.stopTimer();

    // Until the library has arrived the queued items may still turn up under another path.
    if (! presetsReceived)
        return;

    auto* manager = PluginsManager::getInstanceWithoutCreating();

    // Walks backwards so that an erase does not shift items still to be visited: after item 2 is
    // erased, item 1 is where it was.
    for (auto i = (int) autoPullQueue.size(); --i >= 0;)
    {
        const auto record = autoPullQueue[(size_t) i];

        // A path from the link is taken only inside the user's sound library.
        if (const auto known = getRecordWithId (record->getID()); known != nullptr && known != record
            && manager != nullptr && isInside (juce::File (manager->getLibraryMediaPath()).getParentDirectory(), known->GetItemAsFile (false)))
            record->setPath (known->GetItemAsFile (false));

        if (record->GetItemAsFile (false).existsAsFile())
        {
            // The file is already here, so whoever waits for this id is told just as if a download
            // had ended, and the item leaves the queue.
            if (manager != nullptr)
                manager->callDownloadFinishedListeners (record->getID());

            autoPullQueue.erase (autoPullQueue.begin() + i);
        }
    }

    auto* client = manager != nullptr ? manager->getInterProcessConnection() : nullptr;
    // When offline the remaining items simply stay queued until something starts the timer again.
    if (autoPullQueue.empty() || client == nullptr || ! client->isOnline())
        return;

    // The records stay queued: they leave at a later pull, once their files exist.
    autoPullTask.runTask (autoPullQueue);

    // Asks for whatever is still missing, which includes items already requested at an earlier
    // pull.
    for (auto i = (int) autoPullQueue.size(); --i >= 0;)
        client->downloadPreset (autoPullQueue[(size_t) i]->getID(), true);
}

void PresetsTracker::AutoPullTimer::timerCallback()
{
    // Does not create a tracker, so a tick that arrives during shutdown cannot bring the catalogue
    // back to life.
    if (auto* tracker = PresetsTracker::getInstanceWithoutCreating())
        tracker->pullAutoPullFiles();
}
