#include "client/app/KorvanthellClientApplication.h"

#include "client/app/ApplicationCommandDispatcher.h"
#include "client/app/ChatWindow.h"
#include "client/app/KVLaunchWindow.h"
#include "client/app/KVLaunchWindowInterface.h"
#include "client/app/KVViewHooks.h"
#include "client/app/KVLoaderThreads.h"
#include "client/app/KVMainWindows.h"
#include "client/app/KVStatusIcon.h"
#include "client/app/KVWindowEventQueue.h"
#include "client/app/KVLoginWindow.h"
#include "client/app/KVLWMenuForMessagesComponent.h"
#include "client/app/KVNotificationsThread.h"
#include "client/app/StatusItem.h"
#include "client/comm/ChatManager.h"
#include "client/comm/KVBarsNotificationComponent.h"
#include "client/comm/KVIpcServer.h"
#include "client/comm/KVScanBackupAction.h"
#include "client/comm/KVSoundNotificationSystem.h"
#include "client/library/ImageCacher.h"
#include "client/library/MediaLibManager.h"
#include "client/library/PluginsManager.h"
#include "client/library/PreviewServices.h"
#include "client/model/UserInfoManager.h"
#include "client/model/UtilsManager.h"
#include "client/model/records/GenericProject.h"
#include "client/net/ApplicationUpdater.h"
#include "client/net/KVAlertPresenter.h"
#include "client/net/KVShutdown.h"
#include "client/net/PasswordManager.h"
#include "client/net/ProjectPushPullTask.h"
#include "client/net/TaskPanel.h"
#include "client/net/ThreadsManager.h"
#include "client/net/WorkerLauncher.h"
#include "client/projects/FileSystemWatcher.h"
#include "client/projects/ProjectManager.h"
#include "client/projects/ProjectScanner.h"
#include "client/ui/chat/workers/KVChatWorkers.h"
#include "client/ui/kit/KVTipsManager.h"
#include "platform/KVFolderWalk.h"
#include "platform/KVSingleInstance.h"


namespace
{
    /** Hosts scale the picture to their panel; drawn at the size of a large panel's icons. */
    constexpr int statusIconSide = 32;

    /** The status icon's picture, with a ground of its own that reads on dark and light
        panels alike. */
    juce::Image statusIcon()
    {
        return KVStatusIcon::picture (statusIconSide);
    }
}

KVPullLink::TokenDecoder KorvanthellClientApplication::shareTokenDecoder = [] (const juce::String& token) -> juce::int64
{
    // A token that names no project reads as -1, and the link is dropped rather than pulled
    // into a wrong project.
    return IProjectManager::decryptProjectId (token);
};

KorvanthellClientApplication* KorvanthellClientApplication::getApp()
{
    return dynamic_cast<KorvanthellClientApplication*> (juce::JUCEApplicationBase::getInstance());
}

KorvanthellClientApplication::KorvanthellClientApplication()
{
    // A new run (tests make several in one process): services may be made again.
    KVShutdown::clear();
    WorkerLauncher::open();

    commandDispatcher = std::make_unique<ApplicationCommandDispatcher> (*this);
    KVBarsNotificationComponent::setTaskPanelSource ([] (bool create) -> juce::Component*
                                                     { return create ? TaskPanel::getInstance() : TaskPanel::getInstanceWithoutCreating(); });
    commandManager = std::make_unique<juce::ApplicationCommandManager>();
    commandManager->registerAllCommandsForTarget (this);
    notificationsThread = std::make_unique<KVNotificationsThread>();

    startPull = [] (GenericProject& revision, const juce::File& target)
    {
        // The task registers itself with the task panel and is freed by the project service.
        new ProjectPushPullTask (revision, target.getFullPathName(), true, false, nullptr, -1);
    };
}

bool KorvanthellClientApplication::initialiseApp()
{
    if (! becomeTheRunningInstance (getCommandLineParameters()))
        return false;

    return juce::JUCEApplicationBase::initialiseApp();
}

