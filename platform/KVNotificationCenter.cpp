#include "platform/KVNotificationCenter.h"

#include <atomic>
#include <cstdlib>
#include <mutex>

#if __has_include(<libnotify/notify.h>)
 #include <libnotify/notify.h>
 #define KV_HAS_LIBNOTIFY 1
#else
 #define KV_HAS_LIBNOTIFY 0
#endif

namespace
{
    std::atomic<KVNotificationCenter::Presenter*> installed { nullptr };

   #if KV_HAS_LIBNOTIFY
    bool desktopServiceReady()
    {
        // Without a session bus there is nobody to show the notice; asking would only make
        // the bus library try to start one.
        const char* bus = std::getenv ("DBUS_SESSION_BUS_ADDRESS");
        if (bus == nullptr || *bus == 0)
            return false;

        static std::once_flag once;
        static bool ready = false;
       #if KV_PLUGIN
        std::call_once (once, [] { ready = notify_init ("Korvanthell plugins"); });
       #else
        std::call_once (once, [] { ready = notify_init ("Korvanthell ZOR"); });
       #endif
        return ready;
    }
   #endif
}

void KVNotificationCenter::install (Presenter* presenter)
{
    installed.store (presenter);
}

void KVNotificationCenter::displayMessage (const juce::String& title, const juce::String& text,
                                          const juce::String& imageUrl, juce::int64 id)
{
    if (auto* presenter = installed.load())
    {
        presenter->display (title, text, imageUrl, id);
        return;
    }

   #if KV_HAS_LIBNOTIFY
    if (! desktopServiceReady())
        return;

    // The picture of a notice is an address on the server, which the notification service
    // cannot load itself; the notice goes without it.
    if (auto* notice = notify_notification_new (title.toRawUTF8(), text.toRawUTF8(), nullptr))
    {
        notify_notification_show (notice, nullptr);
        g_object_unref (G_OBJECT (notice));
    }
   #else
    juce::ignoreUnused (title, text, imageUrl, id);
   #endif
}
