#pragma once

// A tag of the user's media library as the plug-in knows it (from the link or the shared
// database). The catalogue keeps its tags for the life of the process; the link may update a
// tag's fields while views read them, so the fields are read and written under a lock.

#include <juce_core/juce_core.h>

class KVMediaLibTag
{
public:
    KVMediaLibTag (int tagId, const juce::String& tagType, const juce::String& tagValue, int ownerId)
    {
        update (tagId, tagType, tagValue, ownerId);
    }

    KVMediaLibTag (const KVMediaLibTag& other)
    {
        update (other.getIdent(), other.getType(), other.getValue(), other.getUserID());
    }

    /** Replaces all four fields. */
    void update (int tagId, const juce::String& tagType, const juce::String& tagValue, int ownerId)
    {
        const juce::SpinLock::ScopedLockType sl (lock);
        id = tagId;
        type = tagType;
        value = tagValue;
        userId = ownerId;
    }

    int getIdent() const             { const juce::SpinLock::ScopedLockType sl (lock); return id; }
    juce::String getType() const     { const juce::SpinLock::ScopedLockType sl (lock); return type; }
    juce::String getValue() const    { const juce::SpinLock::ScopedLockType sl (lock); return value; }
    int getUserID() const            { const juce::SpinLock::ScopedLockType sl (lock); return userId; }

private:
    mutable juce::SpinLock lock;
    int id = 0, userId = 0;
    juce::String type, value;

    KVMediaLibTag& operator= (const KVMediaLibTag&) = delete;
};
