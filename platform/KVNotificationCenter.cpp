/*
 * Passes short notices to the desktop's notification service and, separately, adds folders to the
 * file manager's bookmarks. A notice goes to an installed presenter if there is one. Otherwise its
 * picture is fetched on the calling thread and the rest is posted to a GLib loop, where all
 * libnotify and bus work happens. Each step that fails to show the notice can hand its title and
 * text to the unshown handler. Button clicks travel the other way, from the loop to the message
 * thread. The handlers and the program name are shared between threads, each behind its own mutex.
 */
#include "platform/KVNotificationCenter.h"

#include "platform/KVGLibLoop.h"
#include "platform/KVSafeImage.h"
#include "platform/KVUtf8.h"
#include "platform/KVWorkFile.h"

#include <atomic>
#include <cstdlib>
#include <mutex>

#if __has_include(<libnotify/notify.h>)
 #include <libnotify/notify.h>
 #include <juce_events/juce_events.h>
 #include <juce_graphics/juce_graphics.h>
 // Without the libnotify header at build time, everything that touches GLib is left out, and
 // displayMessage can only use the presenter or the unshown handler.
 #define KV_HAS_LIBNOTIFY 1
#else
 #define KV_HAS_LIBNOTIFY 0
#endif

namespace
{
    // Not owned: whoever installs a presenter must keep it alive until no displayMessage call can
    // still be using it.
    std::atomic<KVNotificationCenter::Presenter*> installed { nullptr };

    // Guards both handlers below. It is held only to copy or replace them, never while one runs,
    // so a handler may itself call the setters without deadlock.
    std::mutex handlerLock;
    std::function<void (juce::int64)> backupHandler;
    std::function<void (const juce::String&, const juce::String&)> unshownHandler;

    void reportUnshown (const juce::String& title, const juce::String& text)
    {
        std::function<void (const juce::String&, const juce::String&)> handler;
        {
            std::lock_guard<std::mutex> guard (handlerLock);
            handler = unshownHandler;
        }
        if (handler)
            handler (title, text);
    }

    const char* bookmarkName = "Korvanthell";

    std::mutex nameLock;

    // Callers must hold nameLock for as long as they use the returned reference; applicationName()
    // therefore returns a copy.
    juce::String& nameStore()
    {
        static juce::String name ("Korvanthell ZOR");
        return name;
    }

    juce::String applicationName()
    {
        std::lock_guard<std::mutex> guard (nameLock);
        return nameStore();
    }

   #if KV_HAS_LIBNOTIFY
    constexpr int maxPictureBytes = 4 * 1024 * 1024;
    constexpr int maxPictureSide = 256;

    bool sessionBusKnown()
    {
        // Without a session bus there is nobody to show the notice; asking would only make
        // the bus library try to start one.
        const char* bus = std::getenv ("DBUS_SESSION_BUS_ADDRESS");
        return bus != nullptr && *bus != 0;
    }

    /** The loop that owns every libnotify call, made on first use and kept for the process. */
    KVGLibLoop& noticeLoop()
    {
        static KVGLibLoop loop;
        return loop;
    }

    bool initialised()   // on the loop's thread
    {
        // Plain statics are enough because only the loop's thread comes here. The outcome of the
        // first try is kept: a failed notify_init is not repeated, and a later name change does
        // not reach libnotify.
        static bool ready = false, tried = false;
        if (! tried)
        {
            tried = true;
            ready = notify_init (applicationName().toRawUTF8());
        }
        return ready;
    }

