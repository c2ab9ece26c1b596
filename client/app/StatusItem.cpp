#include "client/app/StatusItem.h"

#include "client/app/KVMainWindows.h"
#include "client/app/KVPointerPoll.h"
#include "client/app/KVStatusIcon.h"
#include "client/comm/KVBarsNotificationComponent.h"
#include "client/comm/KVNotificationCenter.h"
#include "client/net/TaskPanel.h"
#include "platform/KVStatusNotifierItem.h"
#include "platform/KVSystemTray.h"

JUCE_IMPLEMENT_SINGLETON (StatusItem)

namespace
{
    /** How often the tray is looked at while it has been asked to embed the icon and has not
        yet: a tray that never does tells nothing. Everything else is heard as it happens. */
    constexpr int trayCheckMs = 500;
    /** How long a tray has to embed the icon before it counts as one that will not. */
    constexpr juce::uint32 dockGraceMs = 3000;
    /** The tray icon's window, the size trays ask of icons. */
    constexpr int traySide = 22;
    /** How often a tray that does not embed the icon is asked. */
    constexpr int maxDockAttempts = 3;
    /** A click (or its press) this soon after the popup hid is the click whose press hid it. */
    constexpr juce::uint32 closingClickMs = 400;
}

/** Tells the item of every press on the application's windows, as it arrives, for a while
    after the popup hid (only then does a press mean anything to it). A global listener makes
    the framework look where the pointer is ten times a second: it listens no longer. */
struct StatusItem::PressWatch : public juce::MouseListener,
                                private juce::Timer
{
    explicit PressWatch (StatusItem& i) : item (i) {}
    ~PressWatch() override { stopListening(); }

    void listenFor (int milliseconds)
    {
        if (! listening)
            juce::Desktop::getInstance().addGlobalMouseListener (this);
        listening = true;
        startTimer (milliseconds);
    }

    bool isListening() const { return listening; }

    void mouseDown (const juce::MouseEvent&) override { item.pressArrived(); }

private:
    void timerCallback() override { stopListening(); }

    void stopListening()
    {
        stopTimer();
        if (listening)
        {
            juce::Desktop::getInstance().removeGlobalMouseListener (this);
            KVPointerPoll::stopWhileNothingNeedsIt();
        }
        listening = false;
    }

    StatusItem& item;
    bool listening = false;
};

StatusItem::StatusItem() : popup (std::make_unique<KVBarsNotificationComponent> (*this)),
                           pressWatch (std::make_unique<PressWatch> (*this))
{
    TaskPanel::setUpToDateReporter ([this] (bool state) { setUpToDate (state); });

    // Where the desktop shows no notices, the end of a push or a pull would show nowhere.
    KVNotificationCenter::setUnshownHandler ([] (const juce::String& title, const juce::String& text)
    {
        juce::MessageManager::callAsync ([title, text]
        {
            if (auto* item = StatusItem::getInstanceWithoutCreating())
                item->keptNotices.add (title, text);
        });
    });
}

