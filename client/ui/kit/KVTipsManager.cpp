/*
 * Leads a person through one sequence of tips per tab by laying a pin and a transparent overlay on
 * the control or area each tip is about. The active tab's place in its sequence gives the current
 * tip, whose text id is looked up among the registered anchors; the anchor found becomes
 * currentAnchor, and updatePinPosition turns it into bounds inside the host. start() needs the
 * switch on and a host, while anchors may arrive before or after it. For a component anchor a
 * watcher hides, shows and places the pin again as the view changes, until stop() takes everything
 * down.
 */
#include "client/ui/kit/KVTipsManager.h"

#include "client/model/db/UserDatabase.h"
#include "client/model/db/DBWrapper.h"
#include "client/ui/kit/KVPopupDialog.h"
#include "client/ui/kit/KVTipContentComponent.h"
#include "client/ui/kit/KVTipPinComponent.h"
#include "platform/KVUtf8.h"

JUCE_IMPLEMENT_SINGLETON (KVTipsManager)

namespace
{
    const juce::String crlf ("\r\n");

    juce::String lines (std::initializer_list<const char*> parts)
    {
        juce::StringArray all;
        for (auto* p : parts)
            all.add (KVUtf8::text (p));
        // The break goes between the parts only: three parts give two breaks, and the text does
        // not end in an empty line.
        return all.joinIntoString (crlf);
    }

    /** The launch window's content when the application shows it. */
    juce::Component* findLaunchWindowContent()
    {
        auto& desktop = juce::Desktop::getInstance();
        // A window with the right name but no content yet is passed over, so the result can be
        // null even while the window exists; start() then does nothing.
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* window = dynamic_cast<juce::ResizableWindow*> (desktop.getComponent (i)))
                if (window->getName() == "Korvanthell ZOR" && window->getContentComponent() != nullptr)
                    return window->getContentComponent();
        return nullptr;
    }
}

//==============================================================================
KVTippableComponent::KVTippableComponent (juce::Rectangle<int> anchorArea, const juce::String& id)
    : area (anchorArea), strId (id)
{
}

// The area is only a snapshot of the bounds at registration; placing the pin asks the component
// itself. A null component still makes a component anchor, which findAnchor treats like one whose
// control was deleted and never returns.
KVTippableComponent::KVTippableComponent (juce::Component* anchorComponent)
    : area (anchorComponent != nullptr ? anchorComponent->getBounds() : juce::Rectangle<int>()),
      component (anchorComponent),
      strId (anchorComponent != nullptr ? anchorComponent->getComponentID() : juce::String()),
      isComponent (true)
{
}

// The id is passed in rather than taken from the component, so several parts of one component,
// such as the columns of a header, can each serve a tip of their own.
KVTippableComponent::KVTippableComponent (juce::Component* anchorComponent, std::function<juce::Rectangle<int>()> partOfComponent,
                                          const juce::String& id)
    : area (anchorComponent != nullptr ? anchorComponent->getBounds() : juce::Rectangle<int>()),
      component (anchorComponent),
      strId (id),
      part (std::move (partOfComponent)),
      isComponent (true)
{
}

// A given function is called without a look at the component, so the callers here first make sure
// that the component still exists. The function runs anew on each call, which is how the pin
// follows a column that was resized or moved.
juce::Rectangle<int> KVTippableComponent::partInComponent() const
{
    if (part)
        return part();
    return component != nullptr ? component->getLocalBounds() : juce::Rectangle<int>();
}

//==============================================================================
/** Follows the current anchor's component: moved, resized, shown or hidden, and the end of
    each animation of the pin. Views that come in front of the anchor (a wizard over a table)
    tell nobody, so it also looks again a few times a second, while the anchor's window shows
    (hidden, it hears of being shown again). */
