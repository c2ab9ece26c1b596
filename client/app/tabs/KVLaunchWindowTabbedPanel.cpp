/*
 * Runs the column of button bars and the single content shown beside it. A layer number is an
 * index into bars, a content is found in contents under its (layer, index) key, and layerStack
 * records the way back from the current layer. pushLayer and popLayer put the right bar in the
 * viewport first and then call setActiveTab, which replaces the child of contentArea and lays the
 * panel out again. Clicks arrive in buttonClicked and are routed by button type. The mouse methods
 * share draggedButton, which stays null unless mouseDown accepted the drag.
 */
#include "client/app/tabs/KVLaunchWindowTabbedPanel.h"

#include "client/app/KVLWMenuForMessagesComponent.h"
#include "client/ui/chat/files/KVLaunchWindowWorkspaceFileViewMenu.h"
#include "client/app/tabs/KVLWTabButtonsBar.h"
#include "client/app/tabs/KVLaunchWindowTabBarButton.h"
#include "client/app/tabs/KVLaunchWindowTabContentComponent.h"
#include "client/ui/chat/KVChatTab.h"
#include "client/ui/chat/KVInvitesTab.h"
#include "client/ui/kit/KVAppColours.h"
#include "client/ui/kit/KVTipsManager.h"
#include "client/ui/library/KVSoundLibraryPlayerBar.h"
#include "client/ui/projects/KVLoadProjectTab.h"

#include <algorithm>

namespace
{
    constexpr int fadeMs = 350;
    // The sound-library layer of the launch window: its bar holds side buttons, not tabs.
    constexpr long soundLibraryLayer = 1;
}

KVLWTabbedPanelContentComponent::KVLWTabbedPanelContentComponent()
{
    // paint must go on filling the whole area, since an opaque component gets nothing drawn behind
    // it.
    setOpaque (true);
}

void KVLWTabbedPanelContentComponent::paint (juce::Graphics& g)
{
    g.fillAll (KVAppColours::TabContentBackground);
}

KVLWTabbedPanelViewport::KVLWTabbedPanelViewport()
{
    // Only the vertical scroll bar may appear: a bar is always made as wide as the column but can
    // be taller than it.
    setScrollBarsShown (true, false, false, false);
}

void KVLWTabbedPanelViewport::resized()
{
    // The framework's own layout of the shown bar and the scroll bar still applies.
    juce::Viewport::resized();
}

KVLaunchWindowTabbedPanel::KVLaunchWindowTabbedPanel()
{
    // Both menus start hidden. They are added before the viewport, so they lie behind it until
    // something brings them forward.
    addChildComponent (KVLWMenuForMessagesComponent::getInstance());
    addChildComponent (KVLaunchWindowWorkspaceFileViewMenu::getInstance());

    dragger = std::make_unique<juce::ComponentDragger>();

    viewport = std::make_unique<KVLWTabbedPanelViewport>();
    viewport->setName ("tabBarsViewport");
    addAndMakeVisible (*viewport);

    contentArea = std::make_unique<KVLWTabbedPanelContentComponent>();
    contentArea->setName ("activeTabContent");
    addAndMakeVisible (*contentArea);

    playerBar = std::make_unique<KVSoundLibraryPlayerBar> (false);
    // The panel has no size yet, so only the height counts here; resized gives the bar its real
    // width.
    playerBar->setSize (getWidth(), playerBarHeight);
    addAndMakeVisible (*playerBar);
}

