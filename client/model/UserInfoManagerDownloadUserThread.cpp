#include "client/model/UserInfoManagerDownloadUserThread.h"

#include "client/model/records/KVUser.h"
#include "client/model/UserInfoManager.h"
#include "client/net/Web.h"

UserInfoManagerDownloadUserThread::UserInfoManagerDownloadUserThread (UserInfoManager& owner, juce::int64 id)
    : juce::Thread ("UserInfoManagerDownloadUserThread"), manager (&owner), userId (id)
{
}

UserInfoManagerDownloadUserThread::~UserInfoManagerDownloadUserThread()
{
    stopThread (-1);
}

void UserInfoManagerDownloadUserThread::run()
{
    // Told to exit (its owner stops and joins it), the thread abandons its REST call.
    const WEB::AbortScope stopsWithTheThread;

    // The manager outlives this run: it waits for its downloads before it goes.
    auto* owner = manager.get();
    if (owner == nullptr)
        return;

    const KVUser user = owner->GetUserByID (userId);

    if (threadShouldExit())
        return;

    juce::WeakReference<UserInfoManager> target (manager);
    const auto id = userId;
    auto* self = this;

    juce::MessageManager::callAsync ([target, id, user, self]
    {
        if (auto* m = target.get())
            m->userDownloaded (self, id, user);
    });
}
