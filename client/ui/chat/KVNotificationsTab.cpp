/*
 * Stacks a notification list, made through a hook, and a placeholder over the same area. Each
 * paint counts the items and shows the placeholder only at zero, so a changed count takes effect
 * at the tab's next paint. Hiding the tab after it was shown marks the notifications read,
 * provided the manager already exists.
 */
#include "client/ui/chat/KVNotificationsTab.h"

#include "client/model/UtilsManager.h"
#include "client/ui/chat/KVChatImages.h"
#include "client/ui/kit/KVAppColours.h"
#include "client/ui/kit/KVTabIcons.h"

KVNotificationsTab::KVNotificationsTab()
{
    buttonText = "Notifications";
    buttonImage = KVTabIcons::notifications();

    list = KVChatHooks::makeNotificationList (*this);
    if (list.component != nullptr)
        addAndMakeVisible (list.component.get());

    emptyView = std::make_unique<KVViewForEmptyScreenComponent>();
    emptyView->setAlwaysOnTop (true);
    emptyView->setText ("You have no notifications currently");
    emptyView->setButtonVisible (false);
    emptyView->setCentredIcon (KVChatImages::get (KVChatImages::Kind::emptyInvites));
    addAndMakeVisible (emptyView.get());
}

KVNotificationsTab::~KVNotificationsTab()
{
    list.component.reset();
    emptyView.reset();
}

void KVNotificationsTab::visibilityChanged()
{
    // Leaving the tab marks everything read; showing it changes nothing.
    if (wasVisible && ! isVisible())
        if (auto* utils = UtilsManager::getInstanceWithoutCreating())
            utils->markAllNotificationsAsRead();
    // Kept for the next call: only a change from shown to hidden counts as leaving the tab.
    wasVisible = isVisible();
}

void KVNotificationsTab::paint (juce::Graphics& g)
{
    g.fillAll (KVAppColours::NotificationsTabContentBackground);
    // A hook that supplies no counter is treated as an empty list, so the placeholder stays up.
    const int items = list.numberOfItems ? list.numberOfItems() : 0;
    emptyView->setVisible (items == 0);
}

void KVNotificationsTab::resized()
{
    if (list.component != nullptr)
        list.component->setBounds (getLocalBounds());
    emptyView->setBounds (getLocalBounds());
}

void KVNotificationsTab::parentSizeChanged()
{
    if (auto* parent = getParentComponent())
        setBounds (0, 0, parent->getWidth(), parent->getHeight());
}