// The order matters: everything held by bars or a unique_ptr must be gone before the last loop,
// which deletes whatever children remain. Left in place, such a child would be deleted twice.
KVLaunchWindowTabbedPanel::~KVLaunchWindowTabbedPanel()
{
    for (auto& [where, content] : contents)
        if (where.first != 0 && where.second != 0)
            delete content;
    contents.clear();

    // Detaches the shown bar without deleting it, because bars owns it.
    viewport->setViewedComponent (nullptr, false);
    if (auto* area = contentArea.get())
        area->removeAllChildren();

    draggedButton = nullptr;
    bars.clear();
    // The player bar may be sitting in another component at this moment, so it is taken out of
    // whichever parent it has.
    if (playerBar != nullptr && playerBar->getParentComponent() != nullptr)
        playerBar->getParentComponent()->removeChildComponent (playerBar.get());
    playerBar.reset();
    dragger.reset();
    contentArea.reset();
    viewport.reset();

    // The chat side menu outlives the panel (the application deletes it); every other child
    // goes with the panel, the workspace file-view menu among them.
    if (auto* chatMenu = KVLWMenuForMessagesComponent::getInstanceWithoutCreating())
        removeChildComponent (chatMenu);

    // A component removes itself from its parent as it is destroyed, so the child count falls with
    // each delete and the loop ends.
    while (getNumChildComponents() > 0)
        delete getChildComponent (0);
}

//==============================================================================
long KVLaunchWindowTabbedPanel::addLayer()
{
    const auto layer = addTabBar();
    // The first layer becomes the bottom of the stack at once. Later layers wait for pushLayer.
    if (layerStack.empty())
        pushLayer ((unsigned long) layer);
    return layer;
}

// Creates a bar without entering it. The returned number is its place in bars and serves as the
// layer number everywhere else.
long KVLaunchWindowTabbedPanel::addTabBar()
{
    auto* bar = new KVLWTabButtonsBar (*this);
    bar->setButtonsHeight (KVLWTabButtonsBar::DEFAULT_BUTTONS_HEIGHT);
    bar->setListener (this);
    // At least as tall as the panel, so a short bar fills the column and a long one scrolls: with
    // a panel of 600, a best height of 400 gives 600 and one of 900 gives 900.
    bar->setSize (columnWidth, juce::jmax (getHeight(), (int) bar->calculateBestHeight()));
    bars.add (bar);
    addChildComponent (bar);
    return bars.size() - 1;
}

// Only layer 0 gets a tab button, and there the index is that of the button. On other layers the
// content is stored at index 0 without a button, so a second content added to layer 2 takes the
// place of the first at (2, 0).
long KVLaunchWindowTabbedPanel::addTab (long layer, KVLaunchWindowTabContentComponent* content)
{
    if (layer < 0 || layer >= bars.size() || content == nullptr)
        return -1;

    long index = 0;
    if (layer == 0)
    {
        auto* bar = bars.getUnchecked ((int) layer);
        auto* button = bar->addButton (content->getButtonText(), content->getButtonImage(), -1, content);
        button->setButtonType (KVLaunchWindowTabBarButton::ButtonTab);
        index = bar->indexOfButton (button);
    }

    contents[{ layer, index }] = content;
    return index;
}

KVLaunchWindowTabBarButton* KVLaunchWindowTabbedPanel::addButton (unsigned long layer, const juce::String& text,
                                                                  const juce::Image& image,
                                                                  KVLaunchWindowTabContentComponent* delegate, int position)
{
    // The layer is unsigned, so a negative number passed in becomes a huge one and is refused here
    // too.
    if (layer >= (unsigned long) bars.size())
        return nullptr;

    auto* button = bars.getUnchecked ((int) layer)->addButton (text, image, position, delegate);
    button->setButtonType (KVLaunchWindowTabBarButton::ButtonOnly);
    return button;
}

KVLaunchWindowTabBarButton* KVLaunchWindowTabbedPanel::createTabBarButton (const juce::String& text, KVLWTabButtonsBar& bar,
                                                                           const juce::Image& image,
                                                                           KVLaunchWindowTabContentComponent* delegate)
{
    return new KVLaunchWindowTabBarButton (text, bar, image, delegate);
}

int KVLaunchWindowTabbedPanel::getNumBars() const
{
    return bars.size();
}

KVLWTabButtonsBar* KVLaunchWindowTabbedPanel::getBar (long layer) const
{
    return layer >= 0 && layer < bars.size() ? bars.getUnchecked ((int) layer) : nullptr;
}

KVLaunchWindowTabContentComponent* KVLaunchWindowTabbedPanel::GetContentComponent (long layer, long index) const
{
    const auto found = contents.find ({ layer, index });
    return found != contents.end() ? found->second : nullptr;
}

