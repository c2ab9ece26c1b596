#pragma once

#include "client/app/KVPullLink.h"
#include "client/net/KVLoginProtocol.h"
#include "client/ui/kit/KVAppLookAndFeel.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <functional>
#include <memory>

class ApplicationCommandDispatcher;
class GenericProject;
class KVLaunchWindow;
class KVLoginWindow;
class KVNotificationsThread;
class KVSingleInstance;
class StatusItem;
namespace KVWindowEventQueue { class HandOver; }

/**
    The desktop client's application object. It owns the client's top-level objects, starts
    the client in three stages (construction; initialise, which shows the login window and,
    where a login is stored, checks it on the window's worker with the spinner turning; login,
    which starts the rest after a successful login), turns
    "korvan://" links into revision pulls, and tears everything down in a fixed order: every
    worker thread is told to exit and joined before the services it uses are deleted.

    One instance runs per user: a second start hands its command line to the first over a
    Unix-domain socket and ends; the first brings its window to the front and pulls a link the
    command line holds.
*/
class KorvanthellClientApplication : public juce::JUCEApplication,
                                     public KVLoginProtocol
{
public:
    KorvanthellClientApplication();
    ~KorvanthellClientApplication() override;

    static KorvanthellClientApplication* getApp();

    const juce::String getApplicationName() override     { return "Korvanthell ZOR"; }
    const juce::String getApplicationVersion() override  { return "0.5.0"; }
    /** One instance per user is kept by the client's own socket; the framework's lock is one
        file per machine (under /var/tmp), which would keep every other user's client from
        starting, so it is asked only where the socket could not be had. */
    bool moreThanOneInstanceAllowed() override            { return isTheRunningInstance; }

    /** Hands the command line to a running instance (and ends) before the framework's own
        start-up, whose instance handling passes nothing on Linux. */
    bool initialiseApp() override;
    /** Becomes the one running instance, or hands the command line to the running one (which
        then comes to the front) and answers false: this start ends. */
    bool becomeTheRunningInstance (const juce::String& commandLine);
    void initialise (const juce::String& commandLine) override;
    void shutdown() override {}
    void anotherInstanceStarted (const juce::String& commandLine) override;
    void systemRequestedQuit() override;
    void suspended() override;

    void getAllCommands (juce::Array<juce::CommandID>& commands) override;
    void getCommandInfo (juce::CommandID id, juce::ApplicationCommandInfo& info) override;
    bool perform (const InvocationInfo& info) override;

    bool login (const std::string& user, const std::string& password) override;
    /** The login window's road: its check has just signed the user in (online or offline),
        so the service is not asked a second time. */
    bool loginChecked (const std::string& user, const std::string& password) override;

    /** Starts the pull of the revision that the pending link names. */
    void pullRev();

    /** Forgets the stored login and quits. */
    void logout();

    juce::ApplicationCommandManager* getCommandManager()  { return commandManager.get(); }

    /** Whether the post-login start-up has run. */
    bool isLoggedIn() const  { return loggedIn; }

    /** Turns a share token into a project id (-1 when it does not decode): the project
        service's token reader; tests replace it. */
    static KVPullLink::TokenDecoder shareTokenDecoder;

    /** Starts the pull task of a link's revision into the target folder; tests replace it. */
    std::function<void (GenericProject& revision, const juce::File& target)> startPull;

    /** The launch window, made after the first successful login. */
    std::unique_ptr<KVLaunchWindow> launchWindow;
    std::unique_ptr<KVLoginWindow> loginWindow;
    std::unique_ptr<ApplicationCommandDispatcher> commandDispatcher;
    StatusItem* statusItem = nullptr;
    std::unique_ptr<juce::ApplicationCommandManager> commandManager;
    std::unique_ptr<KVNotificationsThread> notificationsThread;
    KVAppLookAndFeel lookAndFeel;
    juce::String pendingLink;
    bool startHidden = false;

private:
    /** What follows a sign-in: the rest of the start-up, once per process. */
    bool startSession();
    void createLaunchWindow();
    /** The launch window, or before the login the login window, shown and in front. */
    void bringWindowToFront();
    /** "-h" followed by exactly "true". */
    static bool asksToStartHidden (const juce::String& commandLine);

    std::unique_ptr<KVSingleInstance> singleInstance;
    // The window system's events are handled as soon as they are read, for the whole run: a
    // hidden window's release by the window manager, or a tray's embedding of the icon, read
    // along with some answer, would otherwise wait for whatever comes next on the connection.
    std::unique_ptr<KVWindowEventQueue::HandOver> windowEvents;
    bool isTheRunningInstance = false;
    bool loggedIn = false;

    JUCE_DECLARE_NON_COPYABLE (KorvanthellClientApplication)
};
