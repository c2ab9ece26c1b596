#include "client/app/KVLaunchWindow.h"

#include "client/app/KVLaunchWindowInterface.h"
#include "client/app/KVPointerPoll.h"
#include "client/app/KVWindowPlacement.h"
#include "client/app/MainMenuModel.h"
#include "client/app/StatusItem.h"
#include "client/comm/KVBarsNotificationComponent.h"
#include "client/net/KVAlertPresenter.h"
#include "client/net/TaskPanel.h"
#include "client/ui/kit/KVAppColours.h"

namespace
{
    /** The status-bar popup follows the window when it is a component listener. */
    juce::ComponentListener* statusPopupListener()
    {
        if (auto* statusItem = StatusItem::getInstanceWithoutCreating())
            return dynamic_cast<juce::ComponentListener*> (&statusItem->getPopup());
        return nullptr;
    }
}

/** Shown again with a new native window, the window is put back where it was should the window
    manager have framed it elsewhere: the place asked for can reach the window manager too late,
    on a busy machine, when the framework's own hints without a place have replaced it. It
    looks each tick once the window manager has framed the window (its frame is known) for a
    little while, and stops. */
struct KVLaunchWindow::PlaceKeeper : private juce::Timer
{
    explicit PlaceKeeper (KVLaunchWindow& w) : window (w) {}

    void keep (juce::Point<int> place)
    {
        wanted = place;
        startedMs = juce::Time::getMillisecondCounter();
        framedMs = 0;
        moves = 0;
        startTimer (tickMs);
    }

    void stop() { stopTimer(); }

private:
    static constexpr int tickMs = 20;
    static constexpr juce::uint32 watchFramedMs = 600, giveUpMs = 5000;
    static constexpr int maxMoves = 2;

    void timerCallback() override
    {
        const auto now = juce::Time::getMillisecondCounter();
        auto* peer = window.getPeer();
        if (peer == nullptr || ! window.isVisible() || now - startedMs > giveUpMs)
        {
            stopTimer();
            return;
        }

        // Until the window manager has framed the window, the framework's idea of its place
        // is the place asked for, whatever the window manager does with it.
        if (! peer->getFrameSizeIfPresent())
            return;

        if (framedMs == 0)
            framedMs = now;
        // A window manager that keeps it elsewhere (off a screen that has gone, say) is asked
        // twice at most.
        if (now - framedMs > watchFramedMs)
            stopTimer();
        else if (window.getPosition() != wanted && moves < maxMoves)
        {
            ++moves;
            window.setTopLeftPosition (wanted);
        }
    }

    KVLaunchWindow& window;
    juce::Point<int> wanted;
    juce::uint32 startedMs = 0, framedMs = 0;
    int moves = 0;
};