//==============================================================================
void KVLaunchWindowTabbedPanel::showBarOf (long layer)
{
    // Makes the layer current as well as visible, so callers can rely on currentLayer straight
    // afterwards. A bad layer changes nothing.
    auto* bar = getBar (layer);
    if (bar == nullptr)
        return;

    bar->setVisible (true);
    currentLayer = layer;
    // The false keeps the viewport from deleting the bar when another one replaces it.
    viewport->setViewedComponent (bar, false);
    bar->setSize (columnWidth, juce::jmax (getHeight(), (int) bar->calculateBestHeight()));
}

void KVLaunchWindowTabbedPanel::hideBarOf (long layer)
{
    if (auto* bar = getBar (layer))
        bar->setVisible (false);
}

// Enters a layer, which may already be on the stack. From [0], pushing 1 adds a back button to bar
// 1 and gives [0, 1]; pushing 1 again gives [0, 1, 1] with no second back button, since the layer
// was not entered from another.
void KVLaunchWindowTabbedPanel::pushLayer (unsigned long layerNumber)
{
    if (layerNumber >= (unsigned long) bars.size())
        return;

    const auto layer = (long) layerNumber;
    const bool enteredFromAnother = ! layerStack.empty() && layerStack.back() != layer;

    // A layer already on the stack gets no further back button. This test must run before the
    // push, or the layer would always be found.
    if (enteredFromAnother && std::find (layerStack.begin(), layerStack.end(), layer) == layerStack.end())
        getBar (layer)->addBackButton();

    if (enteredFromAnother)
        hideBarOf (layerStack.back());

    layerStack.push_back (layer);
    showBarOf (layer);

    auto* bar = getBar (layer);
    if (layer != soundLibraryLayer)
    {
        setActiveTab (layer, (long) bar->getActiveTabButtonIndex(), false);
        return;
    }

    // The sound library has one content for all its side buttons: entering it fades that in
    // and keeps the side button that was active when the layer was last left.
    const auto remembered = bar->getActiveTabButtonIndex();
    // fadeIn skips a component that is already fully visible, so the content is hidden first.
    if (auto* content = GetContentComponent (layer, 0))
        content->setVisible (false);
    // This sets the bar's active index to 0, which is why the remembered index is put back on the
    // next line.
    setActiveTab (layer, 0, true);
    bar->setActiveTabButtonIndex (remembered);
}

// Leaves the top layer. From [0, 1, 1] with layer 1 shown, the first pop gives [0, 1]; bar 1 then
// loses its back button, bar 0 is shown, and the second pop leaves [0]. The bottom layer itself
// can never be left.
void KVLaunchWindowTabbedPanel::popLayer()
{
    if (layerStack.size() < 2)
        return;

    // Noted before the extra pop below, which may take the last trace of this layer off the stack.
    const auto leaving = layerStack.back();

    // The "Sound Library" button pushes its layer twice per click: one "< Back" removes both.
    if (currentLayer == soundLibraryLayer)
        layerStack.pop_back();

    if (layerStack.size() < 2)
    {
        // Only the bottom is left (a tab of the bottom layer was opened directly while
        // another layer was shown): return to the bottom without reading below it.
        const auto bottom = layerStack.front();
        if (leaving != bottom)
        {
            getBar (leaving)->removeBackButton();
            hideBarOf (leaving);
        }
        showBarOf (bottom);
        setActiveTab (bottom, (long) getBar (bottom)->getActiveTabButtonIndex(), true);
        return;
    }

    const auto top = layerStack.back();
    // A layer that also occurs lower down will be returned to, so its bar keeps its state: with
    // [0, 2, 0], leaving the upper 0 removes nothing from bar 0.
    if (std::count (layerStack.begin(), layerStack.end(), top) == 1)
    {
        getBar (top)->removeBackButton();
        hideBarOf (top);
    }

    // Shown before the pop, while the layer below is still second from the end. showBarOf also
    // updates currentLayer, which the setActiveTab call relies on.
    showBarOf (layerStack[layerStack.size() - 2]);
    layerStack.pop_back();

    setActiveTab (currentLayer, (long) getBar (currentLayer)->getActiveTabButtonIndex(), true);
}