class KVTipsManager::CTipComposVisibiliryManager : public juce::ComponentMovementWatcher,
                                                   public juce::ChangeListener,
                                                   private juce::Timer
{
public:
    CTipComposVisibiliryManager (KVTipsManager& m, juce::Component* c)
        : juce::ComponentMovementWatcher (c), manager (m), watched (c)
    {
        // The animator tells its listeners when an animation starts as well as when it ends, and
        // keeps a plain pointer to each, so the destructor has to take this one off again.
        manager.animator.addChangeListener (this);
        followSight();
    }

    ~CTipComposVisibiliryManager() override
    {
        stopTimer();
        manager.animator.removeChangeListener (this);
    }

    juce::Component* getWatched() const { return watched.getComponent(); }
    bool isLooking() const { return isTimerRunning(); }

    void componentMovedOrResized (bool, bool) override { refresh(); }
    // A new or lost window changes only whether the timer should run; the pin itself is looked at
    // on the next tick.
    void componentPeerChanged() override               { followSight(); }
    void componentVisibilityChanged() override         { followSight(); refresh(); }

    void changeListenerCallback (juce::ChangeBroadcaster*) override
    {
        if (! manager.animator.isAnimating())
            refresh();
    }

private:
    void timerCallback() override   { followSight(); refresh(); }

    /** Looks a few times a second while the anchor and all that holds it are visible in a
        window on the desktop (a minimised one too: nothing tells of its coming back). */
    void followSight()
    {
        // One hidden parent is enough to stop looking, and so is a tree that is not in a desktop
        // window. A deleted component leaves this false, which stops the timer too.
        bool visible = false;
        if (auto* c = watched.getComponent())
        {
            visible = c->getTopLevelComponent()->isOnDesktop();
            for (auto* p = c; p != nullptr && visible; p = p->getParentComponent())
                visible = p->isVisible();
        }

        // A running timer is left alone: starting it again would begin the 250 ms anew, and
        // frequent visibility changes could keep putting the next look off.
        if (! visible)
            stopTimer();
        else if (! isTimerRunning())
            startTimer (250);
    }

    void refresh()
    {
        auto* c = watched.getComponent();
        auto* anchor = manager.currentAnchor;
        if (c == nullptr || anchor == nullptr)
            return;

        // Visibility is set even during an animation, but the position is not: placing the pin now
        // would fight the animator, whose end brings another refresh through
        // changeListenerCallback.
        const bool seen = manager.isOnScreen (*anchor);
        manager.showPinAndOverlay (seen);
        if (seen && ! manager.animator.isAnimating())
            manager.updatePinPosition (false);
    }

    KVTipsManager& manager;
    juce::Component::SafePointer<juce::Component> watched;
};

//==============================================================================
bool KVTipsManager::isLookingAtTheAnchor() const
{
    return watcher != nullptr && watcher->isLooking();
}

KVTipsManager::KVTipsManager()
{
    // -1 means that a tab was never started. Its first tip is reached either by moveToNextTip
    // raising the place to 0 or by activeTabChanged setting it to 0.
    std::fill (std::begin (tipPositions), std::end (tipPositions), -1);

    // The order handed to each tip is the size of its sequence before it is added, so it equals
    // the tip's index: the first tip of a tab gets 0, the sixth 5. hasTipToShowAfter relies on
    // this. The tab indexes the array unchecked and must stay below numTabsWithTips.
    auto add = [this] (int tab, const char* id, const char* title, const juce::String& text, bool clicks) {
        auto& sequence = tipsByTab[tab];
        sequence.emplace_back (KVTip::TabType (tab), (long) sequence.size(), id, title, text, clicks);
    };

    add (1, "Start new project button", "Start a new project",
         "This will allow you to create a new cloud project and to add the first files into it", false);
    add (1, "Register project manually button", "Add files to an existing project",
         "This option allows you to add project files into an existing cloud project", false);
    add (1, "Files table: name", "Project files",
         lines ({ "-  In this table you can see all the projects found by the app; ",
                  "- If the files are not in the cloud yet, clicking on it will show options to push it to an existing project; ",
                  "- Double clicking will open the files in the corresponding application." }), false);
    add (1, "Files table: location", "The files location",
         lines ({ "-  This column displays the current directory of the project; ",
                  "- Double click on a location to open the window and show the files. " }), true);
    add (1, "Files table: status", "Tracking status",
         lines ({ "-  This column shows the current tracking status of your files;",
                  "- \"Track\" will create a cloud project and push the changes only when you manually request it;",
                  "- \"Backup\" will create a cloud and push the changes as soon as you saves your changes in your software;",
                  "- You can disable the tracking at anytime by switching to \"OFF\"" }), true);
    add (1, "Files table: project", "The cloud project",
         lines ({ "-  This column displays the name of the project your files are attached to; ",
                  "- If the file is not tracked, you can click to add the files to an existing project; ",
                  "- If the files are tracked, clicking will lead to the actual project view" }), false);
    add (notificationsTabType, "First notification area", "How notifications works",
         lines ({ "-  Click on a notification to view the content; ",
                  "- Right click on a notification to mark it as read, it will disappear from the list" }), false);

    // Without a database connection the switch keeps its default, which is on.
    if (auto* connection = userDatabaseConnection())
        showTips = DBWrapper (connection).GetShowTipsSetting();
}

