/*
 * Copies playable entries, decides whether one has anything to play, and fills the general entry.
 * The links to views are plain pointers that are copied but never deleted here.
 */
#include "common/preview/KVPrelistenEntity.h"

KVPrelistenEntity::KVPrelistenEntity (const KVPrelistenEntity& other)
{
    *this = other;
}

// The copy constructor comes through here too, so a new member needs adding only once. The target
// keeps whatever action it already had.
KVPrelistenEntity& KVPrelistenEntity::operator= (const KVPrelistenEntity& other)
{
    if (this == &other)
        return *this;

    prelistenUrl = other.prelistenUrl;
    prelistenName = other.prelistenName;
    file = other.file;
    fileHash = other.fileHash;
    treeViewItem = other.treeViewItem;
    index = other.index;
    tiledContainer = other.tiledContainer;
    projectTreeView = other.projectTreeView;
    // The pre-play action stays with the record that owns it.
    return *this;
}

bool KVPrelistenEntity::checkEntity() const
{
    if (prelistenUrl.removeCharacters (" ").isNotEmpty())
        return true;

    return file.existsAsFile();
}

CEditedPrelistenEntity::CEditedPrelistenEntity (const juce::String& name, const juce::String& address, const juce::String& localPath,
                                                const juce::String& hash, KVPrelistenEntityPredplayingAction* preplayAction,
                                                SoundsTreeViewItem* item)
{
    prelistenName = name;
    prelistenUrl = address;
    // A relative path becomes an empty File, which checkEntity() finds not to exist, because
    // JUCE's File expects absolute paths.
    file = juce::File::isAbsolutePath (localPath) ? juce::File (localPath) : juce::File();
    fileHash = hash;
    action.reset (preplayAction);
    treeViewItem = item;
}