//==============================================================================
bool KVLaunchWindowTabbedPanel::setActiveTab (long layer, long index, bool animate)
{
    // The area is emptied before the lookup, so an unknown position leaves it blank and returns
    // false, with currentLayer unchanged. Removing the children does not delete them.
    for (auto* child : contentArea->getChildren())
        child->setVisible (false);
    contentArea->removeAllChildren();

    auto* content = GetContentComponent (layer, index);
    if (content == nullptr)
        return false;

    // Uses the old currentLayer to hide the content being left, so it must come before the
    // assignment below.
    if (auto* bar = getBar (currentLayer))
        if (auto* former = GetContentComponent (currentLayer, (long) bar->getActiveTabButtonIndex()))
            former->setVisible (false);

    currentLayer = layer;
    auto* bar = getBar (layer);
    if (bar != nullptr)
        bar->setActiveTabButtonIndex ((unsigned long) index);

    contentArea->addChildComponent (content);
    // Adding a child does not send it parentSizeChanged, so the content is fitted to the area by
    // hand.
    content->parentSizeChanged();

    // fadeIn makes the content visible itself; without animation that has to be done here.
    if (animate)
        juce::Desktop::getInstance().getAnimator().fadeIn (content, fadeMs);
    else
        content->setVisible (true);

    resized();
    if (bar != nullptr)
    {
        // Called directly because setting an unchanged size does not trigger a new layout.
        bar->resized();
        bar->repaint();
    }

    KVTipsManager::getInstance()->activeTabChanged (layer == 0 ? (int) index : 4);
    return true;
}

void KVLaunchWindowTabbedPanel::setNumEventsForTab (long layer, long index, unsigned long count)
{
    if (auto* bar = getBar (layer))
        if (index >= 0)
            if (auto* button = bar->buttonByIndex ((unsigned long) index))
                button->setNumEvents (count);
}

juce::Component* KVLaunchWindowTabbedPanel::getPlayerComponent()
{
    return playerBar.get();
}

void KVLaunchWindowTabbedPanel::SetProgressBarBounds()
{
    // The panel shows no progress indicator of its own; the active content only says where
    // one would go.
    for (auto* child : contentArea->getChildren())
        if (auto* content = dynamic_cast<KVLaunchWindowTabContentComponent*> (child))
            (void) content->getProgressBarY();
}

// Matches derived classes too. With a match at (0, 2) and another at (1, 0), the first one wins.
// The content is made active before it is returned, so the link methods act on a tab that is
// already shown; null means that none is registered.
template <typename Content>
Content* KVLaunchWindowTabbedPanel::activateFirstContentOf()
{
    // In the map's order: by layer, then by index.
    for (auto& [position, content] : contents)
    {
        if (auto* found = dynamic_cast<Content*> (content))
        {
            setActiveTab (position.first, position.second, false);
            return found;
        }
    }
    return nullptr;
}

void KVLaunchWindowTabbedPanel::linkWorkspace (unsigned long long roomId)
{
    if (auto* tab = activateFirstContentOf<KVChatTab>())
        tab->linkWorkspace (roomId);
}

bool KVLaunchWindowTabbedPanel::linkProject (unsigned long long projectId)
{
    auto* tab = activateFirstContentOf<KVLoadProjectTab>();
    return tab != nullptr && tab->linkProject (projectId);
}

void KVLaunchWindowTabbedPanel::linkInvitation (unsigned long long invitationId)
{
    if (auto* tab = activateFirstContentOf<KVInvitesTab>())
        tab->linkInvitation (invitationId);
}

//==============================================================================
void KVLaunchWindowTabbedPanel::hideMenuForMessages()
{
    auto* chatMenu = KVLWMenuForMessagesComponent::getInstance();
    chatMenu->setVisible (false);
    chatMenu->toBack();

    for (int i = 0; i < bars.size() - 1; ++i)
        bars.getUnchecked (i)->setVisible (true);
}

