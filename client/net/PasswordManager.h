#pragma once

#include <juce_core/juce_core.h>

/**
    The desktop client's stored login: one password item per service and account in the
    desktop's Secret Service (the keyring), read at start-up for the automatic login and written
    after a login the server has confirmed.

    Without a Secret Service nothing is stored and nothing is found: the password never goes to
    a plain file.
*/
namespace PasswordManager
{
    /** The service of the desktop client's item. */
    extern const juce::String ClientService;

    /** The service the client's login uses: ClientService, unless tests choose another so
        that their items never meet a real one or each other. */
    juce::String clientService();
    void useClientService (const juce::String& service);

    /** Stores the password of the account under the service; true when the keyring holds it
        afterwards. An item of the same service and account is replaced, so the stored login
        follows a password changed on the server. */
    bool AddPassword (const juce::String& service, const juce::String& account, const juce::String& password);

    /** Finds an item of the service (any account) and gives its account and password; false,
        with both left as they were, when there is none. */
    bool FindAccountNameAndPassword (const juce::String& service, juce::String& account, juce::String& password);

    /** Removes every item of the service (all accounts when the account is empty); true when
        the keyring was reached. Used by the logout. */
    bool RemovePassword (const juce::String& service, const juce::String& account = {});
}
