/*
 * Turns a menu's position in the bar into command ids, and those into a popup menu built afresh on
 * each request.
 */
#include "client/app/MainMenuModel.h"

#include "client/app/ApplicationCommandDispatcher.h"

MainMenuModel::MainMenuModel (juce::ApplicationCommandManager& manager) : commandManager (manager)
{
    // The base class's destructor stops watching the manager, so the manager must outlive this
    // model.
    setApplicationCommandManagerToWatch (&commandManager);
}

juce::StringArray MainMenuModel::getMenuBarNames()
{
    // Order matters: "Help" sits at position 1 and so gets case 1 of commandsOfMenu.
    return { "File", "Help" };
}

juce::Array<juce::CommandID> MainMenuModel::commandsOfMenu (int index)
{
    using C = ApplicationCommandDispatcher;
    switch (index)
    {
        // "Quit" (the framework's command, Ctrl+Q) ends "File", as the application menu ends
        // with it on systems that have one.
        case 0:  return { C::addTag, C::scanProjects, C::projectsTracking, C::editKeyMappings, C::logout,
                          juce::StandardApplicationCommandIDs::quit };
        case 1:  return { C::showHideTips, C::helpCenter };
        case 2:  return { C::pluginsBackup };
        // Any other index, -1 or 3 say, ends as an empty menu.
        default: return {};
    }
}

juce::PopupMenu MainMenuModel::getMenuForIndex (int index, const juce::String&)
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (&look);
    for (const auto id : commandsOfMenu (index))
        menu.addCommandItem (&commandManager, id);
    return menu;
}
