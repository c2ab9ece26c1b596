/*
 * Shows a status icon by serving an org.kde.StatusNotifierItem object on the session bus. The
 * constructor posts start to a GLib loop; start connects, exports the object, takes a bus name and
 * watches for the watcher. Each time a watcher appears the item registers with it and asks whether
 * a host is present, and the result goes into the atomic shown flag. Handlers run on the message
 * thread, reached through post, while the bus work stays on the loop's thread. The destructor runs
 * stop there before the object's state is released.
 */
#include "platform/KVStatusNotifierItem.h"

#include "platform/KVGLibLoop.h"

#include <juce_events/juce_events.h>

#include <gio/gio.h>

#include <atomic>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
    const char* const watcherName = "org.kde.StatusNotifierWatcher";
    const char* const watcherPath = "/StatusNotifierWatcher";
    const char* const itemInterface = "org.kde.StatusNotifierItem";
    const char* const itemPath = "/StatusNotifierItem";
    // Limits each blocking call on the loop's thread; until it returns, that thread handles
    // nothing else.
    constexpr int callTimeoutMs = 3000;

    // GDBus checks incoming calls against this description before they reach handleCall or
    // handleGet. Names and types here must therefore match what those two read and return.
    const char* const introspection =
        "<node><interface name='org.kde.StatusNotifierItem'>"
        "<property name='Category' type='s' access='read'/>"
        "<property name='Id' type='s' access='read'/>"
        "<property name='Title' type='s' access='read'/>"
        "<property name='Status' type='s' access='read'/>"
        "<property name='WindowId' type='i' access='read'/>"
        "<property name='IconName' type='s' access='read'/>"
        "<property name='IconThemePath' type='s' access='read'/>"
        "<property name='IconPixmap' type='a(iiay)' access='read'/>"
        "<property name='OverlayIconName' type='s' access='read'/>"
        "<property name='OverlayIconPixmap' type='a(iiay)' access='read'/>"
        "<property name='AttentionIconName' type='s' access='read'/>"
        "<property name='AttentionIconPixmap' type='a(iiay)' access='read'/>"
        "<property name='AttentionMovieName' type='s' access='read'/>"
        "<property name='ToolTip' type='(sa(iiay)ss)' access='read'/>"
        "<property name='ItemIsMenu' type='b' access='read'/>"
        "<method name='ContextMenu'><arg name='x' type='i' direction='in'/><arg name='y' type='i' direction='in'/></method>"
        "<method name='Activate'><arg name='x' type='i' direction='in'/><arg name='y' type='i' direction='in'/></method>"
        "<method name='SecondaryActivate'><arg name='x' type='i' direction='in'/><arg name='y' type='i' direction='in'/></method>"
        "<method name='Scroll'><arg name='delta' type='i' direction='in'/><arg name='orientation' type='s' direction='in'/></method>"
        "<signal name='NewTitle'/><signal name='NewIcon'/><signal name='NewAttentionIcon'/>"
        "<signal name='NewOverlayIcon'/><signal name='NewToolTip'/>"
        "<signal name='NewStatus'><arg name='status' type='s'/></signal>"
        "</interface></node>";

    // Numbers the items of this process, so that each asks for a name of its own: in process 4321
    // the first name ends in "-4321-1". Atomic because items can be started on different threads.
    std::atomic<int> itemCount { 0 };
}

struct KVStatusNotifierItem::Impl
{
    // The icon is turned into bytes here, on the creating thread, so the loop's thread never
    // touches the juce::Image.
    Impl (const juce::String& t, const juce::Image& icon, Handlers h, const juce::String& name, const juce::String& themePath)
        : title (t.toStdString()), handlers (std::move (h)), pixmap (pixmapOf (icon)),
          iconWidth (icon.getWidth()), iconHeight (icon.getHeight()),
          iconName (name.toStdString()), iconThemePath (themePath.toStdString())
    {
    }

    // Everything below runs on the loop's thread, except where it says otherwise.

    void start()
    {
        const char* address = std::getenv ("DBUS_SESSION_BUS_ADDRESS");
        if (address != nullptr && *address != 0)
            connect (address);

        // Reached without a bus as well, so that the changed handler is called in that case too.
        settle();
    }

