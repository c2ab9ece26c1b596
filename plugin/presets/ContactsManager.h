#pragma once

// The logged-in user's contacts as the desktop client reports them over the link, and the
// share menu by which the user shares a library item with everyone or with one contact. The
// link's thread writes the list while the menu reads it: the list is guarded and handed out
// as a copy.

#include "plugin/presets/IpcClientCatalogue.h"
#include "plugin/presets/KVUser.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

class IpcClient;

class ContactsManager : public IpcClientContacts,
                        private juce::DeletedAtShutdown
{
public:
    static ContactsManager* getInstance();
    static void deleteInstance();
    ~ContactsManager() override;

    /** Asks the desktop client for the contacts, when a link client exists. */
    void requestContacts();

    /** The records of a contacts message: a known id updates its contact, a new one is
        appended. */
    void contactsReceived (const IpcCommon::UserData* records, size_t count) override;
    void addContactOrUpdate (const IpcCommon::UserData& record);

    /** The contacts in the order they first arrived. */
    std::vector<KVUser> accessContacts() const;

    /** The share menu: "Everyone" (1) and a sub-menu "Contacts" with one item per contact
        (contact id + 10). */
    juce::PopupMenu createShareMenu() const;

    /** What a share-menu choice does: 0 untoggles the button, 1 shares with everyone, a
        contact's item with that contact. */
    void handleShareMenuResult (int itemId, int result, juce::Button* button);

    /** Shows the share menu at the button, then acts on the choice. */
    void sharePreset (int itemId, juce::Button* button);

private:
    ContactsManager();

    mutable juce::CriticalSection lock;
    std::vector<KVUser> contacts;

    static ContactsManager* instance;
    static juce::CriticalSection instanceLock;
};