KVTipsManager::~KVTipsManager()
{
    // Pin, overlay and watcher go while the animator and the anchors still exist, whatever order
    // the members are destroyed in afterwards.
    stop();
    clearSingletonInstance();
}

void KVTipsManager::setShowTips (bool show)
{
    // The new value holds for this run even when there is no connection to save it. Switching off
    // does not remove a pin that is already up; that takes a call to stop().
    showTips = show;
    if (auto* connection = userDatabaseConnection())
        DBWrapper (connection).SetShowTipsSetting (show);
}

void KVTipsManager::setHost (juce::Component* launchWindowContent)
{
    host = launchWindowContent;
}

juce::Component* KVTipsManager::getHost() const
{
    // The host is held by a safe pointer, so once a given host is deleted the search on the
    // desktop takes over again.
    if (auto* given = host.getComponent())
        return given;
    return findLaunchWindowContent();
}

int KVTipsManager::getTipPosition (int tabType) const
{
    return hasPosition (tabType) ? tipPositions[tabType] : -1;
}

const std::vector<KVTip>& KVTipsManager::getTips (int tabType) const
{
    // The method returns a reference, so a tab without tips needs an empty sequence that outlives
    // the call. Tab types 8 to 10 have a place but end up here.
    static const std::vector<KVTip> none;
    return tabType >= 0 && tabType < numTabsWithTips ? tipsByTab[tabType] : none;
}

const KVTip* KVTipsManager::getCurrentTip() const
{
    const auto& sequence = getTips (activeTab);
    const int place = getTipPosition (activeTab);
    // Null both before the start (-1) and after the end: with six tips, places 0 to 5 give a tip
    // and 6 gives none. The pointer stays valid because the sequences are filled only in the
    // constructor.
    return place >= 0 && place < (int) sequence.size() ? &sequence[(size_t) place] : nullptr;
}

bool KVTipsManager::hasAnchorFor (const juce::String& strId) const
{
    // Anchors whose component has since been deleted count here too, unlike in findAnchor.
    for (auto* anchor : anchors)
        if (anchor->strId == strId)
            return true;
    return false;
}

bool KVTipsManager::moveAreaAnchor (const juce::String& strId, juce::Rectangle<int> area)
{
    bool found = false, current = false;
    // Several area anchors may share the id, and each of them gets the new area. An unchanged area
    // still counts as found but does not place the pin again.
    for (auto* anchor : anchors)
        if (anchor->strId == strId && ! anchor->isComponentAnchor())
        {
            found = true;
            if (anchor->area != area)
            {
                anchor->area = area;
                current = current || anchor == currentAnchor;
            }
        }

    if (current && pin != nullptr)
        updatePinPosition (false);
    return found;
}