    /** Whether the session bus has a notification service running or can start one. Asked
        before every notice: libnotify would otherwise try to reach a service that is not
        there each time (and the bus library keeps a little of every failed try). */
    bool serviceOnTheBus()   // on the loop's thread
    {
        // This returns a reference of our own to the shared connection, given back at the end of
        // the function.
        GDBusConnection* bus = g_bus_get_sync (G_BUS_TYPE_SESSION, nullptr, nullptr);
        if (bus == nullptr)
            return false;

        const auto ask = [bus] (const char* method, GVariant* arguments) -> GVariant*
        {
            // Blocks the loop's thread for at most two seconds per question. An error or time-out
            // gives null, which the callers below treat as "no". The caller must unref a non-null
            // reply.
            return g_dbus_connection_call_sync (bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                "org.freedesktop.DBus", method, arguments, nullptr,
                                                G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr);
        };

        const char* const service = "org.freedesktop.Notifications";
        bool found = false;

        if (GVariant* owned = ask ("NameHasOwner", g_variant_new ("(s)", service)))
        {
            gboolean has = FALSE;
            g_variant_get (owned, "(b)", &has);
            found = has != FALSE;
            g_variant_unref (owned);
        }

        // A service that is not running yet still counts if the bus can start it on demand, as the
        // notice itself will then launch it.
        if (! found)
        {
            if (GVariant* startable = ask ("ListActivatableNames", nullptr))
            {
                GVariantIter* names = nullptr;
                const gchar* name = nullptr;
                g_variant_get (startable, "(as)", &names);

                // "&s" lends a pointer into the reply instead of copying the string, so the name
                // needs no g_free but must not be used once the reply is released.
                while (! found && g_variant_iter_next (names, "&s", &name))
                    found = g_strcmp0 (name, service) == 0;

                g_variant_iter_free (names);
                g_variant_unref (startable);
            }
        }

        g_object_unref (bus);
        return found;
    }

    bool serviceOffersActions()   // on the loop's thread
    {
        bool actions = false;
        if (GList* caps = notify_get_server_caps())
        {
            for (GList* c = caps; c != nullptr; c = c->next)
                if (c->data != nullptr && g_strcmp0 (static_cast<const char*> (c->data), "actions") == 0)
                    actions = true;
            // The caller owns both the list and its strings, so both are freed here.
            g_list_free_full (caps, g_free);
        }
        return actions;
    }

    void backupClicked (NotifyNotification*, char*, gpointer data)
    {
        // The id travels inside the pointer value itself, so there is nothing to allocate or free.
        // This is the reverse of the cast made where the action is added.
        const auto id = (juce::int64) reinterpret_cast<intptr_t> (data);
        // The click arrives on the loop's thread. The handler is looked up only once the message
        // thread runs this, so a handler replaced in the meantime is the one that gets called.
        juce::MessageManager::callAsync ([id]
        {
            std::function<void (juce::int64)> handler;
            {
                std::lock_guard<std::mutex> guard (handlerLock);
                handler = backupHandler;
            }
            if (handler)
                handler (id);
        });
    }

    void noticeClosed (NotifyNotification* notice, gpointer)
    {
        // Drops the reference that showOnLoop left in place for a notice with a button.
        g_object_unref (G_OBJECT (notice));
    }

    /** The picture of a notice, from a web address, scaled to at most 256 pixels a side. */
    juce::Image loadPicture (const juce::String& address)
    {
        const auto lower = address.trim().toLowerCase();
        if (! lower.startsWith ("http://") && ! lower.startsWith ("https://"))
            return {};

        int status = 0;
        auto stream = juce::URL (address.trim()).createInputStream (juce::URL::InputStreamOptions (juce::URL::ParameterHandling::inAddress)
                                                                        .withConnectionTimeoutMs (10000)
                                                                        .withNumRedirectsToFollow (5)
                                                                        .withStatusCode (&status));
        if (stream == nullptr || status < 200 || status > 299)
            return {};

        juce::MemoryBlock bytes;
        // Asking for one byte over the limit tells a picture of exactly 4194304 bytes, which is
        // accepted, from a longer one, which is refused without reading the rest.
        stream->readIntoMemoryBlock (bytes, maxPictureBytes + 1);
        if (bytes.getSize() > (size_t) maxPictureBytes)
            return {};

        auto picture = KVSafeImage::decode (bytes.getData(), bytes.getSize());
        if (picture.isValid() && juce::jmax (picture.getWidth(), picture.getHeight()) > maxPictureSide)
        {
            // The longer side becomes 256 and the other keeps the proportion: 1024 x 512 gives
            // scale 0.25 and 256 x 128. A very thin picture such as 2000 x 3 would round to height
            // 0, hence the minimum of 1.
            const double scale = (double) maxPictureSide / juce::jmax (picture.getWidth(), picture.getHeight());
            picture = picture.rescaled (juce::jmax (1, juce::roundToInt (picture.getWidth() * scale)),
                                        juce::jmax (1, juce::roundToInt (picture.getHeight() * scale)));
        }
        return picture;
    }

