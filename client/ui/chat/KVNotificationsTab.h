#pragma once

#include "client/app/tabs/KVLaunchWindowTabContentComponent.h"
#include "client/ui/chat/KVChatHooks.h"
#include "client/ui/kit/KVViewForEmptyScreenComponent.h"

#include <memory>

/**
    The tab of the server's notifications ("Notifications"): the notification list, with a
    placeholder while it is empty. Leaving the tab marks every notification read.
*/
class KVNotificationsTab : public KVLaunchWindowTabContentComponent
{
public:
    KVNotificationsTab();
    ~KVNotificationsTab() override;

    juce::Component* getList() const { return list.component.get(); }
    KVViewForEmptyScreenComponent& getEmptyView() { return *emptyView; }

    void sideButtonClicked (long) override {}
    void visibilityChanged() override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void parentSizeChanged() override;

private:
    KVChatHooks::NotificationList list;
    std::unique_ptr<KVViewForEmptyScreenComponent> emptyView;
    bool wasVisible = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVNotificationsTab)
};
