#pragma once

#include "client/app/tabs/KVLaunchWindowTabbedPanelInterface.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <memory>
#include <utility>
#include <vector>

class KVLaunchWindowTabBarButton;
class KVLaunchWindowTabContentComponent;
class KVLWTabButtonsBar;
class KVSoundLibraryPlayerBar;

/** The area right of the tab column that holds the active tab content as its only child. */
class KVLWTabbedPanelContentComponent : public juce::Component
{
public:
    KVLWTabbedPanelContentComponent();
    void paint (juce::Graphics&) override;
    void resized() override {}   // the active content fills the area by itself
};

/** Shows the current layer's bar of buttons; it owns none of them. */
class KVLWTabbedPanelViewport : public juce::Viewport
{
public:
    KVLWTabbedPanelViewport();
    void paint (juce::Graphics&) override {}
    void resized() override;
};

/**
    The body of the launch window below the header: on the left a column of tab buttons, on
    the right the content of the active tab, under it the sound library's player bar.

    The column is organised in layers, one bar of buttons each, shown one at a time. Layers
    are entered by pushing them on a stack; a layer entered from another gets a "< Back"
    button that returns to the layer below. Tab contents are registered at a position (layer,
    index); the panel does not own them, except those at positions whose layer and index are
    both non-zero, which it deletes when it goes.
*/
class KVLaunchWindowTabbedPanel : public juce::Component,
                                  public KVLaunchWindowTabbedPanelInterface,
                                  public juce::Button::Listener,
                                  public juce::ComponentListener
{
public:
    static constexpr int columnWidth = 190;
    static constexpr int playerBarHeight = 45;

    KVLaunchWindowTabbedPanel();
    ~KVLaunchWindowTabbedPanel() override;

    // Building
    long addLayer();
    long addTabBar();
    /** The index of the content in its layer, or -1 for a bad layer or no content. */
    long addTab (long layer, KVLaunchWindowTabContentComponent* content);
    /** A command button; null when the layer does not exist. */
    KVLaunchWindowTabBarButton* addButton (unsigned long layer, const juce::String& text, const juce::Image& image,
                                           KVLaunchWindowTabContentComponent* delegate, int position);

    /** The factory through which the bars make all their buttons, "< Back" included. */
    virtual KVLaunchWindowTabBarButton* createTabBarButton (const juce::String& text, KVLWTabButtonsBar& bar,
                                                            const juce::Image& image,
                                                            KVLaunchWindowTabContentComponent* delegate);

    // Layers
    void pushLayer (unsigned long layer);
    void popLayer();

    // KVLaunchWindowTabbedPanelInterface
    bool setActiveTab (long layer, long index, bool animate) override;
    void setNumEventsForTab (long layer, long index, unsigned long count) override;
    juce::Component* getPlayerComponent() override;
    void SetProgressBarBounds() override;
    void linkWorkspace (unsigned long long roomId) override;
    bool linkProject (unsigned long long projectId) override;
    void linkInvitation (unsigned long long invitationId) override;

    KVLaunchWindowTabContentComponent* GetContentComponent (long layer, long index) const;
    long getCurrentLayer() const                     { return currentLayer; }
    const std::vector<long>& getLayerStack() const   { return layerStack; }
    int getNumBars() const;
    KVLWTabButtonsBar* getBar (long layer) const;
    /** The content area, whose only child is the active content. */
    juce::Component& getContentArea()                { return *contentArea; }
    juce::Viewport& getBarsViewport()                { return *viewport; }

    void hideMenuForMessages();
    void SetComponentToPlayerParent (juce::Component& parent);

    void buttonClicked (juce::Button*) override;
    void componentVisibilityChanged (juce::Component&) override;
    void componentParentHierarchyChanged (juce::Component&) override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

private:
    using Position = std::pair<long, long>;

    void showBarOf (long layer);
    void hideBarOf (long layer);
    /** Asks the delegate to swap the dragged button with another under the pointer. */
    bool trySwapAt (const juce::MouseEvent&);
    void endDrag();
    /** Shows the first content of that class, without animation. */
    template <typename Content> Content* activateFirstContentOf();

    juce::OwnedArray<KVLWTabButtonsBar> bars;
    std::map<Position, KVLaunchWindowTabContentComponent*> contents;   // not owned (see above)
    std::vector<long> layerStack;
    long currentLayer = -1;

    std::unique_ptr<KVLWTabbedPanelViewport> viewport;
    std::unique_ptr<KVLWTabbedPanelContentComponent> contentArea;
    std::unique_ptr<KVSoundLibraryPlayerBar> playerBar;
    std::unique_ptr<juce::ComponentDragger> dragger;
    KVLaunchWindowTabBarButton* draggedButton = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVLaunchWindowTabbedPanel)
};
