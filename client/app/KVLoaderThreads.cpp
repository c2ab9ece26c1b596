#include "client/app/KVLoaderThreads.h"

#include "client/app/KVCommonFlags.h"
#include "client/model/UserInfoManager.h"
#include "client/model/UtilsManager.h"
#include "client/model/db/UserDatabase.h"
#include "client/model/db/DBWrapper.h"
#include "client/net/ThreadsManager.h"
#include "client/net/Web.h"

#include <atomic>

std::atomic<bool> KVCommonFlags::loadedContacts { false };

KVLoaderThread* LoadStylesThread::loadStylesThread = nullptr;
KVLoaderThread* LoadSkillsThread::loadSkillThread = nullptr;
KVLoaderThread* LoadSoftwaresThread::loadSoftwaresThread = nullptr;
KVLoaderThread* ContactsLoadThread::loadContactsThread = nullptr;

namespace
{
    std::atomic<int> onlinePollMs { 2000 };
}

KVLoaderThread::KVLoaderThread (const juce::String& name, KVLoaderThread*& pointer)
    : juce::Thread (name), instancePointer (pointer)
{
}

KVLoaderThread::~KVLoaderThread()
{
    signalThreadShouldExit();
    notify();
    waitForThreadToExit (-1);

    if (instancePointer == this)
        instancePointer = nullptr;
}

void KVLoaderThread::start (KVLoaderThread* loader)
{
    // A loader of the same kind that still runs is replaced; it is ended first.
    stop (loader->instancePointer);
    loader->instancePointer = loader;
    loader->addActionListener (ThreadsManager::getInstance());
    loader->startThread();
}

void KVLoaderThread::stop (KVLoaderThread*& pointer)
{
    auto* running = pointer;
    if (running == nullptr)
        return;

    // Its end message, if already queued, goes with the broadcaster: the reaper never sees it.
    running->removeAllActionListeners();
    running->signalThreadShouldExit();
    running->notify();

    // Joined here, while the object is still whole: the base destructor would wait only after
    // the kind's own part is gone, and a loader that had just started would then call its
    // loading function through a half-destroyed object.
    running->waitForThreadToExit (-1);
    delete running;
    pointer = nullptr;
}

void KVLoaderThread::run()
{
    // Told to exit (its owner stops and joins it), the thread abandons its REST call.
    const WEB::AbortScope stopsWithTheThread;

    if (threadShouldExit())
        return;

    const bool loaded = load();

    if (! loaded || threadShouldExit())
        return;

    announceLoaded();
    sendActionMessage (ThreadsManager::endAnnouncement (this));
}

// Styles ------------------------------------------------------------------------------------

void LoadStylesThread::Initialize()      { start (new LoadStylesThread()); }
void LoadStylesThread::forceStopThread() { stop (loadStylesThread); }

bool LoadStylesThread::load()
{
    for (const auto& style : UtilsManager::getInstance()->getStyles())
        global_styles.set (style.GetId(), style);
    styles_loaded.store (true, std::memory_order_release);
    return true;
}

void LoadStylesThread::announceLoaded()
{
    UtilsManager::getInstance()->sendActionMessage ("STYLES_ARE_LOADED");
}

// Skills ------------------------------------------------------------------------------------

void LoadSkillsThread::Initialize()      { start (new LoadSkillsThread()); }
void LoadSkillsThread::forceStopThread() { stop (loadSkillThread); }

bool LoadSkillsThread::load()
{
    for (const auto& skill : UtilsManager::getInstance()->getSkills())
        global_skills.set (skill.GetId(), skill);
    skills_loaded.store (true, std::memory_order_release);
    return true;
}

void LoadSkillsThread::announceLoaded()
{
    UtilsManager::getInstance()->sendActionMessage ("SKILLS_ARE_LOADED");
}

// Music programs ----------------------------------------------------------------------------

void LoadSoftwaresThread::Initialize()      { start (new LoadSoftwaresThread()); }
void LoadSoftwaresThread::forceStopThread() { stop (loadSoftwaresThread); }
void LoadSoftwaresThread::setOnlinePollMs (int milliseconds) { onlinePollMs = milliseconds; }

bool LoadSoftwaresThread::load()
{
    // Offline, the list is the one loaded from the local database before the loaders started:
    // it counts as loaded at once, so that nothing (a scan, a view) waits for a service that
    // cannot answer. The service's own list still replaces it once a sign-in is online.
    if (! UserInfoManager::getInstance()->IsOnlineMode())
    {
        softwares_loaded.store (true, std::memory_order_release);
        announceLoaded();
    }

    while (! UserInfoManager::getInstance()->IsOnlineMode())
    {
        if (threadShouldExit())
            return false;
        wait (onlinePollMs.load());
    }

    if (threadShouldExit())
        return false;

    const auto softwares = UtilsManager::getInstance()->getSoftware();

    if (! softwares.empty())
    {
        for (const auto& software : softwares)
            if (software.GetId() > 0)
            {
                global_softwares.set (software.GetId(), software);
                // The stored record asks for its icon once, so that the views find it there.
                if (auto* stored = global_softwares.find (software.GetId()))
                    stored->getThumbnail();
            }
    }

    softwares_loaded.store (true, std::memory_order_release);

    // An empty list (a failed call) never clears the stored one.
    if (! softwares.empty())
    {
        if (auto* connection = userDatabaseConnection())
            DBWrapper (connection).syncSoftwares (softwares);
    }

    return true;
}

void LoadSoftwaresThread::announceLoaded()
{
    UtilsManager::getInstance()->sendActionMessage ("SoftwaresAreLoaded");
}

// Contacts ----------------------------------------------------------------------------------

void ContactsLoadThread::Initialize()      { start (new ContactsLoadThread()); }
void ContactsLoadThread::forceStopThread() { stop (loadContactsThread); }

bool ContactsLoadThread::load()
{
    UserInfoManager::getInstance()->GetContacts();
    KVCommonFlags::loadedContacts = true;
    return true;
}

void ContactsLoadThread::announceLoaded()
{
    UserInfoManager::getInstance()->sendActionMessage ("ContactsAreDownloaded");
}
