#include "client/app/StatusItem.h"

#include "client/comm/KVBarsNotificationComponent.h"
#include "client/net/TaskPanel.h"
#include "platform/KVSystemTray.h"

JUCE_IMPLEMENT_SINGLETON (StatusItem)

StatusItem::StatusItem() : popup (std::make_unique<KVBarsNotificationComponent> (*this))
{
    TaskPanel::setUpToDateReporter ([this] (bool state) { setUpToDate (state); });
}

StatusItem::~StatusItem()
{
    TaskPanel::setUpToDateReporter ({});
    popup.reset();
    clearSingletonInstance();
}

void StatusItem::setUpToDate (bool state)
{
    upToDate.store (state);

    if (juce::MessageManager::getInstance()->isThisTheMessageThread())
        handleUpToDate();
    else
        juce::MessageManager::callAsync ([item = juce::Component::SafePointer<StatusItem> (this)]
                                         { if (item != nullptr) item->handleUpToDate(); });
}

void StatusItem::handleUpToDate()
{
    if (popup != nullptr)
        popup->setUpToDate (upToDate.load());
}

bool StatusItem::showIcon (const juce::Image& icon)
{
    inTray = KVSystemTray::isAvailable();
    if (inTray)
        setIconImage (icon, icon);
    return inTray;
}

void StatusItem::hide()
{
    popup->hide();
    highlight (false);
}

void StatusItem::highlight (bool shouldHighlight)
{
    highlighted = shouldHighlight;
    setHighlighted (shouldHighlight);
}

juce::Point<int> StatusItem::popupPosition (juce::Rectangle<int> icon, int popupWidth, juce::Point<int> pointer)
{
    if (icon.isEmpty())
        return pointer;

    return { icon.getX() + (int) ((icon.getWidth() - popupWidth) * 0.5), icon.getBottom() + 1 };
}

void StatusItem::togglePopup()
{
    if (popup->isShowing())
    {
        hide();
        return;
    }

    juce::Process::makeForegroundProcess();
    highlight (true);

    // The launch window gets the keyboard focus; a hidden one stays hidden.
    if (launchWindow != nullptr && launchWindow->isShowing())
        launchWindow->grabKeyboardFocus();

    popup->updateBounds();

    // An icon docked in a tray knows its place only when the tray has told the window
    // system; otherwise the pointer, which just clicked it, stands in for it.
    const auto icon = isOnDesktop() ? getScreenBounds() : juce::Rectangle<int>();
    const auto mouse = juce::Desktop::getInstance().getMainMouseSource().getScreenPosition().roundToInt();
    const bool known = ! icon.isEmpty() && icon.getPosition() != juce::Point<int>();
    popup->setTopLeftPosition (popupPosition (known ? icon : juce::Rectangle<int>(), popup->getWidth(), mouse));
    popup->show();
}

void StatusItem::mouseUp (const juce::MouseEvent&)
{
    togglePopup();
}

void StatusItem::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::white);
    SystemTrayIconComponent::paint (g);
}

void DockIconManager::setDockIconVisible (bool) {}
