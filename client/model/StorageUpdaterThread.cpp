#include "client/model/StorageUpdaterThread.h"

#include "client/model/IUserDataManager.h"
#include "client/model/KVJson.h"
#include "client/net/Web.h"

StorageUpdaterThread::~StorageUpdaterThread()
{
    stopTimer();
}

UserStorageInfo StorageUpdaterThread::figuresFrom (const juce::var& object)
{
    const auto storage = KVJson::value (object, "storage");
    const auto available = KVJson::value (storage, "available");
    const auto used = KVJson::value (storage, "used");
    const auto usedStorage = KVJson::value (used, "storage");

    auto figure = [] (const juce::var& from, const char* key)
    {
        return KVJson::parseInt64Clamped (KVJson::text (from, key));
    };

    UserStorageInfo figures;
    figures.availableStorage = figure (available, "storage");
    figures.availablePortfolio = figure (available, "portfolio");
    figures.usedPortfolio = figure (used, "portfolio");
    figures.usedUploads = figure (usedStorage, "uploads");
    figures.usedMediaLibrary = figure (usedStorage, "media_library");
    figures.usedProjects = figure (usedStorage, "projects");
    return figures;
}

void StorageUpdaterThread::hiResTimerCallback()
{
    juce::Thread::setCurrentThreadName ("StorageUpdaterThread");
    refreshWanted = false;

    try
    {
        // A reply that is no record (an empty body, a web page) throws as a failed call does,
        // and the figures shown stay as they were.
        const auto reply = WEB::objectReply (WEB::GET (URL_BASE() + "/users/self", Api::username(), Api::password(), 30));

        {
            const auto figures = figuresFrom (reply);
            {
                const juce::ScopedLock guard (targetLock);
                if (target != nullptr)
                    *target = figures;
            }

            // Told from the message thread: the user-data manager may be in its destructor
            // right now, holding its instance lock while it waits for this run to end.
            juce::MessageManager::callAsync ([]
            {
                if (auto* users = IUserDataManager::getManagerIfExists())
                    users->announce ("StorageInfoUpdated");
            });
        }
    }
    catch (WEB::Exception& e)
    {
        WEB::Exception::handleException (e);
    }
    catch (...)
    {
    }

    // A request that arrived during this run keeps the timer going for one more.
    const juce::ScopedLock guard (requestLock);
    if (! refreshWanted)
        stopTimer();
}

void StorageUpdaterThread::request (UserStorageInfo* figures)
{
    bool retarget;
    {
        const juce::ScopedLock guard (targetLock);
        retarget = target != figures;
    }

    if (retarget)
    {
        stopTimer();
        const juce::ScopedLock guard (targetLock);
        target = figures;
    }

    const juce::ScopedLock guard (requestLock);
    refreshWanted = true;
    if (! isTimerRunning())
        startTimer (tickMilliseconds);
}

void StorageUpdaterThread::forget (UserStorageInfo* figures)
{
    const juce::ScopedLock guard (targetLock);
    if (target == figures)
        target = nullptr;
}

UserStorageInfo StorageUpdaterThread::read (const UserStorageInfo& figures) const
{
    const juce::ScopedLock guard (targetLock);
    return figures;
}

void StorageUpdaterThread::write (UserStorageInfo& figures, const UserStorageInfo& value)
{
    const juce::ScopedLock guard (targetLock);
    figures = value;
}
