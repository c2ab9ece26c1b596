#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class KVLaunchWindowInterface;
class MainMenuModel;

/**
    The desktop client's main window ("Korvanthell ZOR"). The application creates it after the
    first successful login and keeps it for the rest of the run. While the client's icon is
    shown (StatusItem::isInTray), closing it only hides it (and the dock icon); the plug-in
    link, the status-bar popup and a second start bring it back with setVisibleWithDock(true),
    from any thread. While the icon is not shown, closing it quits the client (asking first
    while tasks run).
*/
class KVLaunchWindow : public juce::DocumentWindow
{
public:
    static constexpr int contentWidth = 830;
    static constexpr int contentHeight = 480;
    static constexpr int minimumWidth = 810;
    static constexpr int minimumHeight = 480;

    explicit KVLaunchWindow (juce::ApplicationCommandManager& commandManager);
    ~KVLaunchWindow() override;

    void closeButtonPressed() override;
    /** Hidden and shown again, the window comes back where it was. Hidden, it has no native
        window. */
    void setVisible (bool shouldBeVisible) override;

    /** Posts the change to the message thread, even when called on it. */
    void setVisibleWithDock (bool visible);

    KVLaunchWindowInterface* getInterface() const;
    MainMenuModel* getMenuModel() const { return menuModel.get(); }

private:
    juce::ApplicationCommandManager& commandManager;
    std::unique_ptr<MainMenuModel> menuModel;
    // Made on the message thread, so that other threads only copy it (an atomic count).
    juce::Component::SafePointer<KVLaunchWindow> self;
    juce::Rectangle<int> placeWhenHidden;   // where it was as it was last hidden; empty before
    juce::BorderSize<int> frameWhenHidden;  // the window manager's frame round it then
    struct PlaceKeeper;
    std::unique_ptr<PlaceKeeper> placeKeeper;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVLaunchWindow)
};
