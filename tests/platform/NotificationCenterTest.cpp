// The notification centre against a notification service of the test's own, on a private
// session bus that the test program starts once (dbus-daemon with a minimal configuration).

#include "platform/KVNotificationCenter.h"

#include "support/KVTestUtils.h"
#include "support/PrivateSessionBus.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace NotificationCenterTestFile
{

namespace
{
    /** The test program's private bus, started on first use and named the session bus of
        the whole program. */
    struct PrivateBus : public kvtest::PrivateSessionBus
    {
        // The variable is set only when the bus came up. If it did not, the program's environment
        // stays as it was and the check in SetUp stops the test. GLib reads this variable when it
        // first opens the session bus, so this has to run before the notification centre makes its
        // connection. The last argument, 1, replaces an address that is already set.
        PrivateBus()
        {
            if (started)
                setenv ("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
        }
    };

    PrivateBus& bus()
    {
        // Built by the first call and kept until the program ends, so the tests share one bus and
        // the address in the environment stays valid between them.
        static PrivateBus instance;
        return instance;
    }

    // GDBus checks incoming calls against this description before handle sees them. The argument
    // types of Notify here therefore have to agree with the format string that handle unpacks, and
    // the out types with the replies it builds.
    const char* introspection =
        "<node><interface name='org.freedesktop.Notifications'>"
        "<method name='GetCapabilities'><arg type='as' direction='out'/></method>"
        "<method name='Notify'><arg type='s' direction='in'/><arg type='u' direction='in'/><arg type='s' direction='in'/>"
        "<arg type='s' direction='in'/><arg type='s' direction='in'/><arg type='as' direction='in'/>"
        "<arg type='a{sv}' direction='in'/><arg type='i' direction='in'/><arg type='u' direction='out'/></method>"
        "<method name='CloseNotification'><arg type='u' direction='in'/></method>"
        "<method name='GetServerInformation'><arg type='s' direction='out'/><arg type='s' direction='out'/>"
        "<arg type='s' direction='out'/><arg type='s' direction='out'/></method>"
        "<signal name='NotificationClosed'><arg type='u'/><arg type='u'/></signal>"
        "<signal name='ActionInvoked'><arg type='u'/><arg type='s'/></signal>"
        "</interface></node>";

    /** The desktop's notification service as far as the client uses it; records every notice. */
    class FakeNotificationDaemon
    {
    public:
        // One call of Notify as it arrived. The actions are the flat list of the protocol, key and
        // label in turn, so a single button gives two entries such as "backup" and "Backup".
        struct Notice
        {
            std::string summary, body;
            std::vector<std::string> actions;
            bool image = false;
            guint32 id = 0;
        };

        // Starts the service on a thread of its own and returns only once the request for the bus
        // name is settled, so isOwner can be asked straight away. The start lock, signal and flag
        // are locals that the thread uses by reference, which is why the constructor has to wait
        // for it.
        FakeNotificationDaemon (const std::string& address, bool offersActions) : actions (offersActions)
        {
            std::mutex startLock;
            std::condition_variable startSignal;
            bool ready = false;

            thread = std::thread ([&, address]
            {
                // GDBus delivers the calls for an object to the context that was the thread's
                // default when the object was registered. Without this line they would go to the
                // global context, which this thread does not run, and nobody would answer.
                g_main_context_push_thread_default (context);
                // A connection of the service's own, not the program's shared one, so that client
                // and service are two separate peers on the bus. If it fails the pointer stays
                // null, the name is never asked for and isOwner tells false.
                connection = g_dbus_connection_new_for_address_sync (address.c_str(),
                    (GDBusConnectionFlags) (G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                    nullptr, nullptr, nullptr);

                if (connection != nullptr)
                {
                    auto* node = g_dbus_node_info_new_for_xml (introspection, nullptr);
                    static const GDBusInterfaceVTable vtable { &FakeNotificationDaemon::handle, nullptr, nullptr, {} };
                    // The object is registered before the name is asked for: as soon as the name
                    // is owned a client may call, and the object must be there to answer.
                    registration = g_dbus_connection_register_object (connection, "/org/freedesktop/Notifications",
                                                                      node->interfaces[0], &vtable, this, nullptr, nullptr);
                    // The registration holds its own reference to the interface description, so
                    // the parsed node can be let go here.
                    g_dbus_node_info_unref (node);

                    if (auto* reply = g_dbus_connection_call_sync (connection, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                                   "org.freedesktop.DBus", "RequestName",
                                                                   g_variant_new ("(su)", "org.freedesktop.Notifications", 4u),
                                                                   nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr))
                    {
                        guint32 result = 0;
                        g_variant_get (reply, "(u)", &result);
                        // By the D-Bus protocol, a reply of 1 means that this connection is now
                        // the primary owner. Another reply, or none, leaves the flag false.
                        owned = result == 1;
                        g_variant_unref (reply);
                    }
                }

                {
                    // Reached after a failed connection too, so the constructor does not hang on
                    // one. Notifying under the lock keeps the constructor from returning, and so
                    // from destroying the signal, while the notify call is still running.
                    std::lock_guard<std::mutex> guard (startLock);
                    ready = true;
                    startSignal.notify_all();
                }

                g_main_loop_run (loop);

                // Taken down on the thread that set it up, after the loop has ended. Closing the
                // connection gives up the bus name, which the next service needs before it can
                // become owner.
                if (connection != nullptr)
                {
                    g_dbus_connection_unregister_object (connection, registration);
                    g_dbus_connection_close_sync (connection, nullptr, nullptr);
                    g_object_unref (connection);
                }
                g_main_context_pop_thread_default (context);
            });

            std::unique_lock<std::mutex> guard (startLock);
            // The condition is checked before the first wait, so a thread that was ready earlier
            // is not missed.
            startSignal.wait (guard, [&] { return ready; });
        }

        ~FakeNotificationDaemon()
        {
            // The quit is queued on the service's context, not called directly: a direct quit that
            // came before g_main_loop_run had begun would be lost, while a queued one waits for
            // the loop. The join comes before the two unrefs because the thread uses loop and
            // context to its end.
            g_main_context_invoke (context, [] (gpointer l) { g_main_loop_quit (static_cast<GMainLoop*> (l)); return G_SOURCE_REMOVE; }, loop);
            thread.join();
            g_main_loop_unref (loop);
            g_main_context_unref (context);
        }

        // Needs no lock: the flag is written before the constructor returns and not changed
        // afterwards.
        bool isOwner() const  { return owned; }

        // Gives a copy made under the lock, because the service thread may be adding a notice at
        // the same moment.
        std::vector<Notice> notices()
        {
            std::lock_guard<std::mutex> guard (lock);
            return received;
        }

        // Returns false when ten seconds pass first. More than n notices satisfy it too, so a test
        // that wants an exact number has to check the size itself.
        bool waitForNotices (size_t n)
        {
            std::unique_lock<std::mutex> guard (lock);
            return arrived.wait_for (guard, std::chrono::seconds (10), [&] { return received.size() >= n; });
        }

        /** The user clicks the action with this key on the notice. */
        void invoke (guint32 id, const char* key)
        {
            // Holds the key as a string of its own, since the signal is sent later, on the service
            // thread, when the caller's pointer may no longer be good.
            struct Click { FakeNotificationDaemon* daemon; guint32 id; std::string key; };

            // Made and read under one lock of the clicks': the hand-over through GLib is one
            // the thread checker cannot see.
            static std::mutex clickLock;
            Click* click = nullptr;
            {
                std::lock_guard<std::mutex> guard (clickLock);
                click = new Click { this, id, key };
            }

            // Clicks are queued at one priority on one context, so they go out in the order of the
            // calls. The last argument frees the click once its callback is done with.
            g_main_context_invoke_full (context, G_PRIORITY_DEFAULT, [] (gpointer data)
            {
                auto* c = static_cast<Click*> (data);
                GDBusConnection* connection = nullptr;
                guint32 clickedId = 0;
                std::string clickedKey;
                {
                    std::lock_guard<std::mutex> guard (clickLock);
                    connection = c->daemon->connection;
                    clickedId = c->id;
                    clickedKey = c->key;
                }

                // Without a destination the signal is broadcast to the connections that subscribed
                // to it, as a desktop's service would do it.
                g_dbus_connection_emit_signal (connection, nullptr, "/org/freedesktop/Notifications",
                                               "org.freedesktop.Notifications", "ActionInvoked",
                                               g_variant_new ("(us)", clickedId, clickedKey.c_str()), nullptr);
                g_dbus_connection_flush_sync (connection, nullptr, nullptr);
                return G_SOURCE_REMOVE;
            }, click, [] (gpointer data) { delete static_cast<Click*> (data); });
        }

    private:
        // Runs on the service thread. Each branch answers the invocation, because a caller left
        // without a reply would wait until its timeout.
        static void handle (GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                            GVariant* parameters, GDBusMethodInvocation* invocation, gpointer self)
        {
            auto& daemon = *static_cast<FakeNotificationDaemon*> (self);
            const std::string name (method);

            if (name == "GetCapabilities")
            {
                // The arrays end in a null pointer because the ^as format finds their length by
                // it.
                const gchar* withActions[] = { "body", "actions", nullptr };
                const gchar* without[] = { "body", nullptr };
                g_dbus_method_invocation_return_value (invocation, g_variant_new ("(^as)", daemon.actions ? withActions : without));
            }
            else if (name == "Notify")
            {
                const gchar *app = nullptr, *icon = nullptr, *summary = nullptr, *body = nullptr;
                guint32 replaces = 0;
                gint32 timeout = 0;
                GVariantIter* actionList = nullptr;
                GVariant* hints = nullptr;
                // The strings are borrowed from the parameters and must not be freed, so the
                // notice copies them. The action iterator and the hints are handed over and are
                // released below.
                g_variant_get (parameters, "(&su&s&s&sas@a{sv}i)", &app, &replaces, &icon, &summary, &body, &actionList, &hints, &timeout);

                Notice notice;
                notice.summary = summary;
                notice.body = body;
                const gchar* entry = nullptr;
                while (g_variant_iter_next (actionList, "&s", &entry))
                    notice.actions.emplace_back (entry);
                g_variant_iter_free (actionList);
                GVariantDict dict;
                g_variant_dict_init (&dict, hints);
                // Only the presence of a picture is kept, not its contents.
                notice.image = g_variant_dict_contains (&dict, "image-data");
                g_variant_dict_clear (&dict);
                g_variant_unref (hints);

                {
                    // Ids start at 1. The notice is listed before the reply is sent, so a waiting
                    // test may wake first; a click it then queues still runs on this thread after
                    // the reply, and the client gets the id before the signal.
                    std::lock_guard<std::mutex> guard (daemon.lock);
                    notice.id = ++daemon.lastId;
                    daemon.received.push_back (notice);
                    daemon.arrived.notify_all();
                }
                g_dbus_method_invocation_return_value (invocation, g_variant_new ("(u)", notice.id));
            }
            else if (name == "GetServerInformation")
            {
                g_dbus_method_invocation_return_value (invocation, g_variant_new ("(ssss)", "fake", "tests", "1", "1.2"));
            }
            else
            {
                // Covers CloseNotification, which returns no values; the notice stays in the list
                // and no closing signal is sent.
                g_dbus_method_invocation_return_value (invocation, nullptr);
            }
        }

        const bool actions;
        // Declared before the loop, which is made from it: members are initialised in the order of
        // their declaration.
        GMainContext* context = g_main_context_new();
        GMainLoop* loop = g_main_loop_new (context, FALSE);
        GDBusConnection* connection = nullptr;
        guint registration = 0;
        bool owned = false;
        // Started in the constructor's body, when the lock, signal and list declared below it
        // already exist.
        std::thread thread;

        // Guards the list and the last id, which the service thread changes while the tests read.
        std::mutex lock;
        std::condition_variable arrived;
        std::vector<Notice> received;
        guint32 lastId = 0;
    };

    struct NotificationCenter : public ::testing::Test
    {
        void SetUp() override
        {
            // The first use of the bus also sets its address in the environment, so this line
            // stays ahead of the calls to the notification centre. A failed assertion here skips
            // the test's body.
            ASSERT_TRUE (bus().started);
            KVNotificationCenter::install (nullptr);
            KVNotificationCenter::setBackupHandler ([this] (juce::int64 id) { backedUp.add (id); });
        }

        void TearDown() override
        {
            KVNotificationCenter::flush();
            // The handler points into this fixture, so it is taken out before the fixture goes,
            // and only after the flush.
            KVNotificationCenter::setBackupHandler ({});
        }

        juce::Array<juce::int64> backedUp;
    };
}

TEST (NotificationBackupRule, OnlyAScanWithFindingsAndAnId)
{
    struct Case { const char* title; const char* text; juce::int64 id; bool backup; };
    // The action needs the exact title, a count above zero at the start of the text and an id that
    // is not negative. Id 0 is a real id, -1 stands for none, and a text without a number counts
    // as no finding.
    const Case cases[] = {
        { "Project scan finished", "3 new projects found", 0, true },
        { "Project scan finished", "12 new projects found", 4, true },
        { "Project scan finished", "3 new projects found", -1, false },
        { "Project scan finished", "0 new projects found", 0, false },
        { "Project scan finished", "new projects found", 0, false },
        { "Project scan finished", "", 0, false },
        { "Project scan finished!", "3 new projects found", 0, false },
        { "Success!", "3 new projects found", 0, false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (KVNotificationCenter::wantsBackupAction (c.title, c.text, c.id), c.backup) << c.title << " / " << c.text << " / " << c.id;
}

TEST_F (NotificationCenter, NoticesReachTheServiceWithBackupOnlyWhereOffered)
{
    for (const bool offersActions : { true, false })
    {
        SCOPED_TRACE (offersActions ? "service with actions" : "service without actions");
        // Made anew in each round and gone at its end, so the second round's service can take the
        // same name. It must own the name before the first message is sent.
        FakeNotificationDaemon daemon (bus().address, offersActions);
        ASSERT_TRUE (daemon.isOwner());

        KVNotificationCenter::displayMessage ("Success!", "Revision pulled", {}, 0);
        KVNotificationCenter::displayMessage ("Project scan finished", "3 new projects found", {}, 2);
        KVNotificationCenter::displayMessage ("Project scan finished", "3 new projects found", {}, -1);
        // The entries are read by index below, which needs all three to have arrived.
        ASSERT_TRUE (daemon.waitForNotices (3));

        const auto notices = daemon.notices();
        EXPECT_EQ (notices[0].summary, "Success!");
        EXPECT_EQ (notices[0].body, "Revision pulled");
        EXPECT_TRUE (notices[0].actions.empty());
        // Only the second notice has both the right title and an id of 0 or more, and even that
        // one carries no button when the service does not offer actions.
        const std::vector<std::string> expected = offersActions ? std::vector<std::string> { "backup", "Backup" } : std::vector<std::string>();
        EXPECT_EQ (notices[1].actions, expected);
        EXPECT_TRUE (notices[2].actions.empty());

        if (offersActions)
        {
            // A click on the body is no click on the button.
            daemon.invoke (notices[1].id, "default");
            daemon.invoke (notices[1].id, "backup");
            // The body's click was sent first, so it has had its chance by the time the button's
            // is seen. The short pump after it leaves room for a surplus call, which the
            // comparison with the single id 2 would show.
            ASSERT_TRUE (kvtest::pumpUntil ([&] { return backedUp.size() == 1; }));
            kvtest::pumpFor (50);
            EXPECT_EQ (backedUp, juce::Array<juce::int64> { 2 });
        }
    }
}

TEST_F (NotificationCenter, NoServiceMeansNothingShownAndNoError)
{
    // What the desktop did not show is handed to the program, to keep in its own windows.
    std::mutex lock;
    // Written by the handler and read by the test, both under the lock, so the handler may be
    // called on another thread.
    juce::StringArray unshown;
    KVNotificationCenter::setUnshownHandler ([&] (const juce::String& title, const juce::String& text)
    {
        std::lock_guard<std::mutex> guard (lock);
        unshown.add (title + "|" + text);
    });
    const auto reported = [&] { std::lock_guard<std::mutex> guard (lock); return unshown; };

    KVNotificationCenter::displayMessage ("Success!", "nobody listens", {}, 0);
    // No service owns the name yet. The flush comes before the check because the report need not
    // be there when displayMessage returns.
    KVNotificationCenter::flush();
    EXPECT_EQ (reported(), juce::StringArray ("Success!|nobody listens"));

    // A service that starts later gets the later notices, and they are not reported.
    FakeNotificationDaemon daemon (bus().address, true);
    KVNotificationCenter::displayMessage ("Info!", "now someone does", {}, 0);
    ASSERT_TRUE (daemon.waitForNotices (1));
    EXPECT_EQ (daemon.notices().size(), 1u);
    EXPECT_EQ (daemon.notices()[0].body, "now someone does");
    KVNotificationCenter::flush();
    // Still the one entry from before the service started: the second notice was shown, so it adds
    // nothing.
    EXPECT_EQ (reported(), juce::StringArray ("Success!|nobody listens"));

    // The handler refers to this test's local list and lock, so it has to be taken out before they
    // go.
    KVNotificationCenter::setUnshownHandler ({});
}

TEST (NotificationBookmarks, ProductFolderIsAddedOnce)
{
    const kvtest::TempFolder home;
    // Points the configuration folder into the temporary one, so the bookmarks of the user who
    // runs the tests are not touched.
    const kvtest::ScopedEnv config ("XDG_CONFIG_HOME", home.get().getChildFile ("config").getFullPathName().toRawUTF8());
    const auto bookmarks = home.get().getChildFile ("config/gtk-3.0/bookmarks");
    ASSERT_TRUE (bookmarks.create());
    // A bookmark that was there before; it must survive unchanged and stay first.
    ASSERT_TRUE (bookmarks.replaceWithText ("file:///home/someone/Music Music\n"));

    const auto product = home.get().getChildFile ("Korvanthell Folder");
    EXPECT_TRUE (KVNotificationCenter::addFolderToFavs (product.getFullPathName()));
    // The same folder with a slash at its end. It counts as success again but must be recognised
    // as the entry already there, so the file ends with two lines, not three.
    EXPECT_TRUE (KVNotificationCenter::addFolderToFavs (product.getFullPathName() + "/", nullptr, 0));

    juce::StringArray lines;
    lines.addLines (bookmarks.loadFileAsString());
    lines.removeEmptyStrings();
    ASSERT_EQ (lines.size(), 2);
    EXPECT_EQ (lines[0], "file:///home/someone/Music Music");
    // The space in the folder's name is written as %20, because in this file a plain space
    // separates the address from the label.
    EXPECT_EQ (lines[1], "file://" + product.getParentDirectory().getFullPathName() + "/Korvanthell%20Folder Korvanthell");
    EXPECT_FALSE (KVNotificationCenter::addFolderToFavs ("relative/path"));
}

} // namespace NotificationCenterTestFile
