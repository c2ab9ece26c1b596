#pragma once

// The desktop's side of the StatusNotifierItem protocol for tests: a watcher registered under
// the real name "org.kde.StatusNotifierWatcher" on a bus of the test's own, which is also the
// host that draws the items: it reads their properties and clicks them (Activate) as a panel
// does. It serves the bus from a GLib loop on a thread of its own, on a connection of its own,
// so the program under test meets it as another process.

#include "platform/KVGLibLoop.h"

#include <gio/gio.h>
#include <juce_core/juce_core.h>

#include <mutex>
#include <string>
#include <vector>

namespace kvtest
{
    class FakeStatusWatcher
    {
    public:
        /** withHost: whether the watcher says that a host shows the items. */
        FakeStatusWatcher (const std::string& address, bool withHost = true) : host (withHost)
        {
            loop.call ([this, address]
            {
                connection = g_dbus_connection_new_for_address_sync (address.c_str(),
                    (GDBusConnectionFlags) (G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                    nullptr, nullptr, nullptr);
                if (connection == nullptr)
                    return;

                static const GDBusInterfaceVTable vtable { &FakeStatusWatcher::handleCall, &FakeStatusWatcher::handleGet, nullptr, {} };
                auto* node = g_dbus_node_info_new_for_xml (introspection(), nullptr);
                registration = g_dbus_connection_register_object (connection, "/StatusNotifierWatcher", node->interfaces[0],
                                                                  &vtable, this, nullptr, nullptr);
                g_dbus_node_info_unref (node);

                if (auto* reply = call ("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
                                        g_variant_new ("(su)", "org.kde.StatusNotifierWatcher", 4u)))
                {
                    guint32 result = 0;
                    g_variant_get (reply, "(u)", &result);
                    owned = result == 1;
                    g_variant_unref (reply);
                }
            });
        }

        ~FakeStatusWatcher()
        {
            loop.call ([this]
            {
                if (connection == nullptr)
                    return;
                g_dbus_connection_unregister_object (connection, registration);
                g_dbus_connection_close_sync (connection, nullptr, nullptr);
                g_object_unref (connection);
                connection = nullptr;
            });
        }

        bool isOwner() const { return owned; }

        /** The names the items registered with, oldest first. */
        std::vector<std::string> items() const
        {
            std::lock_guard<std::mutex> guard (lock);
            return registered;
        }

        /** A host comes or goes: the watcher's property changes and it says so. */
        void setHost (bool present)
        {
            loop.call ([this, present]
            {
                {
                    std::lock_guard<std::mutex> guard (lock);
                    host = present;
                }
                g_dbus_connection_emit_signal (connection, nullptr, "/StatusNotifierWatcher", "org.kde.StatusNotifierWatcher",
                                               present ? "StatusNotifierHostRegistered" : "StatusNotifierHostUnregistered",
                                               nullptr, nullptr);
                g_dbus_connection_flush_sync (connection, nullptr, nullptr);
            });
        }

        /** The host's click on the item at a point of the screen; whether the item answered. */
        bool activate (const std::string& item, int x, int y, const char* method = "Activate")
        {
            bool answered = false;
            loop.call ([&]
            {
                if (auto* reply = call (item.c_str(), "/StatusNotifierItem", "org.kde.StatusNotifierItem", method,
                                        g_variant_new ("(ii)", x, y)))
                {
                    answered = true;
                    g_variant_unref (reply);
                }
            });
            return answered;
        }

        /** A text property of the item ("Title", "Id", "Status", "Category"); empty when it has none. */
        std::string text (const std::string& item, const char* property)
        {
            std::string value;
            withProperty (item, property, [&] (GVariant* v)
            {
                if (g_variant_is_of_type (v, G_VARIANT_TYPE_STRING))
                    value = g_variant_get_string (v, nullptr);
            });
            return value;
        }

        struct Pixmap { int width = 0, height = 0; std::vector<unsigned char> argb; };

        /** The item's icons (IconPixmap), as the host draws them. */
        std::vector<Pixmap> pixmaps (const std::string& item)
        {
            std::vector<Pixmap> icons;
            withProperty (item, "IconPixmap", [&] (GVariant* v)
            {
                if (! g_variant_is_of_type (v, G_VARIANT_TYPE ("a(iiay)")))
                    return;
                GVariantIter iter;
                g_variant_iter_init (&iter, v);
                gint32 w = 0, h = 0;
                GVariant* bytes = nullptr;
                while (g_variant_iter_next (&iter, "(ii@ay)", &w, &h, &bytes))
                {
                    gsize size = 0;
                    const auto* data = static_cast<const unsigned char*> (g_variant_get_fixed_array (bytes, &size, 1));
                    icons.push_back ({ w, h, std::vector<unsigned char> (data, data + size) });
                    g_variant_unref (bytes);
                }
            });
            return icons;
        }

    private:
        static const char* introspection()
        {
            return "<node><interface name='org.kde.StatusNotifierWatcher'>"
                   "<method name='RegisterStatusNotifierItem'><arg name='service' type='s' direction='in'/></method>"
                   "<method name='RegisterStatusNotifierHost'><arg name='service' type='s' direction='in'/></method>"
                   "<property name='RegisteredStatusNotifierItems' type='as' access='read'/>"
                   "<property name='IsStatusNotifierHostRegistered' type='b' access='read'/>"
                   "<property name='ProtocolVersion' type='i' access='read'/>"
                   "<signal name='StatusNotifierItemRegistered'><arg type='s'/></signal>"
                   "<signal name='StatusNotifierItemUnregistered'><arg type='s'/></signal>"
                   "<signal name='StatusNotifierHostRegistered'/>"
                   "<signal name='StatusNotifierHostUnregistered'/>"
                   "</interface></node>";
        }

        /** A call from the loop's thread; null when it failed. */
        GVariant* call (const char* name, const char* path, const char* interface, const char* method, GVariant* arguments)
        {
            return g_dbus_connection_call_sync (connection, name, path, interface, method, arguments, nullptr,
                                                G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
        }

        template <typename Use>
        void withProperty (const std::string& item, const char* property, Use use)
        {
            loop.call ([&]
            {
                if (auto* reply = call (item.c_str(), "/StatusNotifierItem", "org.freedesktop.DBus.Properties", "Get",
                                        g_variant_new ("(ss)", "org.kde.StatusNotifierItem", property)))
                {
                    GVariant* value = nullptr;
                    g_variant_get (reply, "(v)", &value);
                    use (value);
                    g_variant_unref (value);
                    g_variant_unref (reply);
                }
            });
        }

        static void handleCall (GDBusConnection*, const gchar* sender, const gchar*, const gchar*, const gchar* method,
                                GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data)
        {
            auto& self = *static_cast<FakeStatusWatcher*> (data);
            if (std::string (method) == "RegisterStatusNotifierItem")
            {
                const gchar* service = nullptr;
                g_variant_get (parameters, "(&s)", &service);
                // An item may name itself by its object path; its bus name is then the sender's.
                const std::string name = service != nullptr && service[0] != '/' ? service : sender;
                std::lock_guard<std::mutex> guard (self.lock);
                self.registered.push_back (name);
            }
            g_dbus_method_invocation_return_value (invocation, nullptr);
        }

        static GVariant* handleGet (GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* property,
                                    GError**, gpointer data)
        {
            auto& self = *static_cast<FakeStatusWatcher*> (data);
            std::lock_guard<std::mutex> guard (self.lock);
            const std::string name (property);
            if (name == "IsStatusNotifierHostRegistered")
                return g_variant_new_boolean (self.host);
            if (name == "ProtocolVersion")
                return g_variant_new_int32 (0);

            GVariantBuilder names;
            g_variant_builder_init (&names, G_VARIANT_TYPE ("as"));
            for (const auto& item : self.registered)
                g_variant_builder_add (&names, "s", item.c_str());
            return g_variant_builder_end (&names);
        }

        mutable std::mutex lock;
        std::vector<std::string> registered;
        bool host = true;
        bool owned = false;
        GDBusConnection* connection = nullptr;
        guint registration = 0;
        // Last: its thread stops before the members above go.
        KVGLibLoop loop;
    };
}