bool KorvanthellClientApplication::becomeTheRunningInstance (const juce::String& commandLine)
{
    singleInstance = std::make_unique<KVSingleInstance> ("instance");
    const auto outcome = singleInstance->start (commandLine, [] (const juce::String& laterCommandLine)
    {
        juce::MessageManager::callAsync ([laterCommandLine]
        {
            if (auto* app = getApp())
                app->anotherInstanceStarted (laterCommandLine);
        });
    });

    isTheRunningInstance = outcome == KVSingleInstance::Outcome::primary;
    return outcome != KVSingleInstance::Outcome::handedOver;
}

void KorvanthellClientApplication::initialise (const juce::String& commandLine)
{
    windowEvents = std::make_unique<KVWindowEventQueue::HandOver>();
    KVIpcServer::getInstance();
    // A plug-in's "open" brings the launch window up (nothing before there is one); "close"
    // keeps the framework's quit request. The application is looked up at the time of the
    // command, so a command that arrives after shutdown finds none.
    KVIpcServer::setApplicationCommands (nullptr, []
    {
        if (auto* app = getApp(); app != nullptr && app->launchWindow != nullptr)
        {
            app->launchWindow->setVisibleWithDock (true);
            app->launchWindow->toFront (true);
        }
    });

    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
    lookAndFeel.setColour (juce::PopupMenu::backgroundColourId, juce::Colours::transparentBlack);

    ThreadsManager::getInstance();
    KVSoundNotificationSystem::getInstance();
    KVScanBackupAction::install();
    ApplicationUpdater::Init();

    const auto arguments = juce::StringArray::fromTokens (commandLine, true);
    if (asksToStartHidden (commandLine))
        startHidden = true;

    loginWindow = std::make_unique<KVLoginWindow>();
    loginWindow->setLoginProtocol (this);
    loginWindow->addToDesktop();

    if (const int p = arguments.indexOf ("-p"); p >= 0)
    {
        const int x = p + 1 < arguments.size() ? arguments[p + 1].getIntValue() : -1;
        if (p + 2 < arguments.size())
        {
            const int y = arguments[p + 2].getIntValue();
            if (x != -1 && y != -1)
                loginWindow->setCentrePosition (x, y);
        }
    }

    // The stored login is checked on the login window's worker, its spinner turning: the
    // service may answer slowly, and the message thread never waits for it.
    juce::String account, password;
    const bool stored = PasswordManager::FindAccountNameAndPassword (PasswordManager::clientService(), account, password)
                     && account.isNotEmpty() && password.isNotEmpty();

    if (stored)
    {
        loginWindow->signInWithStoredLogin (account.toStdString(), password.toStdString(),
                                            [window = juce::Component::SafePointer<KVLoginWindow> (loginWindow.get())] (bool signedIn)
        {
            if (! signedIn)
                return;

            // The launch window has taken over, and the login window goes as if there had
            // never been one; not here, inside its own completion.
            juce::MessageManager::callAsync ([window]
            {
                if (auto* app = getApp(); app != nullptr && window != nullptr && app->loginWindow.get() == window.getComponent())
                    app->loginWindow.reset();
            });
        });
    }

    // Started hidden, the stored login is checked out of sight; a refused one shows the window.
    if (stored && startHidden)
        return;

    loginWindow->setVisible (true);
    loginWindow->toFront (true);
}

bool KorvanthellClientApplication::login (const std::string& user, const std::string& password)
{
    if (user.empty() || password.empty())
        return false;

    if (! UserInfoManager::getInstance()->TryLogIn (user, password))
        return false;

    return startSession();
}

bool KorvanthellClientApplication::loginChecked (const std::string& user, const std::string& password)
{
    auto* users = UserInfoManager::getInstance();
    if (user.empty() || password.empty() || ! users->WasSuccessfulLogIn() || users->getUN() != user || users->getPW() != password)
        return false;

    return startSession();
}

