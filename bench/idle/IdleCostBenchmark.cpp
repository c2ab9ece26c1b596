// bench_idle_cost [seconds [tray...]]: what the desktop client costs while nobody touches it, as the share
// of one core its process used (user + system time from /proc) over the seconds (20 unless
// given) in each state: the launch window shown or hidden, the status popup open or closed;
// then, the window closed to its icon each time, after the work a person does every day:
// projects tracking turned on from the menu (which scans for projects), a revision pulled, the
// library synchronised, a notification received and a preview whose box (no audio output here)
// is answered with the window closed. Each of these is counted with what the
// ones before it left. The client is the application object the program Korvanthell ZOR runs,
// in this process and with its own intervals, logged in through its login window with the demo
// account of the local service program (tools/kv-local-service, started as ./run.sh starts it,
// in a process of its own so that its time is not counted, on a store in a temporary folder
// into which the notification is written). A tray holds the status icon, so that closing the
// window hides it and the icon opens the popup: trayer, which embeds the icon's window, unless
// another tray program is named after the seconds (xfce4-panel, whose tray hosts the icon as a
// status notifier item, with no window of the client's). The busiest threads of each state and
// the client's windows on the desktop follow its figure. Run under a display and a keyring, for
// example:
//   dbus-run-session -- sh -c 'printf x | gnome-keyring-daemon --foreground --unlock --components=secrets & sleep 1;
//                              xvfb-run -a build/bench/idle/bench_idle_cost'

#include "client/app/ApplicationCommandDispatcher.h"
#include "client/app/KVLaunchWindow.h"
#include "client/app/KVLaunchWindowInterface.h"
#include "client/app/header/KVLaunchWindowHeaderBar.h"
#include "client/app/KVLoginWindow.h"
#include "client/app/KVLoginWindowContentComponent.h"
#include "client/app/KorvanthellClientApplication.h"
#include "client/app/StatusItem.h"
#include "client/comm/KVBarsNotificationComponent.h"
#include "client/comm/KVIpcServer.h"
#include "client/library/AudioPlayManager.h"
#include "client/library/KVMediaLibFile.h"
#include "client/library/MediaLibManager.h"
#include "client/model/records/GenericProject.h"
#include "client/model/UtilsManager.h"
#include "client/net/KVAlertPresenter.h"
#include "client/net/PasswordManager.h"
#include "client/net/ProjectPushPullTask.h"
#include "client/net/Web.h"
#include "client/projects/FileSystemWatcher.h"
#include "client/projects/ProjectManager.h"
#include "client/projects/ProjectScanner.h"
#include "client/ui/projects/PullDialog.h"
#include "LocalStore.h"
#include "support/KVTestUtils.h"
#include "support/OtherX11Clients.h"
#include "support/PeerPointer.h"
#include "support/ProgramOfTheTest.h"
#include "support/XvfbAtoms.h"
#include "support/client/ClientSession.h"
#include "support/client/LocalServiceProgram.h"

#include <algorithm>
#include <csignal>
#include <functional>
#include <cstdio>
#include <map>
#include <string>
#include <typeinfo>
#include <unistd.h>
#include <vector>