    void connect (const char* address)
    {
        // A connection of the item's own: closing it takes the name and the object off the bus
        // at once, and the watcher drops the item.
        connection = g_dbus_connection_new_for_address_sync (address,
            (GDBusConnectionFlags) (G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, nullptr);
        // connection stays null, and stop then has nothing to undo.
        if (connection == nullptr)
            return;

        // The desktop's calls come from another process; a broken peer must not end this one.
        g_dbus_connection_set_exit_on_close (connection, FALSE);

        // The object is exported before the name is requested and before the watcher hears of the
        // item, so that it can answer as soon as someone asks. The registration keeps its own
        // reference to the interface description, which is why the node can be released right
        // after.
        if (auto* node = g_dbus_node_info_new_for_xml (introspection, nullptr))
        {
            // There is no setter because every property is read-only.
            static const GDBusInterfaceVTable vtable { &Impl::handleCall, &Impl::handleGet, nullptr, {} };
            registration = g_dbus_connection_register_object (connection, itemPath, node->interfaces[0], &vtable,
                                                              this, nullptr, nullptr);
            g_dbus_node_info_unref (node);
        }

        const auto name = "org.kde.StatusNotifierItem-" + std::to_string (::getpid()) + "-" + std::to_string (++itemCount);
        if (auto* reply = g_dbus_connection_call_sync (connection, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                       "org.freedesktop.DBus", "RequestName",
                                                       g_variant_new ("(su)", name.c_str(), 4u /* do not queue */),
                                                       G_VARIANT_TYPE ("(u)"), G_DBUS_CALL_FLAGS_NONE, callTimeoutMs, nullptr, nullptr))
        {
            guint32 result = 0;
            g_variant_get (reply, "(u)", &result);
            g_variant_unref (reply);
            // 1 means that this connection now owns the name. Any other result, an error or a
            // timeout leaves busName empty.
            if (result == 1)
                busName = name;
        }

        // The unique name, of the form ":1.42", is given to each connection by the bus itself, so
        // the item can register even without the name it asked for.
        if (busName.empty())
            busName = g_dbus_connection_get_unique_name (connection);

        // Subscribed before the watch starts, so that a host that comes or goes during
        // registration is not missed.
        for (const char* signal : { "StatusNotifierHostRegistered", "StatusNotifierHostUnregistered" })
            hostSignals.push_back (g_dbus_connection_signal_subscribe (connection, watcherName, watcherName, signal, watcherPath,
                                                                        nullptr, G_DBUS_SIGNAL_FLAGS_NONE, &Impl::hostChanged, this, nullptr));

        // Calls back at once with the present owner (or none), then at each change of owner.
        watch = g_bus_watch_name_on_connection (connection, watcherName, G_BUS_NAME_WATCHER_FLAGS_NONE,
                                                &Impl::watcherAppeared, &Impl::watcherVanished, this, nullptr);
    }

    // Must run on the loop's thread. The callbacks hold a plain pointer to this object, so they
    // are taken off before the connection is closed and the object goes. Resetting connection
    // makes a second call do nothing.
    void stop()
    {
        if (connection == nullptr)
            return;

        if (watch != 0)
            g_bus_unwatch_name (watch);
        for (const auto id : hostSignals)
            g_dbus_connection_signal_unsubscribe (connection, id);
        if (registration != 0)
            g_dbus_connection_unregister_object (connection, registration);
        g_dbus_connection_close_sync (connection, nullptr, nullptr);
        g_object_unref (connection);
        connection = nullptr;
    }

    /** Registers with the running watcher and asks whether a host shows its items. */
    void registerWithWatcher()
    {
        // Runs anew for each owner of the watcher name, so a desktop shell that restarts gets the
        // item again. Only the arrival of a reply counts; an error or a timeout leaves the item
        // unregistered.
        bool accepted = false;
        if (auto* reply = g_dbus_connection_call_sync (connection, watcherName, watcherPath, watcherName,
                                                       "RegisterStatusNotifierItem", g_variant_new ("(s)", busName.c_str()),
                                                       nullptr, G_DBUS_CALL_FLAGS_NONE, callTimeoutMs, nullptr, nullptr))
        {
            accepted = true;
            g_variant_unref (reply);
        }

        registered = accepted;
        askForHost();
    }

    void askForHost()
    {
        // Stays false when the call fails, times out or returns something other than a boolean.
        bool host = false;
        if (registered)
        {
            if (auto* reply = g_dbus_connection_call_sync (connection, watcherName, watcherPath, "org.freedesktop.DBus.Properties",
                                                           "Get", g_variant_new ("(ss)", watcherName, "IsStatusNotifierHostRegistered"),
                                                           G_VARIANT_TYPE ("(v)"), G_DBUS_CALL_FLAGS_NONE, callTimeoutMs, nullptr, nullptr))
            {
                GVariant* value = nullptr;
                // The property comes wrapped in a variant. Unpacking it yields a reference of our
                // own, so value and reply are released separately.
                g_variant_get (reply, "(v)", &value);
                if (value != nullptr && g_variant_is_of_type (value, G_VARIANT_TYPE_BOOLEAN))
                    host = g_variant_get_boolean (value) != FALSE;
                if (value != nullptr)
                    g_variant_unref (value);
                g_variant_unref (reply);
            }
        }

        // A watcher without a host accepts items but displays none, so both are needed.
        setShown (registered && host);
    }

    void setShown (bool nowShown)
    {
        // exchange sets the new value and returns the old one in a single step. An unchanged
        // result posts nothing once settled is set.
        const bool before = shown.exchange (nowShown);
        if (before != nowShown || ! settled.load())
            settle();
    }

    void settle()
    {
        settled = true;
        // changed carries no value; the new state is in shown, which is stored before this is
        // posted. The handler may be empty, hence the test.
        post ([] (Impl& self) { if (self.handlers.changed) self.handlers.changed(); });
    }

    /** Runs the function on the message thread while the item exists. */
    void post (std::function<void (Impl&)> function)
    {
        // Only a weak pointer travels with the message: if the item is gone by the time it is
        // handled, the function is dropped. While the function runs, the locked pointer keeps the
        // object alive.
        juce::MessageManager::callAsync ([weak = self, function = std::move (function)]
        {
            if (auto alive = weak.lock())
                function (*alive);
        });
    }

    static void watcherAppeared (GDBusConnection*, const gchar*, const gchar*, gpointer data)
    {
        static_cast<Impl*> (data)->registerWithWatcher();
    }

    static void watcherVanished (GDBusConnection*, const gchar*, gpointer data)
    {
        auto& self = *static_cast<Impl*> (data);
        // Cleared first, so that a later host signal makes askForHost skip its call to a watcher
        // that is no longer there.
        self.registered = false;
        self.setShown (false);
    }

    static void hostChanged (GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant*, gpointer data)
    {
        // The signal itself is not trusted to give the state: after one host leaves another may
        // remain, so the property is read again.
        static_cast<Impl*> (data)->askForHost();
    }

    static void handleCall (GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                            GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data)
    {
        auto& self = *static_cast<Impl*> (data);
        const std::string name (method);

        if (name == "Activate" || name == "ContextMenu")
        {
            // The unpacking relies on the signature check against the introspection data, which
            // lets only two integers through.
            gint32 x = 0, y = 0;
            g_variant_get (parameters, "(ii)", &x, &y);
            // The time is taken here, on the loop's thread, so the handler can tell how long the
            // click waited for the message thread. The reply below does not wait for the handler,
            // so a slow one does not hold up the desktop.
            self.post ([point = juce::Point<int> (x, y), arrived = juce::Time::getMillisecondCounter()] (Impl& item)
            {
                if (item.handlers.activated)
                    item.handlers.activated (point, arrived);
            });
        }

        // SecondaryActivate and Scroll have nothing to do here.
        g_dbus_method_invocation_return_value (invocation, nullptr);
    }

    static GVariant* iconList (const Impl& self)
    {
        GVariantBuilder icons;
        g_variant_builder_init (&icons, G_VARIANT_TYPE ("a(iiay)"));
        // Without pixels the list stays empty, rather than holding an entry with no data.
        if (self.pixmap.getSize() > 0)
        {
            // The bytes are copied into the variant. "@ay" puts that finished array into the tuple
            // as it is, and the builder takes over its floating reference.
            auto* bytes = g_variant_new_fixed_array (G_VARIANT_TYPE_BYTE, self.pixmap.getData(), self.pixmap.getSize(), 1);
            g_variant_builder_add (&icons, "(ii@ay)", self.iconWidth, self.iconHeight, bytes);
        }
        return g_variant_builder_end (&icons);
    }

    static GVariant* noIcons()
    {
        // The element type is named because an empty array has no element to derive it from.
        return g_variant_new_array (G_VARIANT_TYPE ("(iiay)"), nullptr, 0);
    }

    static GVariant* handleGet (GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* property,
                                GError** error, gpointer data)
    {
        // Only members that are const after construction are read here, so no lock is needed. The
        // new variants are returned with a floating reference, which GDBus takes over.
        const auto& self = *static_cast<const Impl*> (data);
        const std::string name (property);

        if (name == "Category")    return g_variant_new_string ("ApplicationStatus");
        if (name == "Id")          return g_variant_new_string ("korvanthell-zor");
        if (name == "Title")       return g_variant_new_string (self.title.c_str());
        if (name == "Status")      return g_variant_new_string ("Active");
        if (name == "WindowId")    return g_variant_new_int32 (0);
        if (name == "ItemIsMenu")  return g_variant_new_boolean (FALSE);
        if (name == "IconPixmap")  return iconList (self);
        if (name == "OverlayIconPixmap" || name == "AttentionIconPixmap")
            return noIcons();
        if (name == "IconName")       return g_variant_new_string (self.iconName.c_str());
        if (name == "IconThemePath")  return g_variant_new_string (self.iconThemePath.c_str());
        if (name == "OverlayIconName" || name == "AttentionIconName" || name == "AttentionMovieName")
            return g_variant_new_string ("");
        if (name == "ToolTip")
            return g_variant_new ("(s@a(iiay)ss)", "", noIcons(), self.title.c_str(), "");

        // GDBus expects the error to be set whenever null is returned, and passes it on to the
        // caller.
        g_set_error (error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "No property %s", property);
        return nullptr;
    }

    const std::string title;
    const Handlers handlers;
    const juce::MemoryBlock pixmap;
    const int iconWidth, iconHeight;
    const std::string iconName, iconThemePath;

    // Weak, because a shared pointer to itself would keep the object alive for good.
    std::weak_ptr<Impl> self;
    // Written on the loop's thread and read from other threads by isShown and isSettled.
    std::atomic<bool> shown { false }, settled { false };
    std::string busName;   // written before the first call can arrive, then only read
    // Plain, since only callbacks on the loop's thread use it.
    bool registered = false;

    GDBusConnection* connection = nullptr;
    guint registration = 0, watch = 0;
    std::vector<guint> hostSignals;

    // Last, so that it stops (and joins its thread) before the members above go.
    KVGLibLoop loop;
};

KVStatusNotifierItem::KVStatusNotifierItem (const juce::String& title, const juce::Image& icon, Handlers handlers,
                                            const juce::String& iconName, const juce::String& iconThemePath)
    : impl (std::make_shared<Impl> (title, icon, std::move (handlers), iconName, iconThemePath))
{
    // Can be set only once make_shared has returned, and must be set before start is posted: post
    // copies it, and from an empty pointer every handler call would be dropped.
    impl->self = impl;
    impl->loop.post ([item = impl.get()] { item->start(); });
}

KVStatusNotifierItem::~KVStatusNotifierItem()
{
    // stop goes through the loop because the watch and the subscriptions were made on its thread
    // and call back there.
    impl->loop.call ([item = impl.get()] { item->stop(); });
}

bool KVStatusNotifierItem::isShown() const    { return impl->shown.load(); }
bool KVStatusNotifierItem::isSettled() const  { return impl->settled.load(); }

juce::String KVStatusNotifierItem::getBusName() const
{
    juce::String name;
    // busName is a plain string filled in by the loop's thread, so it is read there too. The
    // function writes to a local by reference, so it must have finished before name is returned.
    impl->loop.call ([&] { name = impl->busName; });
    return name;
}

// Gives four bytes per pixel in the order alpha, red, green, blue, row by row from the top without
// padding: a 16 x 16 icon takes 1024 bytes. An invalid image gives an empty block, which iconList
// turns into an empty list.
juce::MemoryBlock KVStatusNotifierItem::pixmapOf (const juce::Image& icon)
{
    juce::MemoryBlock data;
    if (! icon.isValid())
        return data;

    const juce::Image::BitmapData pixels (icon, juce::Image::BitmapData::readOnly);
    data.setSize ((size_t) (icon.getWidth() * icon.getHeight() * 4));
    auto* out = static_cast<juce::uint8*> (data.getData());

    for (int y = 0; y < icon.getHeight(); ++y)
    {
        // getPixelColour undoes the premultiplication and hides the image's own pixel format, so
        // the loop suits any kind of image. An opaque red pixel becomes 255, 255, 0, 0.
        for (int x = 0; x < icon.getWidth(); ++x)
        {
            // The framework keeps colours premultiplied; the protocol wants them straight.
            const auto colour = pixels.getPixelColour (x, y);
            *out++ = colour.getAlpha();
            *out++ = colour.getRed();
            *out++ = colour.getGreen();
            *out++ = colour.getBlue();
        }
    }
    return data;
}