void KVTipsManager::addComponent (KVTippableComponent* anchor)
{
    if (anchor == nullptr)
        return;

    anchors.add (anchor);

    const auto* tip = getCurrentTip();
    if (pin != nullptr && currentAnchor == nullptr && tip != nullptr && tip->getStrId() == anchor->strId)
    {
        // The anchor is looked up rather than taken from the argument, because the new one may
        // have lost its component already, and findAnchor would refuse it.
        currentAnchor = findTippableComponent();
        watchCurrentAnchor();
        updatePinPosition (false);
    }
}

void KVTipsManager::showPinAndOverlay (bool show)
{
    if (pin != nullptr)
        pin->setVisible (show);
    if (overlay != nullptr)
        overlay->setVisible (show);
}

void KVTipsManager::start()
{
    if (! showTips)
        return;

    auto* parent = getHost();
    if (parent == nullptr)
        return;

    // The watcher goes first so that the cancelled animations cannot reach it. Passing false
    // leaves the pin where it is instead of sending it to its destination, as it is about to be
    // replaced.
    watcher.reset();
    animator.cancelAllAnimations (false);

    // On a second start the old overlay is destroyed here, before the old pin it holds as a mouse
    // listener. The new pin is brought to the front after the overlay and so lies above it; clicks
    // on either reach the pin.
    overlay = std::make_unique<juce::Component> ("tipsOverlay");
    parent->addChildComponent (*overlay);
    overlay->toFront (true);

    pin = std::make_unique<KVTipPinComponent> (*this);
    parent->addChildComponent (*pin);
    pin->toFront (true);
    overlay->addMouseListener (pin.get(), true);

    firstPlacement = true;
    currentAnchor = nullptr;

    // Pin and overlay now exist but stay hidden, so a later activeTabChanged to a tab with tips
    // can place them without another start.
    if (getTips (activeTab).empty())
        return;

    showPinAndOverlay (true);

    // A tab with tips always has a place in its sequence.
    auto& place = tipPositions[activeTab];
    // When activeTabChanged ran before the start, the place is already 0 and this branch is
    // skipped. With six tips, places 0 to 4 then resume where they were, while 5 (the last tip)
    // and 6 (past the end) go back to 0.
    if (place < 0)
    {
        // The first tip of a fresh start waits for its view to come on screen.
        moveToNextTip (false);
        return;
    }

    // A new start after the last tip begins again.
    if (place >= (int) getTips (activeTab).size() - 1)
        place = 0;

    currentAnchor = findTippableComponent();
    watchCurrentAnchor();
    updatePinPosition (true);
}

void KVTipsManager::stop()
{
    watcher.reset();
    animator.cancelAllAnimations (false);

    // The overlay holds a plain pointer to the pin, so the pin must leave its listeners before it
    // is destroyed.
    if (overlay != nullptr && pin != nullptr)
        overlay->removeMouseListener (pin.get());

    pin.reset();
    overlay.reset();
    currentAnchor = nullptr;
}

void KVTipsManager::watchCurrentAnchor()
{
    watcher.reset();
    // Area anchors get no watcher, since they have no component to follow; moveAreaAnchor moves
    // the pin for them.
    if (currentAnchor != nullptr && currentAnchor->isComponentAnchor() && currentAnchor->component != nullptr)
        watcher = std::make_unique<CTipComposVisibiliryManager> (*this, currentAnchor->component.getComponent());
}

void KVTipsManager::nextTip()
{
    moveToNextTip (true);
}

