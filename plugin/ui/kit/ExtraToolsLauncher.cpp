/*
 * Answers the launcher's key by building a menu from the tool list and running the chosen tool's
 * action later, when the asynchronous menu reports its result. With the empty list createTools
 * returns, no menu opens.
 */
#include "plugin/ui/kit/ExtraToolsLauncher.h"

ExtraToolsLauncher::ExtraToolsLauncher() = default;
ExtraToolsLauncher::~ExtraToolsLauncher() = default;

bool ExtraToolsLauncher::isLauncherKey (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();

    // On Windows and Linux JUCE treats Command as Ctrl, so Ctrl+Alt+S is enough there.
    return key.getKeyCode() == 83
        && mods.isCtrlDown()
        && mods.isAltDown()
        && mods.isCommandDown();
}

std::vector<ExtraToolsLauncher::Tool> ExtraToolsLauncher::createTools()
{
    return {};
}

bool ExtraToolsLauncher::keyPressed (const juce::KeyPress& key, juce::Component* originatingComponent)
{
    if (! isLauncherKey (key))
        return false;

    auto tools = createTools();
    juce::PopupMenu menu;

    for (size_t i = 0; i < tools.size(); ++i)
        menu.addItem ((int) i + 1, tools[i].name);

    numItemsOfLastMenu = menu.getNumItems();

    if (numItemsOfLastMenu > 0)
    {
        auto options = juce::PopupMenu::Options();

        if (originatingComponent != nullptr)
            options = options.withTargetComponent (originatingComponent);

        // The list is copied into the callback, which runs after this method has returned.
        menu.showMenuAsync (options, [tools] (int result)
        {
            if (result > 0 && result <= (int) tools.size() && tools[(size_t) result - 1].action)
                tools[(size_t) result - 1].action();
        });
    }

    return true;
}
