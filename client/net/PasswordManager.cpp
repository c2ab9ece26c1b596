// The stored login over libsecret: items of the schema "com.korvanthell.Client" with the two
// attributes "service" and "account", in the default collection.

#include "client/net/PasswordManager.h"

#include "platform/KVUtf8.h"

#if __has_include(<libsecret/secret.h>)
 // The item paths of the service are read without item proxies: GIO keeps small blocks of
 // every proxy's initialisation for good, which would grow with each start-up's lookup.
 #define SECRET_API_SUBJECT_TO_CHANGE 1
 #include <libsecret/secret.h>
 // Set to 0 or 1 rather than left undefined, because the code below tests the value to choose
 // between the libsecret functions and the stubs.
 #define KV_HAS_LIBSECRET 1
#else
 #define KV_HAS_LIBSECRET 0
#endif

const juce::String PasswordManager::ClientService ("KorvanthellClient");

namespace
{
    // Guards serviceInUse, which one thread may replace while another copies it.
    juce::CriticalSection serviceLock;
    juce::String serviceInUse;
}

juce::String PasswordManager::clientService()
{
    // The lock covers both the test and the copy, so the two see the same value.
    const juce::ScopedLock guard (serviceLock);
    return serviceInUse.isNotEmpty() ? serviceInUse : ClientService;
}

void PasswordManager::useClientService (const juce::String& service)
{
    const juce::ScopedLock guard (serviceLock);
    // An empty name brings ClientService back.
    serviceInUse = service;
}

#if KV_HAS_LIBSECRET
namespace
{
    const SecretSchema* schema()
    {
        // Static, so one schema is built on first use and the returned pointer stays valid. The
        // null name ends the attribute list.
        static const SecretSchema kvSchema {
            "com.korvanthell.Client", SECRET_SCHEMA_NONE,
            {
                { "service", SECRET_SCHEMA_ATTRIBUTE_STRING },
                { "account", SECRET_SCHEMA_ATTRIBUTE_STRING },
                { nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING },
            },
            0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr
        };
        return &kvSchema;
    }

    // The attribute table handed to libsecret, released on every way out of the function that
    // holds it.
    struct Attributes
    {
        GHashTable* table = g_hash_table_new_full (g_str_hash, g_str_equal, g_free, g_free);
        ~Attributes() { g_hash_table_unref (table); }

        void add (const char* name, const juce::String& value)
        {
            // The table frees its keys and values with g_free, so it must be given its own copies.
            g_hash_table_insert (table, g_strdup (name), g_strdup (value.toRawUTF8()));
        }
    };

    // Resets the pointer as well, since GLib expects a null error on entry and the lookup passes
    // the same variable to several calls.
    void drop (GError*& error)
    {
        if (error != nullptr)
            g_error_free (error);
        error = nullptr;
    }
}

bool PasswordManager::AddPassword (const juce::String& service, const juce::String& account, const juce::String& password)
{
    Attributes attributes;
    attributes.add ("service", service);
    attributes.add ("account", account);

    GError* error = nullptr;
    // Kept in a local so that c_str() stays valid during the call. The label is only for display;
    // the attributes identify the item.
    const auto label = ("Korvanthell ZOR (" + account + ")").toStdString();
    const bool stored = secret_password_storev_sync (schema(), attributes.table, SECRET_COLLECTION_DEFAULT,
                                                     label.c_str(), password.toRawUTF8(), nullptr, &error);
    drop (error);
    return stored;
}