// Raises the active tab's place by one, finds the anchor of the tip there and moves the pin to it,
// or ends the tips when there is none. Ending destroys the pin, and the pin's own mouseUp gets
// here through nextTip(), so a caller must not use the pin after this returns.
void KVTipsManager::moveToNextTip (bool passOverUnseen)
{
    if (pin == nullptr)
        return;

    // A tip whose view a person cannot see now (the files table while the empty screen stands
    // in its place) would leave a hidden pin and nothing to click: the walk goes past it.
    if (hasPosition (activeTab))
    {
        auto& place = tipPositions[activeTab];
        const auto& sequence = getTips (activeTab);
        ++place;
        // With the place at 1 and the anchors of tips 2 to 5 all out of sight, the place runs on
        // to 6, which is past the end, and the tips stop. The next start then begins at 0.
        while (passOverUnseen && place >= 0 && place < (int) sequence.size() && ! canBeSeen (sequence[(size_t) place]))
            ++place;
    }

    const int place = getTipPosition (activeTab);
    currentAnchor = place >= 0 && place < (int) getTips (activeTab).size() ? findTippableComponent() : nullptr;

    watchCurrentAnchor();

    // Being placeable asks less than being seen: a live component that is hidden now still counts,
    // and its pin waits hidden until the watcher finds it in view. An area must have a width and a
    // height.
    const bool placeable = currentAnchor != nullptr
                           && ((currentAnchor->isComponentAnchor() && currentAnchor->component != nullptr)
                               || (! currentAnchor->isComponentAnchor() && currentAnchor->area.getWidth() > 0
                                   && currentAnchor->area.getHeight() > 0));
    if (placeable)
        updatePinPosition (true);
    else
        stop();
}

void KVTipsManager::activeTabChanged (int tabIndex)
{
    activeTab = tabIndex + 1;

    // Each tab keeps its own place, so coming back to a tab returns to the tip it was at. A tab
    // whose tips have run out has no current tip, and updatePinPosition hides the pin there.
    if (hasPosition (activeTab) && tipPositions[activeTab] < 0)
        tipPositions[activeTab] = 0;

    currentAnchor = findTippableComponent();
    if (pin != nullptr)
        watchCurrentAnchor();
    updatePinPosition (false);
}

KVTippableComponent* KVTipsManager::findTippableComponent() const
{
    const auto* tip = getCurrentTip();
    if (tip == nullptr)
        return nullptr;

    return findAnchor (tip->getStrId());
}

KVTippableComponent* KVTipsManager::findAnchor (const juce::String& strId) const
{
    // A control that has been deleted (a view built anew registers its controls again)
    // anchors nothing.
    for (auto* anchor : anchors)
        if (anchor->strId == strId && (! anchor->isComponentAnchor() || anchor->component != nullptr))
            return anchor;

    return nullptr;
}

// Stricter than isOnScreen: that takes an area anchor as seen whatever its size, while here an
// empty area, or an empty part of a component, has nothing to point at.
bool KVTipsManager::canBeSeen (const KVTip& tip) const
{
    const auto* anchor = findAnchor (tip.getStrId());
    if (anchor == nullptr)
        return false;
    if (! anchor->isComponentAnchor())
        return anchor->area.getWidth() > 0 && anchor->area.getHeight() > 0;
    return isOnScreen (*anchor) && ! anchor->partInComponent().isEmpty();
}

bool KVTipsManager::hasTipToShowAfter (const KVTip& tip) const
{
    const auto& sequence = getTips ((int) tip.getTabType());
    // The search starts at the tip after this one: order 2 in a sequence of six looks at places 3,
    // 4 and 5. The lower bound of 0 keeps a negative order from becoming a huge unsigned index.
    for (auto place = (size_t) juce::jmax ((juce::int64) 0, tip.getOrder() + 1); place < sequence.size(); ++place)
        if (canBeSeen (sequence[place]))
            return true;
    return false;
}

