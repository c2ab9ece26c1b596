/*
 * Asks the session's file manager over D-Bus to select a file and hands the file's folder to the
 * desktop opener when no reply comes. The D-Bus call blocks, so the entry function turns the file
 * into two plain strings on the caller's thread and leaves the call and the choice of fallback to
 * a detached thread. Builds without the GIO header go straight to the fallback.
 */
#include "client/ui/library/panel/KVFileManagerReveal.h"

#include "platform/KVDesktopOpener.h"

#if __has_include(<gio/gio.h>)
 #include <gio/gio.h>
 #define KV_HAS_GIO 1
#else
 #define KV_HAS_GIO 0
#endif

#include <thread>

namespace
{
    /** Asks the session's file manager to show the item; false when none answered. */
    bool showItemsOverDBus (const juce::String& uri)
    {
       #if KV_HAS_GIO
        GError* error = nullptr;
        GDBusConnection* bus = g_bus_get_sync (G_BUS_TYPE_SESSION, nullptr, &error);
        if (bus == nullptr)
        {
            g_clear_error (&error);
            return false;
        }

        // g_variant_new empties the builder and the call takes over the floating value made from
        // it, so neither is freed here.
        GVariantBuilder uris;
        g_variant_builder_init (&uris, G_VARIANT_TYPE ("as"));
        g_variant_builder_add (&uris, "s", uri.toRawUTF8());

        // No activation: a session without a file manager answers at once instead of
        // starting one.
        GVariant* reply = g_dbus_connection_call_sync (bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                                                       "org.freedesktop.FileManager1", "ShowItems",
                                                       g_variant_new ("(ass)", &uris, ""), nullptr,
                                                       G_DBUS_CALL_FLAGS_NO_AUTO_START, 3000, nullptr, &error);
        const bool shown = reply != nullptr;
        if (reply != nullptr)
            g_variant_unref (reply);
        g_clear_error (&error);
        g_object_unref (bus);
        return shown;
       #else
        juce::ignoreUnused (uri);
        return false;
       #endif
    }
}

void kvRevealInFileManager (const juce::File& file)
{
    if (! file.exists())
        return;

    const auto uri = juce::URL (file).toString (false);
    const auto folder = file.getParentDirectory().getFullPathName().toStdString();

    // Both strings are captured by value, because the detached thread can outlive this call and
    // the caller's file object.
    std::thread ([uri, folder]
    {
        if (! showItemsOverDBus (uri))
            kvOpenWithDesktop (folder);
    }).detach();
}
