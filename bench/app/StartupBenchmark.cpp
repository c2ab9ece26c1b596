// bench_startup [runs]: how long the desktop client takes from its application object to
//  - the login window on the screen (no stored login), and
//  - the launch window on the screen after a stored login against the local service,
// each the median of the runs, in a fresh home folder per run. The local service runs in
// this process on 127.0.0.1. Run under a display and a keyring, for example:
//   dbus-run-session -- sh -c 'printf x | gnome-keyring-daemon --foreground --unlock --components=secrets & sleep 1;
//                              xvfb-run -a build/bench/app/bench_startup 5'

#include "KVLocalService.h"

#include "client/app/KVLaunchWindow.h"
#include "client/app/KVLoginWindow.h"
#include "client/app/KorvanthellClientApplication.h"
#include "client/comm/KVIpcServer.h"
#include "client/model/UtilsManager.h"
#include "client/net/KVAlertPresenter.h"
#include "client/net/PasswordManager.h"
#include "client/net/Web.h"
#include "support/KVTestUtils.h"
#include "support/XvfbAtoms.h"
#include "support/client/ClientSession.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace
{
    using Clock = std::chrono::steady_clock;

    struct App : public KorvanthellClientApplication
    {
        void systemRequestedQuit() override {}
    };

    double median (std::vector<double> values)
    {
        std::sort (values.begin(), values.end());
        return values[values.size() / 2];
    }

    /** Milliseconds from the application object's creation until the window is showing. */
    double timeOneStart (bool storedLogin, KVLocalService& local)
    {
        kvtest::TempFolder home, runtime;
        kvtest::ScopedEnv homeEnv ("HOME", home.get().getFullPathName().toRawUTF8());
        kvtest::ScopedEnv runtimeEnv ("XDG_RUNTIME_DIR", runtime.get().getFullPathName().toRawUTF8());
        kvtest::ScopedEnv site ("KORVANTHELL_SITE", local.service.site().c_str());
        kvtest::resetClientServices();
        KVIpcServer::setListeningPort (0);

        if (storedLogin)
            PasswordManager::AddPassword (PasswordManager::clientService(), KVLocalService::demoUser, KVLocalService::demoPassword);

        const auto start = Clock::now();
        auto app = std::make_unique<App>();
        app->initialise ({});

        juce::Component* window = storedLogin ? static_cast<juce::Component*> (app->launchWindow.get())
                                              : static_cast<juce::Component*> (app->loginWindow.get());
        const bool shown = window != nullptr && kvtest::pumpUntil ([window] { return window->isShowing(); }, 20000);
        const double ms = std::chrono::duration<double, std::milli> (Clock::now() - start).count();

        app.reset();
        UtilsManager::deleteInstance();
        kvtest::resetClientServices();
        PasswordManager::RemovePassword (PasswordManager::clientService());
        return shown ? ms : -1.0;
    }
}

int main (int argc, char** argv)
{
    const int runs = argc > 1 ? std::max (1, std::atoi (argv[1])) : 5;

    kvtest::createWindowManagerAtoms();
    juce::ScopedJuceInitialiser_GUI framework;
    WEB::globalInit();
    PasswordManager::useClientService ("KorvanthellClientBench-" + juce::Uuid().toDashedString());
    KVIpcServer::setListeningPort (0);   // beside a running client

    KVLocalService local;
    std::vector<double> toLogin, toLaunch;

    for (int i = 0; i < runs; ++i)
    {
        toLogin.push_back (timeOneStart (false, local));
        toLaunch.push_back (timeOneStart (true, local));
    }

    if (std::find (toLaunch.begin(), toLaunch.end(), -1.0) != toLaunch.end())
        std::printf ("the stored login did not reach the launch window: is a keyring running on the session bus?\n");

    std::printf ("start-up to the login window:                     %8.1f ms (median of %d)\n", median (toLogin), runs);
    std::printf ("start-up to the launch window after stored login: %8.1f ms (median of %d)\n", median (toLaunch), runs);
    return 0;
}
