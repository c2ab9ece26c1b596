#pragma once

#include <juce_events/juce_events.h>

class UserInfoManager;

/**
    Downloads one user for the user cache. The record arrives on the message thread, where the
    manager copies it into the placeholder that views already hold, so a view painting the
    placeholder never sees it half written.
*/
class UserInfoManagerDownloadUserThread : public juce::Thread
{
public:
    UserInfoManagerDownloadUserThread (UserInfoManager& manager, juce::int64 userId);
    ~UserInfoManagerDownloadUserThread() override;

    void run() override;

    juce::int64 getUserId() const  { return userId; }

private:
    juce::WeakReference<UserInfoManager> manager;
    juce::int64 userId;

    JUCE_DECLARE_NON_COPYABLE (UserInfoManagerDownloadUserThread)
};
