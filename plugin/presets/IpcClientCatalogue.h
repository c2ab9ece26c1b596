#pragma once

// Where the desktop link client files what arrives for the preset catalogue and the contacts,
// and what it asks of the shared database while offline. The catalogue (PresetsTracker) and the
// contacts list (ContactsManager) implement it; the client knows only these interfaces, so the
// link does not depend on the records that depend on the plug-in manager owning the link.

#include "common/link/IpcCommon.h"

#include <cstddef>

class KVMediaLibFile;
class KVMediaLibTag;
class PresetFile;

class IpcClientCatalogue
{
public:
    virtual ~IpcClientCatalogue() = default;

    // On the link's reading thread. Each bulk handler gets no more records than the message
    // holds.
    virtual void setReady (bool ready) = 0;
    virtual void setPresets (const IpcCommon::PresetData& record) = 0;
    virtual void setMultPresets (const IpcCommon::PresetData* records, size_t count) = 0;
    virtual void setTags (const IpcCommon::TagData& record) = 0;
    virtual void setMultTags (const IpcCommon::TagData* records, size_t count) = 0;
    virtual void setMultKits (const IpcCommon::KitData* records, size_t count) = 0;
    virtual bool deletePreset (const juce::String& path, int id) = 0;

    /** Fills the catalogue from the shared database on this thread, or on its own thread. */
    virtual void localOnly() = 0;
    virtual void localOnlyAsync() = 0;

    /** Ends the automatic download's wait (the link is gone). */
    virtual void terminateAutoPullTask() = 0;

    // The shared database, used while the desktop client is not connected.
    virtual bool addPresetOffline (PresetFile& record) = 0;
    /** Records a tag binding made offline (bind) or removes it (unbind). */
    virtual bool bindTagOffline (KVMediaLibFile& file, KVMediaLibTag& tag, bool bind) = 0;
    virtual bool isAutoLogin() = 0;
};

class IpcClientContacts
{
public:
    virtual ~IpcClientContacts() = default;

    /** On the link's reading thread: the contact records of one message. */
    virtual void contactsReceived (const IpcCommon::UserData* records, size_t count) = 0;
};