// Moves the player bar to another parent and lays out both sides. Once it has left the panel,
// resized gives its height to the content area; when it returns, the space is reserved again.
// Asking for the present parent does nothing.
void KVLaunchWindowTabbedPanel::SetComponentToPlayerParent (juce::Component& parent)
{
    if (playerBar == nullptr || playerBar->getParentComponent() == &parent)
        return;

    if (auto* old = playerBar->getParentComponent())
        old->removeChildComponent (playerBar.get());
    parent.addChildComponent (playerBar.get());

    resized();
    parent.resized();
    repaint();
    // A parent inside the panel is already covered by the panel's own repaint.
    if (! isParentOf (&parent) && &parent != this)
        parent.repaint();
}

// Lends the player bar to the observed component while that is visible and takes it back when it
// is hidden.
void KVLaunchWindowTabbedPanel::componentVisibilityChanged (juce::Component& component)
{
    SetComponentToPlayerParent (component.isVisible() ? component : *this);
}

void KVLaunchWindowTabbedPanel::componentParentHierarchyChanged (juce::Component& component)
{
    // isShowing also requires the parents to be visible and on screen, so the bar comes home when
    // a parent of the component is hidden or removed.
    SetComponentToPlayerParent (component.isShowing() ? component : *this);
}

void KVLaunchWindowTabbedPanel::buttonClicked (juce::Button* button)
{
    if (button == nullptr)
        return;

    // The chat side menu's "< Back" button: the menu goes and the tab column shows again.
    if (button->getName() == "backButton")
        hideMenuForMessages();

    // A button of another class, such as the one in the chat side menu, needs nothing more.
    auto* tabButton = dynamic_cast<KVLaunchWindowTabBarButton*> (button);
    if (tabButton == nullptr)
        return;

    switch (tabButton->getButtonType())
    {
        case KVLaunchWindowTabBarButton::ButtonTab:
            if (auto* bar = getBar (currentLayer))
                setActiveTab (currentLayer, bar->indexOfButton (tabButton), true);
            break;

        case KVLaunchWindowTabBarButton::ButtonBack:
            popLayer();
            break;

        case KVLaunchWindowTabBarButton::ButtonOnly:
            // The parent gets the click only if it is itself a button listener; otherwise the
            // click ends here.
            if (auto* listener = dynamic_cast<juce::Button::Listener*> (getParentComponent()))
                listener->buttonClicked (button);
            break;

        default:
            break;
    }
}

//==============================================================================
void KVLaunchWindowTabbedPanel::paint (juce::Graphics& g)
{
    g.fillAll (KVAppColours::TabContentBackground);
}

void KVLaunchWindowTabbedPanel::resized()
{
    viewport->setBounds (0, 0, columnWidth, getHeight());

    // The hidden bars are sized too, so they fit when their layer is next shown.
    for (auto* bar : bars)
        bar->setSize (columnWidth, juce::jmax (getHeight(), (int) bar->calculateBestHeight()));

    const int x = viewport->getRight();
    int contentHeight = getHeight();
    // Space is reserved only while the player bar is visible and inside the panel. At 1000 x 700
    // the content area is then 810 x 655 and the bar sits at y = 655; otherwise the content gets
    // all 700.
    if (playerBar != nullptr && playerBar->isVisible() && playerBar->getParentComponent() == this)
    {
        playerBar->setBounds (x, getHeight() - playerBarHeight, getWidth() - x, playerBarHeight);
        contentHeight = getHeight() - playerBarHeight;
    }

    contentArea->setBounds (x, 0, getWidth() - x, contentHeight);
    SetProgressBarBounds();

    if (auto* chatMenu = KVLWMenuForMessagesComponent::getInstanceWithoutCreating())
        if (chatMenu->getParentComponent() == this)
            chatMenu->setBounds (0, 0, columnWidth, getHeight());
    if (auto* fileViewMenu = KVLaunchWindowWorkspaceFileViewMenu::getInstanceWithoutCreating())
        if (fileViewMenu->getParentComponent() == this)
            fileViewMenu->setBounds (0, 0, columnWidth, getHeight());
}

