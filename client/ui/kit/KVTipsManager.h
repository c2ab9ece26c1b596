#pragma once

#include "client/model/records/KVTip.h"
#include "client/net/KVShutdown.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

class KVTipPinComponent;

/**
    An anchor of a tip: a control, or an area of a view in the coordinates of the launch
    window's content, registered under the text id of the tip it serves.
*/
class KVTippableComponent
{
public:
    KVTippableComponent (juce::Rectangle<int> area, const juce::String& strId);

    /** A component anchor; its id is the component's component id. */
    explicit KVTippableComponent (juce::Component* component);

    /** A part of a component (a column of a table's header) that follows the component: the
        function gives the part in the component's coordinates whenever the pin is placed. */
    KVTippableComponent (juce::Component* component, std::function<juce::Rectangle<int>()> partOfComponent,
                         const juce::String& strId);

    juce::Rectangle<int> area;
    juce::Component::SafePointer<juce::Component> component;   // null for an area anchor
    juce::String strId;
    std::function<juce::Rectangle<int>()> part;                 // of a component anchor; empty: all of it

    bool isComponentAnchor() const { return isComponent; }
    /** The part of the component the pin points at, in the component's coordinates. */
    juce::Rectangle<int> partInComponent() const;

private:
    bool isComponent = false;
};

/**
    The onboarding tips of the launch window: one sequence of tips per tab, a pulsing pin on the
    current tip's anchor with a transparent overlay over it, the tip's call-out with "Stop
    tips", "Next" and "Done", and the show-tips switch kept in the local database.
*/
class KVTipsManager : private juce::DeletedAtShutdown
{
public:
    KVTipsManager();
    ~KVTipsManager() override;

    KV_DECLARE_SINGLETON (KVTipsManager)

    void start();
    void stop();
    /** The person's "Next": the next tip of the active tab whose anchor they can see now (tips
        of a view that is not on screen are passed over); the tips end after the last one. */
    void nextTip();

    /** The tabbed panel's call after each tab switch: the index of the chosen tab button on
        the first layer, 4 for any other layer. */
    void activeTabChanged (int tabIndex);

    /** The manager owns the anchor from now on. An anchor that arrives while its tip is the
        current one and had none (a list that filled after its tab was opened) gets the pin. */
    void addComponent (KVTippableComponent* anchor);
    /** Whether an anchor for the tip with this text id was registered. */
    bool hasAnchorFor (const juce::String& strId) const;
    /** Moves the area anchors of the tip to the area (a view that laid itself out anew); the
        pin follows when it points at one of them. False when the tip has no area anchor. */
    bool moveAreaAnchor (const juce::String& strId, juce::Rectangle<int> area);

    bool getShowTips() const  { return showTips; }
    void setShowTips (bool show);
    bool isShowing() const    { return pin != nullptr; }

    KVTippableComponent* findTippableComponent() const;
    void updatePinPosition (bool animate);

    /** Whether a person sees the anchor now: an area anchor always; a component anchor when
        its component is showing and the centre of its part is neither scrolled or clipped
        away nor covered by another view in front of it (the pin and its overlay aside). */
    bool isOnScreen (const KVTippableComponent& anchor) const;

    /** Whether a tip after this one in its tab's sequence has an anchor a person sees now: the
        tip's call-out offers "Next" only then. */
    bool hasTipToShowAfter (const KVTip& tip) const;

    /** The index last given to activeTabChanged (the tab type less one). */
    int getActiveTab() const  { return activeTab - 1; }
    int getActiveTabType() const { return activeTab; }

    /** The place in a tab type's sequence (-1: not started). */
    int getTipPosition (int tabType) const;

    /** The tip at the active tab's current place, or null. */
    const KVTip* getCurrentTip() const;

    /** The built-in tips of a tab type. */
    const std::vector<KVTip>& getTips (int tabType) const;

    /** The component the pin and the overlay live in: the launch window's content. Without
        one set, the content of the launch window on the desktop is used. */
    void setHost (juce::Component* launchWindowContent);
    juce::Component* getHost() const;

    KVTipPinComponent* getPin() const      { return pin.get(); }
    juce::Component* getOverlay() const    { return overlay.get(); }
    KVTippableComponent* getCurrentAnchor() const { return currentAnchor; }
    /** Whether it looks a few times a second whether the anchor is covered: only while the
        anchor's window shows. */
    bool isLookingAtTheAnchor() const;
    juce::ComponentAnimator& getAnimator() { return animator; }

    /** Opens the current tip in its call-out, pointing at the pin (the pin's click). */
    void openCurrentTip();

    static constexpr int numTabsWithTips = 8, numTabsWithPositions = 11;

    /** The tab type of the launch window's Notifications tab (the sixth button of its first
        layer), whose tip points at the first notification. */
    static constexpr int notificationsTabType = 6;

private:
    class CTipComposVisibiliryManager;

    bool hasPosition (int tabType) const { return tabType >= 0 && tabType < numTabsWithPositions; }
    void showPinAndOverlay (bool show);
    void watchCurrentAnchor();
    void moveToNextTip (bool passOverUnseen);
    KVTippableComponent* findAnchor (const juce::String& strId) const;
    bool canBeSeen (const KVTip& tip) const;

    bool showTips = true;
    std::unique_ptr<KVTipPinComponent> pin;
    std::unique_ptr<juce::Component> overlay;
    std::vector<KVTip> tipsByTab[numTabsWithTips];
    int tipPositions[numTabsWithPositions];
    int activeTab = 1;
    KVTippableComponent* currentAnchor = nullptr;
    juce::OwnedArray<KVTippableComponent> anchors;
    bool firstPlacement = true;
    juce::ComponentAnimator animator;
    std::unique_ptr<CTipComposVisibiliryManager> watcher;
    juce::Component::SafePointer<juce::Component> host;
    juce::Component::SafePointer<juce::Component> tipPopup;   // the open tip's call-out
};