namespace juce
{
    // The step of the framework's own application loop (runDispatchLoop): it waits for the next
    // event without a timeout of its own. runDispatchLoopUntil would look every millisecond
    // and cost more than the client does.
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{
    struct App : public KorvanthellClientApplication
    {
        void systemRequestedQuit() override {}
    };

    /** Questions get their default answer and boxes are printed: nobody is there to answer. */
    struct PrintedAlerts : public KVAlertPresenter
    {
        PrintedAlerts()  { install (this); }
        ~PrintedAlerts() override { install (nullptr); }

        void showMessage (juce::MessageBoxIconType, const juce::String& title, const juce::String& text) override
        {
            std::printf ("alert: %s: %s\n", title.toRawUTF8(), text.toRawUTF8());
        }

        int ask (juce::MessageBoxIconType, const juce::String& title, const juce::String&, const juce::StringArray&) override
        {
            std::printf ("question: %s\n", title.toRawUTF8());
            return 1;
        }
    };

    /** User and system time in clock ticks of a /proc stat file, and the name in it. */
    struct Ticks
    {
        long long ticks = -1;
        juce::String name;
    };

    Ticks readStat (const juce::File& stat)
    {
        const auto text = stat.loadFileAsString();
        // The name is in parentheses and may hold spaces; the fields after it are plain.
        const int open = text.indexOfChar ('('), close = text.lastIndexOfChar (')');
        if (open < 0 || close < open)
            return {};
        juce::StringArray fields;
        fields.addTokens (text.substring (close + 2), " ", {});
        // After the name: state is field 3 of the file, utime 14 and stime 15.
        if (fields.size() < 13)
            return {};
        return { fields[11].getLargeIntValue() + fields[12].getLargeIntValue(), text.substring (open + 1, close) };
    }

    std::map<juce::String, Ticks> readThreads()
    {
        std::map<juce::String, Ticks> threads;
        for (const auto& entry : juce::File ("/proc/self/task").findChildFiles (juce::File::findDirectories, false))
            threads[entry.getFileName()] = readStat (entry.getChildFile ("stat"));
        return threads;
    }

    /** The application's loop, as the program runs it, for the milliseconds. */
    void runApplicationLoop (int milliseconds)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
        // One message at the end wakes the loop where nothing else would.
        juce::Timer::callAfterDelay (milliseconds, [] {});
        while (juce::Time::getMillisecondCounter() < end)
            juce::dispatchNextMessageOnSystemQueue (false);
    }

