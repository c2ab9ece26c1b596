#include "client/comm/KVBarsNotificationComponent.h"

#include "client/model/UtilsManager.h"

KVBarsNotificationComponent::KVBarsNotificationComponent (StatusItem& item) : owner (item)
{
    setOpaque (true);
    setSize (300, 90);
}

KVBarsNotificationComponent::~KVBarsNotificationComponent()
{
    hide();
}

void KVBarsNotificationComponent::setUpToDate (bool state)
{
    upToDate = state;
    repaint();
}

juce::String KVBarsNotificationComponent::getStateLine() const
{
    return upToDate ? "Ready to roll" : "Working on your files";
}

void KVBarsNotificationComponent::updateBounds()
{
    setSize (300, 90);
}

void KVBarsNotificationComponent::show()
{
    if (! isOnDesktop())
        addToDesktop (juce::ComponentPeer::windowIsTemporary | juce::ComponentPeer::windowHasDropShadow);
    setVisible (true);
    toFront (true);
}

void KVBarsNotificationComponent::hide()
{
    setVisible (false);
    if (isOnDesktop())
        removeFromDesktop();
}

bool KVBarsNotificationComponent::isShowing() const
{
    return isOnDesktop() && isVisible();
}

void KVBarsNotificationComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::white);
    g.setColour (juce::Colour (51, 51, 51));
    g.setFont (juce::Font (15.0f, juce::Font::bold));
    g.drawText (getStateLine(), 16, 14, getWidth() - 32, 22, juce::Justification::centredLeft);

    int unread = 0;
    if (auto* manager = UtilsManager::getInstanceWithoutCreating())
        unread = manager->getNumUnreadNotifications();

    g.setFont (juce::Font (13.0f));
    g.setColour (juce::Colour (136, 136, 136));
    g.drawText (unread == 0 ? juce::String ("No new notifications")
                            : juce::String (unread) + (unread == 1 ? " new notification" : " new notifications"),
                16, 46, getWidth() - 32, 20, juce::Justification::centredLeft);
}
