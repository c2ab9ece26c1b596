#include "client/ui/chat/KVNotificationsTab.h"

#include "client/ui/kit/KVAppColours.h"
#include "client/ui/kit/KVPlaceholderNote.h"
#include "client/ui/kit/KVTabIcons.h"

KVNotificationsTab::KVNotificationsTab()
{
    buttonText = "Notifications";
    buttonImage = KVTabIcons::notifications();
}

KVNotificationsTab::~KVNotificationsTab() = default;

void KVNotificationsTab::paint (juce::Graphics& g)
{
    KVPlaceholderNote::paint (g, getLocalBounds(), KVAppColours::NotificationsTabContentBackground,
                              "You have no notifications currently",
                              "The list of notifications comes with the notification views; the status-bar popup counts them.");
}
