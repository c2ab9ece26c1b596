/*
 * Keeps the contacts that arrive over the link and offers them as share targets. The constructor
 * registers the object with IpcClient, whose calls then fill the list; sharePreset builds a menu
 * from a copy of it and passes the choice to the link client.
 */
#include "plugin/presets/ContactsManager.h"

#include "plugin/host/PluginsManager.h"
#include "plugin/presets/IpcClient.h"

ContactsManager* ContactsManager::instance = nullptr;
juce::CriticalSection ContactsManager::instanceLock;

ContactsManager* ContactsManager::getInstance()
{
    const juce::ScopedLock sl (instanceLock);
    if (instance == nullptr)
        instance = new ContactsManager();
    return instance;
}

void ContactsManager::deleteInstance()
{
    ContactsManager* old = nullptr;
    {
        const juce::ScopedLock sl (instanceLock);
        std::swap (old, instance);
    }
    // Deleted with instanceLock released, because the destructor waits for link calls still in
    // progress.
    delete old;
}

ContactsManager::ContactsManager()
{
    IpcClient::setContacts (this);
}

ContactsManager::~ContactsManager()
{
    // Comes first, while the list still exists: it returns once no other thread is inside
    // contactsReceived.
    IpcClient::setContacts (nullptr);

    const juce::ScopedLock sl (instanceLock);
    // After deleteInstance the pointer is already null or a newer instance's, which must stay.
    if (instance == this)
        instance = nullptr;
}

void ContactsManager::requestContacts()
{
    if (auto* manager = PluginsManager::getInstanceWithoutCreating())
        if (auto* client = manager->getInterProcessConnection())
            client->requestContacts();
}

void ContactsManager::contactsReceived (const IpcCommon::UserData* records, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        addContactOrUpdate (records[i]);
}

void ContactsManager::addContactOrUpdate (const IpcCommon::UserData& record)
{
    // A header's id is a count, so filing it would create a false contact.
    if (! record.isWellFormed() || record.isHeader() || record.isRequest())
        return;

    const juce::ScopedLock sl (lock);

    for (auto& contact : contacts)
        if (contact.GetId() == record.id)
        {
            contact.update (record);
            return;
        }

    contacts.emplace_back (record);
}

std::vector<KVUser> ContactsManager::accessContacts() const
{
    const juce::ScopedLock sl (lock);
    return contacts;
}

juce::PopupMenu ContactsManager::createShareMenu() const
{
    juce::PopupMenu menu, people;
    // The offset keeps ids from 0 up clear of results 0 and 1: contact 7 becomes item 17, and
    // handleShareMenuResult subtracts 10 again.
    for (const auto& contact : accessContacts())
        people.addItem ((int) contact.GetId() + 10, contact.GetUserNik());

    menu.addItem (1, "Everyone");
    menu.addSubMenu ("Contacts", people);
    return menu;
}

void ContactsManager::handleShareMenuResult (int itemId, int result, juce::Button* button)
{
    auto* manager = PluginsManager::getInstanceWithoutCreating();
    auto* client = manager != nullptr ? manager->getInterProcessConnection() : nullptr;

    // A dismissed menu gives 0; handled before the client check, so the button resets even without
    // a link.
    if (result == 0)
    {
        if (button != nullptr)
            button->setToggleState (false, juce::dontSendNotification);
        return;
    }

    if (client == nullptr)
        return;

    if (result == 1)
        client->sharePreset (itemId, true, true, {});
    else if (result >= 10)
        client->sharePreset (itemId, true, true, { result - 10 });
}

void ContactsManager::sharePreset (int itemId, juce::Button* button)
{
    // The button may be deleted while the menu is open; the pointer then reads null and the
    // untoggle is skipped.
    juce::Component::SafePointer<juce::Button> safeButton (button);
    createShareMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (button),
                                     [this, itemId, safeButton] (int result)
                                     {
                                         handleShareMenuResult (itemId, result, safeButton.getComponent());
                                     });
}