    /** Runs the application's message loop for the seconds and prints the process's share of
        one core, then its three busiest threads. */
    double measure (const char* state, int seconds)
    {
        const double ticksPerSecond = (double) ::sysconf (_SC_CLK_TCK);
        const auto threadsBefore = readThreads();
        const auto before = readStat (juce::File ("/proc/self/stat"));
        const auto start = juce::Time::getMillisecondCounterHiRes();

        runApplicationLoop (seconds * 1000);

        const auto after = readStat (juce::File ("/proc/self/stat"));
        const double elapsed = (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0;
        const auto threadsAfter = readThreads();
        const double percent = 100.0 * (double) (after.ticks - before.ticks) / ticksPerSecond / elapsed;
        std::printf ("%-34s %6.2f %% of a core\n", state, percent);

        std::vector<std::pair<long long, juce::String>> busiest;
        for (const auto& [id, thread] : threadsAfter)
        {
            const auto was = threadsBefore.find (id);
            const long long used = thread.ticks - (was != threadsBefore.end() ? was->second.ticks : 0);
            if (used > 0)
                busiest.push_back ({ used, thread.name });
        }
        std::sort (busiest.begin(), busiest.end(), [] (const auto& a, const auto& b) { return a.first > b.first; });
        for (size_t i = 0; i < std::min<size_t> (3, busiest.size()); ++i)
            std::printf ("    %-30s %6.2f %%\n", busiest[i].second.toRawUTF8(),
                         100.0 * (double) busiest[i].first / ticksPerSecond / elapsed);

        // Each window on the desktop has a timer of the framework's at the display's rate.
        juce::StringArray windows;
        for (int i = 0; i < juce::ComponentPeer::getNumPeers(); ++i)
        {
            auto& c = juce::ComponentPeer::getPeer (i)->getComponent();
            windows.add (juce::String (typeid (c).name()) + (c.isVisible() ? "" : " (hidden)"));
        }
        std::printf ("    windows: %s\n", windows.joinIntoString (", ").toRawUTF8());
        std::fflush (stdout);
        return percent;
    }

    void settle()
    {
        // Fades, the first pictures and the first polls end before the count starts.
        kvtest::pumpFor (3000);
    }

    /** Turns projects tracking on as its menu item does (which starts a scan; with tracking on
        already, the scan command starts one) and waits for the scan's end, its ring gone from
        the header. */
    bool scanWithTrackingOn (App& app)
    {
        auto* scanner = ProjectScanner::getInstance();
        kvtest::pumpUntil ([scanner] { return ! scanner->isScanning(); }, 30000);
        const int before = scanner->getScanRequests();

        const bool trackingWasOn = FileSystemWatcher::getInstance()->isProjectsWatchingEnabled();
        app.getCommandManager()->invokeDirectly (trackingWasOn ? ApplicationCommandDispatcher::scanProjects
                                                               : ApplicationCommandDispatcher::projectsTracking, false);

        auto& header = *app.launchWindow->getInterface()->getHeaderBar();
        const bool ended = kvtest::pumpUntil ([&]
        {
            return scanner->getScanRequests() > before && ! scanner->isScanning() && header.getProjectScannerProgress() == nullptr;
        }, 60000);
        if (! ended)
            std::printf ("the scan did not end\n");
        return ended && FileSystemWatcher::getInstance()->isProjectsWatchingEnabled();
    }

    struct Heard : public juce::ActionListener
    {
        void actionListenerCallback (const juce::String& message) override { heard.add (message); }
        juce::StringArray heard;
    };

    /** Pulls the newest revision of the demo user's project "Harbour Lights" (project 4, its
        branch 8) into the folder the pull dialog proposes, as the dialog's Next does, and
        waits for its end. */
    bool pullARevision()
    {
        juce::var revisions;
        try
        {
            revisions = juce::JSON::parse (WEB::GET (URL_BASE() + "/projects/4/branches/8", Api::username(), Api::password(), 30));
        }
        catch (WEB::Exception&)
        {
        }
        auto* list = revisions.getArray();
        if (list == nullptr || list->isEmpty())
        {
            std::printf ("the service lists no revision to pull\n");
            return false;
        }

        GenericProject revision (list->getLast(), 4);
        PullDialog::Services services;
        const auto folder = PullDialog::proposedFolder (revision, services);

        Heard heard;
        auto* projects = ProjectManager::getInstance();
        projects->addActionListener (&heard);
        new ProjectPushPullTask (revision, folder.getFullPathName(), false, false, nullptr, -1);
        const bool pulled = kvtest::pumpUntil ([&] { return heard.heard.contains ("RevisionJustPulled"); }, 60000);
        projects->removeActionListener (&heard);
        if (! pulled)
            std::printf ("the pull into %s did not end: %s\n", folder.getFullPathName().toRawUTF8(),
                         heard.heard.joinIntoString (", ").toRawUTF8());
        return pulled;
    }

    /** Synchronises the sound library with the service, as its refresh does, and waits for
        the end. */
    bool syncTheLibrary()
    {
        auto* library = MediaLibManager::getInstance();
        kvtest::pumpUntil ([library] { return ! library->isUpdating() && ! library->isSyncScheduled(); }, 60000);
        library->updateMediaLibAsync();
        kvtest::pumpUntil ([library] { return library->isUpdating(); }, 5000);
        const bool synced = kvtest::pumpUntil ([library] { return ! library->isUpdating() && ! library->isSyncScheduled(); }, 120000);
        if (! synced)
            std::printf ("the library sync did not end\n");
        return synced;
    }

    /** A sound of the library's preview, with its stream asked of the service as a row's play
        button asks for it. */
    struct LibraryPreview : public KVPrelistenEntity
    {
        explicit LibraryPreview (KVMediaLibFile& sound)
        {
            prelistenName = sound.getName (false);
            prelistenUrl = "not_empty_string_for_media_lib" + juce::String (sound.getID());
            file = juce::File ("/nonexistent-preview");
            fileHash = sound.getHash();
            action.reset (new KVPrelistenEntityPredplayingAction { juce::String (URL_BASE()) + "/media/" + juce::String (sound.getID()),
                                                                   "name", "url" });
        }
    };

    KVMediaLibFile* firstSound (const juce::Array<KVMediaLibFile*>& nodes)
    {
        for (auto* node : nodes)
        {
            if (node == nullptr)
                continue;
            if (! node->isFolder() && node->getID() > 0)
                return node;
            if (auto* inside = firstSound (node->getContentCopy()))
                return inside;
        }
        return nullptr;
    }

    juce::AlertWindow* boxOnTheDesktop()
    {
        for (int i = 0; i < juce::ComponentPeer::getNumPeers(); ++i)
            if (auto* box = dynamic_cast<juce::AlertWindow*> (&juce::ComponentPeer::getPeer (i)->getComponent()))
                return box;
        return nullptr;
    }

    /** With the window closed to the icon, a sound of the library is previewed and played to
        its end, with the client's own boxes: where the machine has no audio output the box
        that says so comes up, and is answered with a click on its button. */
    bool previewWithItsBox (KVAlertPresenter& printed)
    {
        auto* sound = firstSound (IMediaLibManager::GetManager()->getMediaLib (true, false));
        if (sound == nullptr)
        {
            std::printf ("the library holds no sound to preview\n");
            return false;
        }

        KVAlertPresenter::install (nullptr);
        LibraryPreview preview (*sound);
        AudioPlayManager::getInstance()->play (preview);

        if (kvtest::pumpUntil ([] { return boxOnTheDesktop() != nullptr && boxOnTheDesktop()->isShowing(); }, 5000))
        {
            auto& box = *boxOnTheDesktop();
            std::printf ("    (answered the box \"%s\")\n", box.getName().toRawUTF8());
            for (auto* child : box.getChildren())
                if (auto* button = dynamic_cast<juce::Button*> (child))
                {
                    kvtest::PeerPointer pointer (box);
                    pointer.click (pointer.at (*button, button->getLocalBounds().getCentre()));
                    break;
                }
            kvtest::pumpUntil ([] { return boxOnTheDesktop() == nullptr; }, 5000);
        }
        // Played to its end where there is an output.
        kvtest::pumpFor (3000);
        KVAlertPresenter::install (&printed);
        return boxOnTheDesktop() == nullptr;
    }

    /** Writes a new notification into the service's store (a copy of a demo one, sent now)
        and waits until the client's poll has brought it. */
    bool receiveANotification (const juce::File& serviceStore)
    {
        constexpr int id = 9001;
        try
        {
            LocalStore store (serviceStore);
            store.run ("INSERT INTO notifications (id, type, content, sender, sent, picture, read)"
                       " SELECT ?1, type, content, sender, ?2, picture, 0 FROM notifications WHERE id = 507",
                       { (juce::int64) id, LocalStore::now() });
        }
        catch (const std::exception& e)
        {
            std::printf ("the notification could not be written: %s\n", e.what());
            return false;
        }

        auto* utils = UtilsManager::getInstance();
        const bool received = kvtest::pumpUntil ([utils]
        {
            const juce::ScopedLock guard (utils->getNotificationsLock());
            for (auto* notification : utils->accessNotifications())
                if (notification->getID() == id)
                    return true;
            return false;
        }, 20000);
        if (! received)
            std::printf ("the notification did not arrive\n");
        return received;
    }
}

int main (int argc, char** argv)
{
    const int seconds = argc > 1 ? std::max (1, std::atoi (argv[1])) : 20;
    std::signal (SIGPIPE, SIG_IGN);

    kvtest::createWindowManagerAtoms();
    juce::ScopedJuceInitialiser_GUI framework;
    WEB::globalInit();
    PasswordManager::useClientService ("KorvanthellClientBench-" + juce::Uuid().toDashedString());
    KVIpcServer::setListeningPort (0);   // beside a running client

    kvtest::TempFolder serviceData;
    const auto serviceStore = serviceData.get().getChildFile ("local-service.sqlite");
    kvtest::LocalServiceProgram local ({ "--data", serviceStore.getFullPathName() });
    if (! local.site.startsWith ("http://"))
    {
        std::printf ("the local service program did not start\n");
        return 1;
    }

    kvtest::TempFolder home, runtime;
    kvtest::ScopedEnv homeEnv ("HOME", home.get().getFullPathName().toRawUTF8());
    kvtest::ScopedEnv runtimeEnv ("XDG_RUNTIME_DIR", runtime.get().getFullPathName().toRawUTF8());
    kvtest::ScopedEnv site ("KORVANTHELL_SITE", local.site.toRawUTF8());
    kvtest::resetClientServices();

    // A tray holds the icon: closing the window then hides it, and the icon opens the popup.
    std::vector<std::string> trayCommand { "trayer" };
    if (argc > 2)
        trayCommand.assign (argv + 2, argv + argc);
    kvtest::ProgramOfTheTest tray (trayCommand);
    if (! kvtest::pumpUntil ([] { return ! kvtest::systemTrayOwner().empty(); }, 10000))
        std::printf ("no tray (is %s installed?): the window cannot be hidden\n", trayCommand[0].c_str());

    PrintedAlerts alerts;
    auto app = std::make_unique<App>();
    app->initialise ({});
    if (app->loginWindow == nullptr || ! kvtest::pumpUntil ([&] { return app->loginWindow->isShowing(); }, 20000))
    {
        std::printf ("the login window did not show\n");
        return 1;
    }

    auto& form = app->loginWindow->getForm();
    form.getUserNameEditor().setText (local.user);
    form.getPasswordEditor().setText (local.password);
    form.submit();
    if (! kvtest::pumpUntil ([&] { return app->isLoggedIn() && app->launchWindow != nullptr && app->launchWindow->isShowing(); }, 30000))
    {
        std::printf ("the demo login did not reach the launch window (is a keyring running on the session bus?)\n");
        return 1;
    }

    auto* item = StatusItem::getInstanceWithoutCreating();
    const bool inTray = item != nullptr && kvtest::pumpUntil ([item] { return item->isInTray(); }, 12000);
    settle();

    const auto popupShowing = [item] { return item != nullptr && item->getPopup().isShowing(); };
    const auto togglePopup = [&]
    {
        // What a click on the icon (or, without a tray, on the header's button) does.
        const bool wanted = ! popupShowing();
        item->togglePopup();
        kvtest::pumpUntil ([&] { return popupShowing() == wanted; }, 5000);
        settle();
    };
    const auto note = [&] (const char* state, bool popupWanted)
    {
        measure (state, seconds);
        if (popupShowing() != popupWanted)
            std::printf ("    (the popup %s during the count)\n", popupWanted ? "closed" : "opened");
    };

    std::printf ("idle cost over %d s each, the client against %s:\n", seconds, local.site.toRawUTF8());
    note ("window shown, popup closed:", false);
    togglePopup();
    note ("window shown, popup open:", true);
    togglePopup();

    if (inTray)
    {
        const auto closeWindow = [&]
        {
            app->launchWindow->closeButtonPressed();
            kvtest::pumpUntil ([&] { return ! app->launchWindow->isVisible(); }, 5000);
            settle();
        };
        const auto showWindow = [&]
        {
            app->launchWindow->setVisibleWithDock (true);
            kvtest::pumpUntil ([&] { return app->launchWindow->isShowing(); }, 5000);
        };

        closeWindow();
        note ("window hidden, popup closed:", false);
        togglePopup();
        note ("window hidden, popup open:", true);
        togglePopup();

        // The day's work, done with the window shown and then closed to the icon again, or
        // coming while the window is put away.
        showWindow();
        struct Step
        {
            const char* state;
            bool whileHidden;
            std::function<bool()> done;
        };
        const Step work[] {
            { "hidden, tracking on, after a scan:",     false, [&] { return scanWithTrackingOn (*app); } },
            { "hidden, after a pull:",                  false, [] { return pullARevision(); } },
            { "hidden, after a library sync:",          false, [] { return syncTheLibrary(); } },
            { "hidden, a notification received:",       true,  [&] { return receiveANotification (serviceStore); } },
            { "hidden, a preview's box answered:",     true,  [&] { return previewWithItsBox (alerts); } },
        };
        for (const auto& step : work)
        {
            if (step.whileHidden)
                closeWindow();
            const bool done = step.done();
            if (done)
            {
                if (step.whileHidden)
                    settle();
                else
                    closeWindow();
                note (step.state, false);
            }
            if (! app->launchWindow->isVisible())
                showWindow();
        }
        settle();
        note ("window shown, after all of them:", false);
    }
    else
    {
        std::printf ("the icon is in no tray: the states with the window hidden are left out\n");
    }

    app.reset();
    UtilsManager::deleteInstance();
    kvtest::resetClientServices();
    PasswordManager::RemovePassword (PasswordManager::clientService());
    return 0;
}