void KVTipsManager::updatePinPosition (bool animate)
{
    auto* parent = getHost();
    if (pin == nullptr || overlay == nullptr || parent == nullptr)
        return;

    if (getCurrentTip() == nullptr)
    {
        showPinAndOverlay (false);
        return;
    }

    if (watcher != nullptr && watcher->getWatched() != nullptr && currentAnchor != nullptr)
        showPinAndOverlay (isOnScreen (*currentAnchor));

    // A tip whose anchor is not there (yet) shows no pin: it would point at another tab's place.
    if (currentAnchor == nullptr)
    {
        showPinAndOverlay (false);
        return;
    }

    juce::Rectangle<int> area;
    if (currentAnchor->isComponentAnchor())
    {
        auto* c = currentAnchor->component.getComponent();
        // An anchor out of sight keeps the pin's old bounds; the watcher calls again once it is
        // back in view.
        if (c == nullptr || ! isOnScreen (*currentAnchor))
            return;
        area = parent->getLocalArea (c, currentAnchor->partInComponent());
    }
    else
    {
        area = currentAnchor->area;
    }

    // Centres the pin on the area: for an area at (100, 50) of 200 by 30 and a pin of 40 by 40, x
    // is 100 + 100 - 20 = 180 and y is 50 + 15 - 20 = 45.
    const auto bounds = juce::Rectangle<int> ((int) (area.getX() + area.getWidth() / 2 - pin->getWidth() * 0.5),
                                              (int) (area.getY() + area.getHeight() / 2 - pin->getHeight() * 0.5),
                                              pin->getWidth(), pin->getHeight());

    // The first placement after a start jumps even when an animation is asked for, because the pin
    // has no earlier place to glide from. Later ones take 1500 ms.
    if (! firstPlacement && animate)
    {
        animator.animateComponent (pin.get(), bounds, 1.0f, 1500, true, 0.0, 0.0);
    }
    else
    {
        firstPlacement = false;
        pin->setBounds (bounds);
        showPinAndOverlay (true);
    }

    overlay->setBounds (area);
}

bool KVTipsManager::isOnScreen (const KVTippableComponent& anchor) const
{
    if (! anchor.isComponentAnchor())
        return true;

    auto* c = anchor.component.getComponent();
    auto* parent = getHost();
    if (c == nullptr || parent == nullptr || ! c->isShowing())
        return false;

    // From the anchor up to the launch window's content: the point stays inside every view on
    // the way (a viewport scrolls it away, a view clips it), and no shown sibling lies over it.
    // The tip's own call-out does not count: it goes as the person presses one of its buttons.
    auto point = anchor.partInComponent().getCentre();
    // The point is in the coordinates of the current level. An anchor at the host itself skips the
    // loop and counts as seen; one that is not inside the host runs out of parents and does not.
    for (auto* level = c; level != parent; level = level->getParentComponent())
    {
        auto* above = level->getParentComponent();
        if (above == nullptr || ! level->getLocalBounds().contains (point))
            return false;

        // Now the point is in the parent's coordinates, as the siblings' bounds are: (10, 25) in a
        // view at (0, 100) becomes (10, 125). Children with a higher index lie in front, so only
        // those are checked, and by their bounds alone: a see-through one covers the anchor as
        // well.
        point += level->getPosition();
        for (int i = above->getIndexOfChildComponent (level) + 1; i < above->getNumChildComponents(); ++i)
        {
            auto* sibling = above->getChildComponent (i);
            if (sibling != pin.get() && sibling != overlay.get() && sibling != tipPopup.getComponent()
                && sibling->isVisible() && sibling->getBounds().contains (point))
                return false;
        }
    }
    return true;
}

void KVTipsManager::openCurrentTip()
{
    auto* parent = getHost();
    const auto* tip = getCurrentTip();
    if (pin == nullptr || parent == nullptr || tip == nullptr)
        return;

    auto content = std::make_unique<KVTipContentComponent> (*this, *tip);
    // The width has to be set first, since updateHeight lays the text out at the current width;
    // the 270 is only a starting height.
    content->setSize (300, 270);
    content->updateHeight();

    if (tip->getFlag() && currentAnchor != nullptr && currentAnchor->isComponentAnchor())
        if (auto* button = dynamic_cast<juce::Button*> (currentAnchor->component.getComponent()))
            button->triggerClick();

    auto& popup = KVPopupDialog::launchAsynchronously (content.release(), pin->getBounds(), parent);
    popup.setColour (KVPopupDialog::backgroundColourId, juce::Colours::white);
    popup.setColour (KVPopupDialog::outlineColourId, juce::Colours::grey);
    // Remembered so that isOnScreen does not take the call-out for a view covering the anchor,
    // which would hide the pin it points at. The safe pointer turns null when the call-out is
    // deleted.
    tipPopup = &popup;
    pin->watchPopup (popup);
}