KVLaunchWindow::KVLaunchWindow (juce::ApplicationCommandManager& manager)
    : juce::DocumentWindow ("Korvanthell ZOR", KVAppColours::TabContentBackground.withAlpha ((juce::uint8) 0),
                            juce::DocumentWindow::allButtons, true),
      commandManager (manager), self (this), placeKeeper (std::make_unique<PlaceKeeper> (*this))
{
    setTitleBarTextCentred (true);
    setOpaque (true);

    // The native title bar first: switching later would keep the window's size and hand the
    // framework's own frame to the content, which would then be larger than asked.
    setUsingNativeTitleBar (true);

    // The commands' menu bar along the window's top, above the content.
    menuModel = std::make_unique<MainMenuModel> (commandManager);
    setMenuBar (menuModel.get());

    auto* content = new KVLaunchWindowInterface();
    content->setSize (contentWidth, contentHeight);
    setContentOwned (content, true);

    // Every popup menu of the application is drawn on this colour.
    getLookAndFeel().setColour (juce::PopupMenu::backgroundColourId, juce::Colours::whitesmoke);

    setResizable (true, false);
    centreWithSize (getWidth(), getHeight());

    auto userArea = juce::Rectangle<int> (minimumWidth, minimumHeight);
    if (auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        userArea = display->userArea;
    setResizeLimits (minimumWidth, minimumHeight,
                     juce::jmax (minimumWidth, userArea.getWidth()), juce::jmax (minimumHeight, userArea.getHeight()));

    if (auto* listener = statusPopupListener())
        addComponentListener (listener);
}

KVLaunchWindow::~KVLaunchWindow()
{
    if (auto* listener = statusPopupListener())
        removeComponentListener (listener);

    setMenuBar (nullptr);
    clearContentComponent();
}

KVLaunchWindowInterface* KVLaunchWindow::getInterface() const
{
    return dynamic_cast<KVLaunchWindowInterface*> (getContentComponent());
}

void KVLaunchWindow::closeButtonPressed()
{
    // Without an icon on the desktop nothing could bring a hidden window back: closing quits,
    // after asking while tasks still run (the rows of failed tasks do not run).
    const auto* statusItem = StatusItem::getInstanceWithoutCreating();
    if (statusItem == nullptr || ! statusItem->isInTray())
    {
        const auto* tasks = TaskPanel::getInstanceWithoutCreating();
        if (tasks != nullptr && tasks->getNumActive() > 0
             && KVAlertPresenter::get().ask (juce::MessageBoxIconType::QuestionIcon, "Quit Korvanthell ZOR",
                                             "Tasks are still running. Quit anyway?", { "Quit", "Cancel" }) != 0)
            return;

        if (auto* application = juce::JUCEApplicationBase::getInstance())
            application->systemRequestedQuit();
        return;
    }

    setVisible (false);
    DockIconManager::setDockIconVisible (false);
    juce::Component::unfocusAllComponents();
}

void KVLaunchWindow::setVisible (bool shouldBeVisible)
{
    // A window manager that lets go of a hidden window puts it where its frame was (a title
    // bar higher), and the framework takes that for the window's place. Shown again, the
    // window manager would frame it there, higher each time, or, finding no place asked for,
    // put it wherever it likes. The place it had is asked for again before it shows.
    if (! shouldBeVisible && isVisible() && isOnDesktop())
        placeWhenHidden = getBounds();
    else if (shouldBeVisible && ! isVisible() && ! placeWhenHidden.isEmpty())
        setBounds (placeWhenHidden);

    // A hidden window gives its native window up, and gets a new one as it shows again: the
    // framework wakes the program at the display's refresh rate for every native window it
    // has, shown or not, and an idle client with its window closed to the tray is to cost
    // nothing. The new one asks the window manager for its frame's old place, since a window
    // manager puts a new window by its own rules otherwise.
    // (The window is made on the desktop; only hiding takes it off.)
    const bool newNativeWindow = shouldBeVisible && ! isOnDesktop();
    const auto place = getPosition();
    if (newNativeWindow)
    {
        const auto frameTopLeft = place - juce::Point<int> (frameWhenHidden.getLeft(), frameWhenHidden.getTop());
        setTopLeftPosition (frameTopLeft);
        addToDesktop();
        KVWindowPlacement::askToBeFramedAt (*this, frameTopLeft);
    }

    juce::DocumentWindow::setVisible (shouldBeVisible);

    if (newNativeWindow)
        placeKeeper->keep (place);

    if (! shouldBeVisible && isOnDesktop())
    {
        placeKeeper->stop();
        frameWhenHidden = {};
        if (auto* peer = getPeer())
            if (const auto frame = peer->getFrameSizeIfPresent())
                frameWhenHidden = *frame;
        removeFromDesktop();
        KVPointerPoll::stopOnceSettled();
    }
}

void KVLaunchWindow::setVisibleWithDock (bool visible)
{
    juce::MessageManager::callAsync ([window = self, visible]
    {
        if (window == nullptr)
            return;

        window->setVisible (visible);
        DockIconManager::setDockIconVisible (visible);
        if (! visible)
            return;

        window->setMinimised (false);
        juce::Process::makeForegroundProcess();
        window->toFront (true);
        window->grabKeyboardFocus();
    });
}
