#pragma once

// A test of the client on a desktop where nothing shows its icon first makes sure of that
// desktop: no system tray on the test's display, and no status-notifier watcher on the session
// bus the client is to meet. A tray or a watcher that another test left there would show the
// icon and fail the test later, with nothing to say where it came from; this check names it.

#include "support/OtherX11Clients.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace kvtest
{
    /** The owner of "org.kde.StatusNotifierWatcher" on the bus at the address, with its
        process where the bus tells it ("owned by :1.4 of process 4242 (test_client_app)");
        empty when nobody owns the name. */
    inline std::string statusWatcherOwner (const std::string& busAddress)
    {
        GError* error = nullptr;
        auto* bus = g_dbus_connection_new_for_address_sync (busAddress.c_str(),
            (GDBusConnectionFlags) (G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, &error);
        if (bus == nullptr)
        {
            std::string told = "the bus at " + busAddress + " cannot be reached: " + (error != nullptr ? error->message : "?");
            g_clear_error (&error);
            return told;
        }

        const auto ask = [bus] (const char* method, GVariant* arguments) -> GVariant*
        {
            return g_dbus_connection_call_sync (bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                                method, arguments, nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
        };

        std::string told;
        if (auto* owner = ask ("GetNameOwner", g_variant_new ("(s)", "org.kde.StatusNotifierWatcher")))
        {
            const gchar* name = nullptr;
            g_variant_get (owner, "(&s)", &name);
            told = std::string ("org.kde.StatusNotifierWatcher is owned by ") + (name != nullptr ? name : "?");
            if (auto* process = ask ("GetConnectionUnixProcessID", g_variant_new ("(s)", name)))
            {
                guint32 pid = 0;
                g_variant_get (process, "(u)", &pid);
                std::string command;
                std::ifstream (("/proc/" + std::to_string (pid) + "/comm").c_str()) >> command;
                told += " of process " + std::to_string (pid) + " (" + (command.empty() ? "gone" : command) + ")";
                g_variant_unref (process);
            }
            g_variant_unref (owner);
        }

        g_dbus_connection_close_sync (bus, nullptr, nullptr);
        g_object_unref (bus);
        return told;
    }

    /** Whether nothing would show the client's icon: no tray on this program's display and no
        watcher on the bus at busAddress. A failure names what is there. */
    inline ::testing::AssertionResult nothingShowsIcons (const std::string& busAddress)
    {
        const auto tray = systemTrayOwner();
        const auto watcher = statusWatcherOwner (busAddress);
        if (tray.empty() && watcher.empty())
            return ::testing::AssertionSuccess();

        auto failure = ::testing::AssertionFailure() << "this test counts on a desktop where nothing shows icons, and finds";
        if (! tray.empty())
            failure << " a system tray left on its display (" << tray << ")";
        if (! tray.empty() && ! watcher.empty())
            failure << " and";
        if (! watcher.empty())
            failure << " a status-notifier watcher on its session bus (" << watcher << ")";
        return failure;
    }
}
