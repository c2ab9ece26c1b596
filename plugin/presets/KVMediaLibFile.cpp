/*
 * Keeps a library node's texts, files and tags consistent while several threads use it, works out
 * whether the node can be played, and gives the matching and sort rules for lists of nodes. Texts,
 * files and tags are copied in or out under nodeLock, so a caller works on its own copy and no
 * lock is held during disk work. An instrument is judged by its preview: updatePlayable may call
 * updatePreview to search the folder, and renderingFinished runs that check before it announces
 * the stopped state.
 */
#include "platform/KVFolderWalk.h"
#include "plugin/presets/KVMediaLibFile.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>

KVMediaLibFile::KVMediaLibFile (bool favourites)
{
    if (favourites)
    {
        id = -1000;
        ownerId = 0;
        fields.name = "Favorites";
    }
}

juce::String KVMediaLibFile::getName (bool escaped) const
{
    const juce::ScopedLock sl (nodeLock);
    return escaped ? fields.name.replace ("'", "''") : fields.name;
}

void KVMediaLibFile::setName (const juce::String& newName)
{
    const juce::ScopedLock sl (nodeLock);
    fields.name = newName;
}

juce::String KVMediaLibFile::getType() const            { const juce::ScopedLock sl (nodeLock); return fields.type; }
juce::String KVMediaLibFile::getCreatedTime() const     { const juce::ScopedLock sl (nodeLock); return fields.created; }
juce::String KVMediaLibFile::getModifiedTime() const    { const juce::ScopedLock sl (nodeLock); return fields.modified; }
juce::String KVMediaLibFile::getPreviewHash() const     { const juce::ScopedLock sl (nodeLock); return fields.previewHash; }
juce::File KVMediaLibFile::getPreviewFile() const       { const juce::ScopedLock sl (nodeLock); return fields.previewFile; }
juce::Array<KVMediaLibTag*> KVMediaLibFile::getTags() const { const juce::ScopedLock sl (nodeLock); return fields.tags; }

void KVMediaLibFile::setPreviewFile (const juce::File& newPreview)
{
    const juce::ScopedLock sl (nodeLock);
    fields.previewFile = newPreview;
}

void KVMediaLibFile::setTags (const juce::Array<KVMediaLibTag*>& newTags)
{
    const juce::ScopedLock sl (nodeLock);
    fields.tags = newTags;
}

void KVMediaLibFile::addTag (KVMediaLibTag* tag)
{
    const juce::ScopedLock sl (nodeLock);
    // Duplicates are judged by pointer here, whereas isMatchTags compares ids, so two tag objects
    // with the same id can both be in the list.
    fields.tags.addIfNotAlreadyThere (tag);
}

juce::File KVMediaLibFile::GetItemAsFile (bool escaped) const
{
    const juce::ScopedLock sl (nodeLock);

    if (! escaped)
        return fields.file;

    // Only for database text: the doubled quotes make the path a different file name.
    return juce::File::createFileWithoutCheckingPath (fields.file.getFullPathName().replace ("'", "''"));
}

void KVMediaLibFile::setPath (const juce::File& newFile)
{
    const juce::ScopedLock sl (nodeLock);
    fields.file = newFile;
}

//==============================================================================
bool KVMediaLibFile::isMatchRating (int value, bool exact) const
{
    return exact ? getRating() == (float) value : getRating() >= (float) value;
}

bool KVMediaLibFile::isMatchTags (const juce::Array<KVMediaLibTag*>& wanted) const
{
    const auto own = getTags();

    for (auto* tag : wanted)
    {
        if (tag == nullptr)
            continue;

        const int wantedId = tag->getIdent();
        if (! std::any_of (own.begin(), own.end(), [wantedId] (KVMediaLibTag* t) { return t != nullptr && t->getIdent() == wantedId; }))
            return false;
    }

    // Also reached when the wanted list is empty or holds only nulls: with nothing asked for, the
    // node matches.
    return true;
}

juce::String KVMediaLibFile::sizeString (juce::int64 bytes)
{
    static const char* const units[] = { "B", "KB", "MB", "GB", "TB", "PB", "EB" };

    // Zero has no finite logarithm, so it must leave before the unit is worked out.
    if (bytes == 0)
        return "0B";

    const double s = std::abs ((double) bytes);
    // The power of 1024 picks the unit, and the limits keep it inside the seven entries. For 1536
    // bytes the ratio of logarithms is about 1.06, so p is 1, and 1536 / 1024 = 1.5 rounds to 2,
    // with KB.
    const int p = juce::jlimit (0, 6, (int) std::floor (std::log (s) / std::log (1024.0)));
    const double v = std::round (s / std::pow (1024.0, p));
    return juce::String (v) + " " + units[p];
}

