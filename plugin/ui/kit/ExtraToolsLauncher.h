#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

/**
    The hidden shortcut Ctrl+Alt+Command+S of the sampler editor: it opens a pop-up menu of
    extra tools. The key press is consumed whether or not there is a tool to show.
*/
class ExtraToolsLauncher : public juce::KeyListener
{
public:
    ExtraToolsLauncher();
    ~ExtraToolsLauncher() override;

    bool keyPressed (const juce::KeyPress& key, juce::Component* originatingComponent) override;

    /** True for the launcher's key: key code 83 (S) with Ctrl, Alt and Command held; Shift
        does not matter. */
    static bool isLauncherKey (const juce::KeyPress& key);

    /** How many items the last shortcut put in the menu (no tools are built in). */
    int getNumItemsOfLastMenu() const noexcept { return numItemsOfLastMenu; }

private:
    struct Tool
    {
        juce::String name;
        std::function<void()> action;
    };

    /** The extra tools of this build. */
    static std::vector<Tool> createTools();

    int numItemsOfLastMenu = 0;

    JUCE_DECLARE_NON_COPYABLE (ExtraToolsLauncher)
};