// Searches by service alone, then takes the first item that yields both an account attribute and a
// secret.
bool PasswordManager::FindAccountNameAndPassword (const juce::String& service, juce::String& account, juce::String& password)
{
    GError* error = nullptr;
    SecretService* secrets = secret_service_get_sync (SECRET_SERVICE_OPEN_SESSION, nullptr, &error);
    drop (error);
    if (secrets == nullptr)
        return false;

    Attributes attributes;
    attributes.add ("service", service);

    gchar** unlocked = nullptr;
    gchar** locked = nullptr;
    // The result needs no check: after a failure both lists are still null, the loop is skipped
    // and the answer is false.
    secret_service_search_for_dbus_paths_sync (secrets, schema(), attributes.table, nullptr, &unlocked, &locked, &error);
    drop (error);

    // A locked keyring is asked to open (the desktop asks the user for its password).
    if ((unlocked == nullptr || unlocked[0] == nullptr) && locked != nullptr && locked[0] != nullptr)
    {
        // Reached only when no unlocked item matched, so one unlocked and two locked items cause
        // no prompt. The empty list is freed first because the unlock call stores a new one in the
        // same variable.
        g_strfreev (unlocked);
        unlocked = nullptr;
        secret_service_unlock_dbus_paths_sync (secrets, (const gchar**) locked, nullptr, &unlocked, &error);
        drop (error);
    }

    bool found = false;

    for (gchar** path = unlocked; path != nullptr && *path != nullptr && ! found; ++path)
    {
        GVariant* attributesReply = g_dbus_connection_call_sync (g_dbus_proxy_get_connection (G_DBUS_PROXY (secrets)),
                                                                 g_dbus_proxy_get_name (G_DBUS_PROXY (secrets)), *path,
                                                                 "org.freedesktop.DBus.Properties", "Get",
                                                                 g_variant_new ("(ss)", "org.freedesktop.Secret.Item", "Attributes"),
                                                                 G_VARIANT_TYPE ("(v)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error);
        drop (error);
        // One unreadable item does not end the search. Nothing has been allocated for it yet, so
        // there is nothing to release.
        if (attributesReply == nullptr)
            continue;

        GVariant* boxed = nullptr;
        g_variant_get (attributesReply, "(v)", &boxed);
        const gchar* name = nullptr;
        if (boxed != nullptr && g_variant_is_of_type (boxed, G_VARIANT_TYPE ("a{ss}")))
            g_variant_lookup (boxed, "account", "&s", &name);

        if (name != nullptr)
        {
            // Both outputs are set only once the secret is there, so a failed read leaves the
            // caller's values alone.
            if (SecretValue* value = secret_service_get_secret_for_dbus_path_sync (secrets, *path, nullptr, &error))
            {
                gsize length = 0;
                const char* bytes = secret_value_get (value, &length);
                account = KVUtf8::text (name);
                password = KVUtf8::text (bytes, (size_t) length);
                found = true;
                secret_value_unref (value);
            }
            drop (error);
        }

        // The account name points into this variant ("&s" makes no copy), so it is released only
        // after its last use.
        if (boxed != nullptr)
            g_variant_unref (boxed);
        g_variant_unref (attributesReply);
    }

    g_strfreev (unlocked);
    g_strfreev (locked);
    g_object_unref (secrets);
    return found;
}

bool PasswordManager::RemovePassword (const juce::String& service, const juce::String& account)
{
    Attributes attributes;
    attributes.add ("service", service);
    // Leaving the attribute out makes the search match every account of the service.
    if (account.isNotEmpty())
        attributes.add ("account", account);

    GError* error = nullptr;
    secret_password_clearv_sync (schema(), attributes.table, nullptr, &error);
    // Judged by the error and not by the call's result, which is also false when no item matched;
    // removing nothing therefore still counts as success.
    const bool reached = error == nullptr;
    drop (error);
    return reached;
}

#else

// Without libsecret every call reports failure, and the lookup leaves its two outputs untouched.
bool PasswordManager::AddPassword (const juce::String&, const juce::String&, const juce::String&)  { return false; }
bool PasswordManager::FindAccountNameAndPassword (const juce::String&, juce::String&, juce::String&)  { return false; }
bool PasswordManager::RemovePassword (const juce::String&, const juce::String&)  { return false; }

#endif