bool KorvanthellClientApplication::startSession()
{
    // The rest of the start-up runs once per process; a later login only changes the user.
    if (loggedIn)
        return true;
    loggedIn = true;

    ImageCacher::getInstance()->loadImagesFromDB();
    UtilsManager::getInstance()->loadSoftwaresFromDB();

    // What pulls of an earlier run left when they were killed goes before this run pulls
    // (a running pull's own staging always stays).
    ProjectManager::removeLeftPullStaging();

    LoadStylesThread::Initialize();
    LoadSkillsThread::Initialize();
    LoadSoftwaresThread::Initialize();

    notificationsThread->startThread();

    statusItem = StatusItem::getInstance();
    statusItem->showIcon (statusIcon());

    if (startHidden)
        DockIconManager::setDockIconVisible (false);

    createLaunchWindow();
    statusItem->launchWindow = launchWindow.get();

    UserInfoManager::getInstance()->sendActionMessage ("UpdateUserInfoMsg");

    if (! startHidden)
        launchWindow->setVisible (true);

    if (FileSystemWatcher::getInstance()->isProjectsWatchingEnabled())
        ProjectScanner::getInstance()->triggerScan();

    ContactsLoadThread::Initialize();

    if (KVTipsManager::getInstance()->getShowTips())
        KVTipsManager::getInstance()->start();

    if (pendingLink.isNotEmpty())
        pullRev();

    return true;
}

void KorvanthellClientApplication::createLaunchWindow()
{
    KVViewHooks::install();   // the tabs ask for their hooks as they are made
    launchWindow = std::make_unique<KVLaunchWindow> (*commandManager);
    launchWindow->addKeyListener (commandManager->getKeyMappings());
    // The tips' pin lives in this window's content, never in another window of the same name
    // (the login window stays on the desktop, hidden, after a sign-in).
    KVTipsManager::getInstance()->setHost (launchWindow->getInterface());
    KVMainWindows::setLaunchWindow (launchWindow.get(), [window = launchWindow.get()] (bool visible) { window->setVisibleWithDock (visible); });
}

void KorvanthellClientApplication::anotherInstanceStarted (const juce::String& commandLine)
{
    // A person starting the client again wants to see it, wherever its window went; a start
    // that asks to stay hidden (the plug-in's) does not.
    if (! asksToStartHidden (commandLine))
        bringWindowToFront();

    if (! KVPullLink::isLink (commandLine))
        return;

    pendingLink = commandLine;

    // Before the sign-in (typed, or the stored one still being checked) the link waits: the
    // session's start pulls it.
    if (! loggedIn)
        return;

    pullRev();
}

void KorvanthellClientApplication::bringWindowToFront()
{
    if (launchWindow != nullptr)
    {
        launchWindow->setVisibleWithDock (true);
        return;
    }

    if (loginWindow != nullptr)
    {
        loginWindow->setMinimised (false);
        loginWindow->setVisible (true);
        loginWindow->toFront (true);
    }
}

bool KorvanthellClientApplication::asksToStartHidden (const juce::String& commandLine)
{
    const auto arguments = juce::StringArray::fromTokens (commandLine, true);
    const int h = arguments.indexOf ("-h");
    return h >= 0 && h + 1 < arguments.size() && arguments[h + 1] == "true";
}

void KorvanthellClientApplication::pullRev()
{
    const auto link = KVPullLink::parse (pendingLink, shareTokenDecoder);
    if (! link.has_value())
        return;

    const auto target = link->targetIn (IProjectManager::GetManager()->getDefaultPullDirectory());
    if (target == juce::File())
        return;

    // A link comes from outside: it writes into a folder that holds files only when the user
    // agrees (the pull then sets aside what the revision does not hold, it deletes nothing).
    if (target.exists() && KVFolderWalk::holdsAnything (target))
    {
        const int answer = KVAlertPresenter::get().ask (
            juce::MessageBoxIconType::QuestionIcon, "Folder exists",
            "The folder \"" + target.getFullPathName() + "\" holds files already. Pull the revision into it?",
            { "Pull", "Cancel" });
        if (answer != 0)
            return;
    }

    GenericProject revision;
    revision.setKVProjectID ((int) link->projectId);
    revision.setBranchID (link->branchId);
    revision.setID (link->revisionId);
    revision.setSoftwareID (link->softwareId);

    if (startPull != nullptr)
        startPull (revision, target);
}