StatusItem::~StatusItem()
{
    stopTimer();
    stopFollowingTheTray();
    pressWatch.reset();
    KVNotificationCenter::setUnshownHandler ({});
    TaskPanel::setUpToDateReporter ({});
    notifierItem.reset();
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

void StatusItem::showIcon (const juce::Image& image)
{
    icon = image;

    KVStatusNotifierItem::Handlers handlers;
    handlers.activated = [this] (juce::Point<int> point, juce::uint32 arrivedMs) { activateAt (point, arrivedMs); };
    handlers.changed = [this] { checkTray(); };
    // By name for hosts that draw symbolic icons in the panel's colours; the picture, with a
    // ground of its own, for the others.
    notifierItem = std::make_unique<KVStatusNotifierItem> ("Korvanthell ZOR", icon, std::move (handlers),
                                                           KVStatusIcon::symbolicName(), KVStatusIcon::themePath());
}

void StatusItem::followTheTray()
{
    if (tray != nullptr)
        return;

    // One connection for the item's life, read when the tray or the icon has news.
    tray = std::make_unique<KVSystemTray>();
    if (! tray->isConnected())
        return;

    juce::LinuxEventLoop::registerFdCallback (tray->fileDescriptor(), [item = juce::Component::SafePointer<StatusItem> (this)] (int)
    {
        if (item != nullptr)
            item->readTheTray();
    });
}

void StatusItem::readTheTray()
{
    readPosted = false;

    // What a look at the tray read along with its answers waits in the connection's queue,
    // where the descriptor does not tell of it: it is taken too.
    for (int round = 0; round < 8 && tray != nullptr; ++round)
    {
        const bool news = tray->takeNews();
        if (news)
            checkTray();
        if (! news && ! tray->hasWaitingEvents())
            return;
    }
    takeWaitingNewsSoon();
}

void StatusItem::takeWaitingNewsSoon()
{
    if (tray == nullptr || readPosted || ! tray->hasWaitingEvents())
        return;

    readPosted = true;
    juce::MessageManager::callAsync ([item = juce::Component::SafePointer<StatusItem> (this)]
    {
        if (item != nullptr)
            item->readTheTray();
    });
}

void StatusItem::stopFollowingTheTray()
{
    if (tray != nullptr && tray->isConnected())
        juce::LinuxEventLoop::unregisterFdCallback (tray->fileDescriptor());
    tray.reset();
}

bool StatusItem::isShownByAHost() const
{
    return notifierItem != nullptr && notifierItem->isShown();
}

juce::String StatusItem::getBusName() const
{
    return notifierItem != nullptr ? notifierItem->getBusName() : juce::String();
}

void StatusItem::timerCallback()
{
    checkTray();
}

unsigned long StatusItem::iconWindow() const
{
    return tray != nullptr ? tray->iconWindow() : 0;
}

bool StatusItem::xembedDocked()
{
    return iconWindow() != 0 && tray->isDocked (iconWindow());
}

void StatusItem::checkTray()
{
    bool shown = false;

    if (isShownByAHost())
    {
        // The host shows the icon: a tray icon beside it would show it twice.
        if (tray != nullptr)
            tray->destroyIconWindow();
        trayManager = 0;
        shown = true;
    }
    else if (notifierItem != nullptr && notifierItem->isSettled())
    {
        followTheTray();
        const auto now = juce::Time::getMillisecondCounter();
        const auto manager = tray->managerWindow();

        if (manager == 0)
        {
            // A tray that goes hands its icons back to the desktop as stray windows.
            tray->destroyIconWindow();
            trayManager = 0;
        }
        else if (manager != trayManager
                  || (iconWindow() == 0 && dockAttempts < maxDockAttempts && now - gaveUpAt >= (juce::uint32) trayCheckMs))
        {
            // A tray came, another took over, or a tray that was still starting may take the
            // icon now: a fresh window asks it to embed the icon.
            if (manager != trayManager)
                dockAttempts = 0;
            trayManager = manager;
            ++dockAttempts;

            // The window is made unmapped and stays so until the tray has taken it in: the tray
            // maps it itself (_XEMBED_INFO asks it to). Mapped before, it would show on the
            // desktop for a moment, and a tray that takes a mapped window in unmaps it first and
            // may then count it as unmapped for good, giving it a socket one pixel wide.
            // What lies under the icon (a dark or a light panel) is not known: the mark's own
            // ground fills all of the window.
            const juce::Component::SafePointer<StatusItem> item (this);
            tray->makeIconWindow (traySide,
                                  [] (juce::Graphics& g, juce::Rectangle<int> area) { KVStatusIcon::paintOpaque (g, area); },
                                  [item] (bool pressed)
                                  {
                                      if (item != nullptr)
                                          item->iconInput (pressed);
                                  });
            iconMapped = false;
            tray->askToDock (iconWindow(), traySide);
            dockRequestTime = now;
        }

        // Taken in: shown there (the tray has mapped it, or leaves that to the icon).
        if (iconWindow() != 0 && ! iconMapped && tray->isEmbedded (iconWindow()))
        {
            tray->mapIconWindow();
            iconMapped = true;
        }

        shown = xembedDocked();

        // A tray that owns the selection and does not embed the icon leaves it nowhere useful
        // (it is asked a few times, then left alone until another tray comes). Embedded where
        // hardly any of it shows, it is as good as not embedded. The next time is a while
        // later: the window's going is news at once.
        if (! shown && iconWindow() != 0 && now - dockRequestTime > dockGraceMs)
        {
            tray->destroyIconWindow();
            gaveUpAt = now;
        }
    }

    // The looks at the tray may have read news (the tray taking the icon in, a click on it)
    // that the connection's descriptor no longer tells of.
    takeWaitingNewsSoon();

    // Looked at again while a tray has been asked and has not embedded the icon; settled, the
    // item waits for news.
    const bool waitingForTheTray = ! shown && trayManager != 0 && (iconWindow() != 0 || dockAttempts < maxDockAttempts);
    if (waitingForTheTray && ! isTimerRunning())
        startTimer (trayCheckMs);
    else if (! waitingForTheTray)
        stopTimer();

    if (shown == inTray)
        return;

    inTray = shown;
    listeners.call ([this] (Listener& l) { l.trayStateChanged (inTray); });

    // Nothing else would bring a hidden window back.
    if (! inTray && launchWindow != nullptr && ! launchWindow->isVisible())
        KVMainWindows::setLaunchWindowVisibleWithDock (true);
}

void StatusItem::hide()
{
    // The popup hides itself this way when it loses the focus: the click that took the focus
    // may be on its way to toggle it.
    if (! popup->isShowing())
    {
        closePopup();
        return;
    }

    // Hidden while a button is held: that press's click is still to come. Hidden with no
    // button held: a window manager moves the focus on a click before it hands the press
    // over, and a press arriving at once is that click's (pressArrived).
    auto& desktop = juce::Desktop::getInstance();
    hiddenByPress = desktop.getNumDraggingMouseSources() > 0 ? desktop.getMouseButtonClickCounter() : -1;
    closePopup();
    // Timed once hidden: the fading takes a while on a slow machine, and the press waits
    // behind it.
    lastHidden = juce::Time::getMillisecondCounter();
    // A little longer than a press can count for, so that one handled late is still heard.
    pressWatch->listenFor ((int) closingClickMs * 2);
}

bool StatusItem::isWatchingPresses() const
{
    return pressWatch->isListening();
}

void StatusItem::pressArrived()
{
    if (hiddenByPress < 0 && lastHidden != 0 && ! popup->isShowing()
        && (juce::int32) (juce::Time::getMillisecondCounter() - lastHidden) < (juce::int32) closingClickMs)
        hiddenByPress = juce::Desktop::getInstance().getMouseButtonClickCounter();
}

void StatusItem::closePopup()
{
    popup->hide();
    highlight (false);
    KVPointerPoll::stopOnceSettled();
}

void StatusItem::highlight (bool shouldHighlight)
{
    highlighted = shouldHighlight;
}

juce::Point<int> StatusItem::popupPosition (juce::Rectangle<int> icon, int popupWidth, juce::Point<int> pointer)
{
    if (icon.isEmpty())
        return pointer;

    return { icon.getX() + (int) ((icon.getWidth() - popupWidth) * 0.5), icon.getBottom() + 1 };
}

void StatusItem::openPopupAt (juce::Point<int> topLeft)
{
    juce::Process::makeForegroundProcess();
    highlight (true);

    // The popup takes the keyboard focus itself, whether the launch window shows or not.
    popup->updateBounds();
    popup->setTopLeftPosition (topLeft);
    popup->show();
}

void StatusItem::togglePopup()
{
    if (popup->isShowing())
    {
        closePopup();
        return;
    }

    // Where the icon shows; where that is not known (it has just gone), the pointer, which
    // just clicked it, stands in for it.
    const auto physical = tray != nullptr ? tray->iconPlaceOnScreen() : juce::Rectangle<int>();
    const auto place = juce::Desktop::getInstance().getDisplays().physicalToLogical (physical);

    // A tray at the bottom of the screen: the popup stays on the screen, beside the icon.
    if (! place.isEmpty())
    {
        togglePopupAt (place);
    }
    else
    {
        const auto mouse = juce::Desktop::getInstance().getMainMouseSource().getScreenPosition().roundToInt();
        popup->setArrowX (0);
        openPopupAt (popupPosition ({}, popup->getWidth(), mouse));
    }
}

void StatusItem::iconInput (bool pressed)
{
    const auto now = juce::Time::getMillisecondCounter();
    if (pressed)
    {
        // The release decides; the press tells what the popup was as the click began.
        iconPressedAt = now == 0 ? 1 : now;
        iconPressFoundItShown = popup->isShowing();
        return;
    }

    // A release without its press began before the icon's window was made.
    if (iconPressedAt == 0)
        return;
    const auto pressedAt = iconPressedAt;
    iconPressedAt = 0;

    if (popup->isShowing())
    {
        closePopup();
        return;
    }

    // A tray or a window manager that moves the focus as the icon is pressed hides an open
    // popup then, before or after the press reaches the item: that click closed it.
    if (iconPressFoundItShown || justHidByThisClick (pressedAt))
        return;

    togglePopup();
}

bool StatusItem::justHidByThisClick (juce::uint32 clickMs) const
{
    return ! popup->isShowing() && lastHidden != 0 && (juce::int32) (clickMs - lastHidden) < (juce::int32) closingClickMs;
}

bool StatusItem::hiddenByThisClicksPress() const
{
    return ! popup->isShowing() && hiddenByPress >= 0
        && hiddenByPress == juce::Desktop::getInstance().getMouseButtonClickCounter();
}

void StatusItem::togglePopupUnder (juce::Rectangle<int> place)
{
    // Pressing the button takes the focus from an open popup, which hides it: the click that
    // follows is the one that closed it, however long the button was held and however late
    // a busy message thread comes to its release.
    if (hiddenByThisClicksPress())
        return;

    togglePopupAt (place);
}

void StatusItem::togglePopupAt (juce::Rectangle<int> place)
{
    if (popup->isShowing())
    {
        closePopup();
        return;
    }

    popup->updateBounds();
    auto bounds = popup->getBounds().withPosition (popupPosition (place, popup->getWidth(), place.getPosition()));

    if (auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForPoint (place.getCentre()))
    {
        const auto screen = display->totalArea;
        bounds = bounds.constrainedWithin (screen);

        // On a low screen the popup, pushed up, would cover what opened it: it goes beside it.
        if (bounds.intersects (place))
        {
            const int right = place.getRight() + 2;
            bounds.setX (right + bounds.getWidth() <= screen.getRight() ? right : place.getX() - 2 - bounds.getWidth());
            bounds = bounds.constrainedWithin (screen);
        }
    }

    // Hanging below what opened it, the arrow points at its middle, also where the screen's
    // edge pushed the popup aside; beside it, no arrow points anywhere.
    if (bounds.getY() >= place.getBottom())
        popup->setArrowX (place.getCentreX() - bounds.getX());
    else
        popup->setArrowX ({});

    openPopupAt (bounds.getPosition());
}

void StatusItem::activateAt (juce::Point<int> point, juce::uint32 arrivedMs)
{
    // The press on the host's icon takes the focus from an open popup, which hides it; the
    // Activate that follows is that same click. It is timed by its arrival: a message thread
    // busy drawing may handle it long after the click.
    if (justHidByThisClick (arrivedMs))
        return;

    // The point is where the host's icon was clicked: the popup hangs from it, on the screen
    // even when the panel is at the bottom or the side.
    togglePopupAt ({ point.x, point.y, 1, 1 });
}

void DockIconManager::setDockIconVisible (bool) {}