//==============================================================================
void KVLaunchWindowTabbedPanel::mouseDown (const juce::MouseEvent& e)
{
    auto* button = dynamic_cast<KVLaunchWindowTabBarButton*> (e.originalComponent);
    if (button == nullptr || button->getDelegate() == nullptr)
        return;

    // Only the buttons that carry data (the first getNumDatas of the bar) may be dragged.
    if (button->getBar().indexOfButton (button) >= button->getDelegate()->getNumDatas())
        return;

    draggedButton = button;
    dragger->startDraggingComponent (button, e.getEventRelativeTo (button));
    button->getBar().setDraggedButton (button);
}

// Needs a non-null draggedButton. The result says whether a button with the same delegate was
// found under the pointer, even if the delegate refused the swap.
bool KVLaunchWindowTabbedPanel::trySwapAt (const juce::MouseEvent& e)
{
    auto& bar = draggedButton->getBar();
    const auto inBar = e.getEventRelativeTo (&bar).getPosition();
    auto* other = bar.getButtonAtPosition (inBar.x, inBar.y, draggedButton);
    if (other == nullptr || other->getDelegate() != draggedButton->getDelegate())
        return false;

    const auto otherIndex = bar.indexOfButton (other);
    const auto draggedIndex = bar.indexOfButton (draggedButton);
    // The delegate answers first, so the buttons change places only when it has agreed. After a
    // refusal the bar is laid out again in its old order.
    if (draggedButton->sayDelegateToSwap (otherIndex, draggedIndex))
        bar.swapButtons (otherIndex, draggedIndex);
    else
    {
        bar.resized();
        bar.repaint();
    }

    repaint();
    resized();
    return true;
}

void KVLaunchWindowTabbedPanel::mouseDrag (const juce::MouseEvent& e)
{
    // A plain click with a slightly moving pointer is not treated as a drag.
    if (! e.mouseWasDraggedSinceMouseDown())
        return;

    auto* pressed = dynamic_cast<KVLaunchWindowTabBarButton*> (e.originalComponent);
    if (pressed == nullptr || pressed->getDelegate() == nullptr || draggedButton == nullptr)
        return;

    const auto p = e.getEventRelativeTo (this).getPosition();
    // Only the horizontal position counts: above or below the panel a swap is still tried, but
    // beyond its left or right edge it is not.
    if (p.x >= 0 && p.x <= getWidth())
        trySwapAt (e);

    // Runs after the swap, whose layout may have moved the button, so that it ends up under the
    // pointer again. The null means that no limits are set on where it can go.
    dragger->dragComponent (draggedButton, e.getEventRelativeTo (draggedButton), nullptr);
    draggedButton->getBar().setDraggedButton (draggedButton);
    draggedButton->toFront (false);
}

// Laying the bar out again puts a dropped button back in a slot. With no dragged button left, only
// the panel is refreshed.
void KVLaunchWindowTabbedPanel::endDrag()
{
    if (draggedButton != nullptr)
    {
        auto& bar = draggedButton->getBar();
        bar.setDraggedButton (nullptr);
        bar.resized();
        bar.repaint();
    }

    draggedButton = nullptr;
    repaint();
    resized();
}

void KVLaunchWindowTabbedPanel::mouseUp (const juce::MouseEvent& e)
{
    if (draggedButton == nullptr)
        return;

    const auto p = e.getEventRelativeTo (this).getPosition();
    // At a width of 900, x = 900 still counts as inside and x = 901 as outside.
    if (draggedButton->getDelegate() != nullptr && (p.x < 0 || p.x > getWidth()))
    {
        // Dropped beyond the window's edge: the delegate decides whether it leaves the list.
        auto& bar = draggedButton->getBar();
        const auto index = bar.indexOfButton (draggedButton);
        if (draggedButton->sayDelegateToRemoveSelfFromList())
        {
            // Both pointers to the button are cleared before it is deleted, so neither the bar nor
            // endDrag can reach it afterwards. The bar and the index were fetched earlier for the
            // same reason.
            bar.setDraggedButton (nullptr);
            draggedButton = nullptr;
            bar.deleteButton (index);
        }
        endDrag();
        return;
    }

    if (draggedButton->getDelegate() != nullptr)
        trySwapAt (e);

    endDrag();
}