void KorvanthellClientApplication::logout()
{
    PasswordManager::RemovePassword (PasswordManager::clientService());
    systemRequestedQuit();
}

void KorvanthellClientApplication::systemRequestedQuit()
{
    quit();
}

void KorvanthellClientApplication::suspended()
{
    if (statusItem != nullptr)
        statusItem->hide();
}

void KorvanthellClientApplication::getAllCommands (juce::Array<juce::CommandID>& commands)
{
    juce::JUCEApplication::getAllCommands (commands);
    commandDispatcher->getAllCommands (commands);
}

void KorvanthellClientApplication::getCommandInfo (juce::CommandID id, juce::ApplicationCommandInfo& info)
{
    commandDispatcher->getCommandInfo (id, info);
    juce::JUCEApplication::getCommandInfo (id, info);
}

bool KorvanthellClientApplication::perform (const InvocationInfo& info)
{
    return commandDispatcher->perform (info) || juce::JUCEApplication::perform (info);
}

KorvanthellClientApplication::~KorvanthellClientApplication()
{
    // No more command lines from later starts.
    singleInstance.reset();

    // Workers first: each is told to exit and joined, so none touches a service deleted below:
    // a sign-in being checked, what the views and dialogs started in the background, the plug-in link's connections
    // (their requests reach the library), the notifications poller, the project tasks, the library's sync and transfers (their
    // REST calls are abandoned), the chat's polling and attachment downloads, the pictures'
    // downloads.
    if (loginWindow != nullptr)
        loginWindow->stopChecking();
    WorkerLauncher::stopAll();
    KVIpcServer::stopConnections();
    notificationsThread.reset();
    if (auto* projects = ProjectManager::getInstanceWithoutCreating())
        projects->stopTasks();
    if (auto* library = MediaLibManager::getInstanceWithoutCreating())
        library->stopWorkers();
    if (auto* chat = ChatManager::getInstanceWithoutCreating())
        chat->stopWorkers();
    if (auto* images = ImageCacher::getInstanceWithoutCreating())
        images->stopDownloads();

    // From here on no service is made again: whatever runs below finds the services that
    // still exist, or none. (The workers joined above could still make one they needed; it
    // is deleted below with the others.)
    KVShutdown::begin();

    // Chat windows belong to nobody: they go with the application's own windows, and then the
    // workers the chat views started.
    ChatWindow::closeAll();
    KVMainWindows::setLaunchWindow (nullptr, nullptr);
    launchWindow.reset();
    KVViewHooks::remove();
    loginWindow.reset();
    KVChatWorkers::deleteInstance();
    commandDispatcher.reset();
    commandManager.reset();
    if (statusItem != nullptr)
        StatusItem::deleteInstance();
    statusItem = nullptr;

    LoadStylesThread::forceStopThread();
    LoadSkillsThread::forceStopThread();
    LoadSoftwaresThread::forceStopThread();
    ContactsLoadThread::forceStopThread();

    global_softwares.clear();
    global_skills.clear();
    global_styles.clear();

    if (auto* images = ImageCacher::getInstanceWithoutCreating())
        images->clearUnusedImages();

    // The preview player first: its play threads, parked ones too, write to the preview cache
    // as they end and ask the services for addresses.
    AudioPlayManager::deleteInstance();
    ProjectScanner::deleteInstance();
    KVSoundNotificationSystem::deleteInstance();
    UserInfoManager::deleteInstance();
    ProjectManager::deleteInstance();
    ThreadsManager::deleteInstance();
    KVLWMenuForMessagesComponent::deleteInstance();
    KVTipsManager::deleteInstance();
    ChatManager::deleteInstance();
    TaskPanel::deleteInstance();
    KVIpcServer::deleteInstance();
    UtilsManager::deleteInstance();
    FileSystemWatcher::deleteInstance();
    ImageCacher::deleteInstance();
    MediaLibManager::deleteInstance();
    PluginsManager::deleteInstance();
    PlayerCache::deleteInstance();
    PrelistenManager::deleteInstance();

    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}