    /** The notification service's "image-data" hint: width, height, row stride, alpha,
        bits per sample, channels and the RGBA bytes. */
    GVariant* imageData (const juce::Image& picture)
    {
        const juce::Image::BitmapData pixels (picture, juce::Image::BitmapData::readOnly);
        const int width = picture.getWidth(), height = picture.getHeight();
        std::vector<guchar> rgba ((size_t) width * (size_t) height * 4);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                const auto c = pixels.getPixelColour (x, y);
                auto* p = &rgba[((size_t) y * (size_t) width + (size_t) x) * 4];
                p[0] = c.getRed(); p[1] = c.getGreen(); p[2] = c.getBlue(); p[3] = c.getAlpha();
            }

        // The array copies the bytes, so the vector may go when this function returns. Rows are
        // packed without padding, which is why the stride sent is width * 4.
        GVariant* bytes = g_variant_new_fixed_array (G_VARIANT_TYPE_BYTE, rgba.data(), rgba.size(), 1);
        return g_variant_new ("(iiibii@ay)", width, height, width * 4, TRUE, 8, 4, bytes);
    }

    void showOnLoop (const juce::String& title, const juce::String& text, juce::int64 id, const juce::Image& picture,
                     bool reportIfUnshown)
    {
        const auto unshown = [&] { if (reportIfUnshown) reportUnshown (title, text); };

        if (! initialised() || ! serviceOnTheBus())
        {
            unshown();
            return;
        }

        auto* notice = notify_notification_new (title.toRawUTF8(), text.toRawUTF8(), nullptr);
        if (notice == nullptr)
        {
            unshown();
            return;
        }

        if (picture.isValid())
            notify_notification_set_hint (notice, "image-data", imageData (picture));

        // The service is asked for its capabilities last, so ordinary notices skip that extra
        // question.
        const bool withAction = KVNotificationCenter::wantsBackupAction (title, text, id) && serviceOffersActions();
        if (withAction)
        {
            notify_notification_add_action (notice, "backup", "Backup", backupClicked,
                                            reinterpret_cast<gpointer> ((intptr_t) id), nullptr);
            // Kept until the service closes it, so that a later click still finds it.
            g_signal_connect (notice, "closed", G_CALLBACK (noticeClosed), nullptr);
        }

        GError* error = nullptr;
        const bool shown = notify_notification_show (notice, &error);
        if (error != nullptr)
            g_error_free (error);
        if (! shown)
            unshown();

        // The reference is kept only for a notice that is on screen with a button; noticeClosed
        // releases it then. In the other cases no release would follow, so it is dropped here.
        if (! withAction || ! shown)
            g_object_unref (G_OBJECT (notice));
    }
   #endif
}

void KVNotificationCenter::install (Presenter* presenter)
{
    installed.store (presenter);
}

bool KVNotificationCenter::wantsBackupAction (const juce::String& title, const juce::String& text, juce::int64 id)
{
    // With id 7, "3 projects" passes and "0 projects" does not. The digit test comes first because
    // getIntValue skips leading spaces, so " 3 projects" is refused too.
    return id != -1 && title == "Project scan finished" && text.isNotEmpty()
        && juce::CharacterFunctions::isDigit (text[0]) && text.getIntValue() >= 1;
}

