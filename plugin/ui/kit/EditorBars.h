#pragma once

// The strips at the top and the bottom of the plug-in editors, and the cloud in the top strip
// that shows the state of the link to the desktop application. The sampler editor and the
// hosted plug-ins' preset bar derive their own bars from these.

#include "plugin/host/PluginsManager.h"
#include "plugin/ui/kit/ListBoxMenu.h"

#include <juce_gui_extra/juce_gui_extra.h>

/**
    The link's state: blue while connected, grey while not, and pulsing with a light-blue glow
    while the desktop application reports running library tasks. It ignores clicks itself; the
    top bar listens to its mouse and opens the link menu.
*/
class CloudImageAnimation : public juce::AnimatedAppComponent,
                            public PluginsManager::Listener
{
public:
    /** The argument has no effect (the owners pass 1000). */
    explicit CloudImageAnimation (int unused = 1000);
    ~CloudImageAnimation() override;

    void mouseDown (const juce::MouseEvent&) override {}
    void paint (juce::Graphics&) override;
    void update() override;

    void connectionLost() override;
    void connectionMade() override;

    bool isOnline() const noexcept          { return online; }
    float getGlowPhase() const noexcept     { return phase; }

    /** The cloud picture, drawn as a mask in the state's colour (25 x 16). */
    static juce::Image cloudImage();

    /** The running-task count the cloud shows (from the link client). */
    static int runningTasks();

private:
    juce::Image image;
    float phase = 0.0f, step = 0.1f;
    bool online = false;
};

/**
    The top strip's base: the desktop-link menu, opened by a click on the cloud, with three
    actions the plug-in manager performs (go offline or online, automatic login on or off,
    open the desktop application).
*/
class TopBar : public juce::Component,
               public juce::Button::Listener,
               public ListBoxMenu::Adapter
{
public:
    TopBar();
    ~TopBar() override;

    int getNumMenuItems() const override    { return 3; }
    juce::String getMenuItemText (int index) const override;
    juce::Component* getMenuItemComponent (int index) override;
    void buttonClicked (juce::Button*) override;
    void mouseDown (const juce::MouseEvent&) override;

    bool isMenuOpen() const noexcept        { return box != nullptr; }

private:
    juce::ImageButton buttons[3];
    juce::Component::SafePointer<juce::CallOutBox> box;
};

/** The bottom strip's base: slanted blocks, a title and a logo (one plain block below 500 px). */
class BottomBar : public juce::Component,
                  public juce::Slider::Listener
{
public:
    static const juce::ColourGradient BOTTOM_BAR_SHAPES_BACKGROUND;
    static constexpr int wideFormWidth = 500;

    explicit BottomBar (const juce::String& title);

    void paint (juce::Graphics&) override;
    void resized() override;
    void sliderValueChanged (juce::Slider*) override;

    bool isWideForm() const noexcept        { return getWidth() >= wideFormWidth; }
    const juce::Path& getLeftBlock() const noexcept   { return leftBlock; }

    /** The logo picture (159 x 34). */
    static juce::Image logoImage();

protected:
    juce::String title;
    juce::Image logo;
    juce::Path leftBlock, rightBlock, middleBlock;

    // A master volume made but not shown: nothing reads it yet.
    juce::Slider volume { juce::Slider::LinearHorizontal, juce::Slider::NoTextBox };
    juce::Label volumeValue, volumeCaption;
};