juce::String KVMediaLibFile::getSizeString() const
{
    return sizeString (getSize());
}

//==============================================================================
namespace
{
    /** The extensions the preview player reads, with their dots. */
    const juce::StringArray& playableExtensions()
    {
        static const juce::StringArray extensions = []
        {
            juce::AudioFormatManager formats;
            formats.registerBasicFormats();
            juce::StringArray found;
            for (auto* format : formats)
                found.addArray (format->getFileExtensions());
            return found;
        }();
        return extensions;
    }
}

void KVMediaLibFile::updatePlayable()
{
    // Cleared first, so the early return below leaves the node unplayable.
    playable = false;
    auto extension = GetItemAsFile (false).getFileExtension();

    if (extension.equalsIgnoreCase (".sound"))
    {
        // The folder is searched only when no known preview exists on disk and the instrument
        // itself does.
        if (! getPreviewFile().existsAsFile() && GetItemAsFile (false).existsAsFile())
            updatePreview();

        // The preview's extension now stands in for the instrument's. A preview known only by its
        // library id has no local path, so the extension is empty and the node stays unplayable.
        if (getPreviewFileId() >= 1 || getPreviewFile().getFullPathName().isNotEmpty())
            extension = getPreviewFile().getFileExtension();
    }

    // Refused by extension, even if a registered format lists them.
    if (extension.equalsIgnoreCase (".mov") || extension.equalsIgnoreCase (".mpeg"))
        return;

    playable = extension.isNotEmpty() && playableExtensions().contains (extension);
}

void KVMediaLibFile::updatePreview()
{
    const auto file = GetItemAsFile (false);
    if (file.getFileExtension() != ".sound")
        return;

    juce::File earliest;
    for (const auto& candidate : KVFolderWalk::childrenOf (file.getParentDirectory(), juce::File::findFiles))
    {
        const auto ext = candidate.getFileExtension();

        if (! (ext.equalsIgnoreCase (".ogg") || ext.equalsIgnoreCase (".wav")))
            continue;

        // Equal creation times: the name decides, so the choice does not depend on the listing.
        if (earliest == juce::File()
            || candidate.getCreationTime() < earliest.getCreationTime()
            || (candidate.getCreationTime() == earliest.getCreationTime() && candidate.getFileName() < earliest.getFileName()))
            earliest = candidate;
    }

    // With no candidate the earlier preview file is kept, not cleared.
    if (earliest != juce::File())
        setPreviewFile (earliest);
}

void KVMediaLibFile::setPlayerState (SoundsPlayerState state)
{
    // Stored before the notification, so an override that reads getPlayerState sees the new state.
    playerState = state;
    notifyPlayerStateChanged (this);
}

void KVMediaLibFile::renderingStarted()
{
    setPlayerState (rendering);
}

void KVMediaLibFile::renderingFinished()
{
    // Must come before the state change: whoever is told of the stop then reads a playable flag
    // and preview file worked out after the render.
    updatePlayable();
    setPlayerState (stopped);
}

//==============================================================================
int KVMediaLibFile::SorterByName::compareElements (const KVMediaLibFile* a, const KVMediaLibFile* b)
{
    return a->getName (false).compareIgnoreCase (b->getName (false));
}

int KVMediaLibFile::SorterByRating::compareElements (const KVMediaLibFile* a, const KVMediaLibFile* b)
{
    // Higher rating first: 5 against 3 gives -1. Equal ratings fall back to the name.
    if (a->getRating() != b->getRating())
        return a->getRating() > b->getRating() ? -1 : 1;
    return SorterByName::compareElements (a, b);
}

int KVMediaLibFile::SorterByDate::compareElements (const KVMediaLibFile* a, const KVMediaLibFile* b)
{
    // The operands are swapped, so the greater text comes first; the times are compared as
    // strings, not as dates.
    return b->getModifiedTime().compare (a->getModifiedTime());
}

int KVMediaLibFile::SorterBySize::compareElements (const KVMediaLibFile* a, const KVMediaLibFile* b)
{
    if (a->getSize() != b->getSize())
        return a->getSize() > b->getSize() ? -1 : 1;
    return SorterByName::compareElements (a, b);
}