void KVNotificationCenter::setApplicationName (const juce::String& name)
{
    std::lock_guard<std::mutex> guard (nameLock);
    nameStore() = name;
}

void KVNotificationCenter::setBackupHandler (std::function<void (juce::int64)> handler)
{
    std::lock_guard<std::mutex> guard (handlerLock);
    backupHandler = std::move (handler);
}

void KVNotificationCenter::setUnshownHandler (std::function<void (const juce::String&, const juce::String&)> handler)
{
    std::lock_guard<std::mutex> guard (handlerLock);
    unshownHandler = std::move (handler);
}

void KVNotificationCenter::displayMessage (const juce::String& title, const juce::String& text,
                                          const juce::String& imageUrl, juce::int64 id, bool reportIfUnshown)
{
    if (auto* presenter = installed.load())
    {
        presenter->display (title, text, imageUrl, id);
        return;
    }

   #if KV_HAS_LIBNOTIFY
    // Checked before the picture is fetched and the loop is created, so neither is done for a
    // notice that cannot be shown.
    if (! sessionBusKnown())
    {
        if (reportIfUnshown)
            reportUnshown (title, text);
        return;
    }

    const auto picture = imageUrl.isNotEmpty() ? loadPicture (imageUrl) : juce::Image();
    // The lambda holds copies because the caller's strings may be gone by the time the loop runs
    // it.
    noticeLoop().post ([title, text, id, picture, reportIfUnshown] { showOnLoop (title, text, id, picture, reportIfUnshown); });
   #else
    juce::ignoreUnused (imageUrl, id);
    if (reportIfUnshown)
        reportUnshown (title, text);
   #endif
}

void KVNotificationCenter::flush()
{
   #if KV_HAS_LIBNOTIFY
    // An empty task is queued and waited for, which relies on the loop running tasks in the order
    // they were handed over. The bus check avoids creating a loop just to flush it.
    if (sessionBusKnown())
        noticeLoop().call ([] {});
   #endif
}

bool KVNotificationCenter::addFolderToFavs (const juce::String& folderPath, const void*, int)
{
    if (! juce::File::isAbsolutePath (folderPath))
        return false;

    // A path that is not UTF-8 would name another folder: the default is taken then.
    const auto configHome = KVUtf8::name (std::getenv ("XDG_CONFIG_HOME"));
    // A relative XDG_CONFIG_HOME is ignored as well, and ~/.config is used.
    const auto config = (configHome.has_value() && juce::File::isAbsolutePath (*configHome))
                            ? juce::File (*configHome)
                            : juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".config");
    const auto bookmarks = config.getChildFile ("gtk-3.0").getChildFile ("bookmarks");

    // A file address: every byte but the unreserved ones and "/" percent-encoded.
    const auto path = juce::File (folderPath).getFullPathName().toStdString();
    juce::String uri ("file://");
    for (const unsigned char c : path)
    {
        if (juce::CharacterFunctions::isLetterOrDigit ((char) c) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~')
            uri << (char) c;
        else
            uri << "%" << juce::String::toHexString ((int) c).paddedLeft ('0', 2).toUpperCase();
    }

    juce::StringArray lines;
    lines.addLines (KVUtf8::fileText (bookmarks));
    lines.removeEmptyStrings();
    // A line is an address, optionally followed by a space and a label. The encoded address holds
    // no space, so cutting at the first one compares addresses alone, and a bookmark the user has
    // relabelled still counts as present.
    for (const auto& line : lines)
        if (line.upToFirstOccurrenceOf (" ", false, false) == uri)
            return true;   // there already

    lines.add (uri + " " + bookmarkName);

    if (! bookmarks.getParentDirectory().createDirectory())
        return false;

    KVWorkFile temporary (bookmarks);
    // The whole list goes to the temporary file first, and the real bookmarks are replaced only if
    // that write succeeded, so a failed write leaves the user's existing entries alone.
    return temporary.getFile().replaceWithText (lines.joinIntoString ("\n") + "\n")
        && temporary.replaceTarget();
}
