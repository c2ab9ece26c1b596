#pragma once

#include "client/ui/kit/skins/KVMenuBarLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The client's menu bar, "File" and "Help", made of the command manager's items (their
    texts, states and keys follow the commands). Other systems show it as the main menu; here
    the launch window shows it as a bar along its top.
*/
class MainMenuModel : public juce::MenuBarModel
{
public:
    explicit MainMenuModel (juce::ApplicationCommandManager& commandManager);

    juce::StringArray getMenuBarNames() override;
    juce::PopupMenu getMenuForIndex (int topLevelMenuIndex, const juce::String& menuName) override;
    void menuItemSelected (int, int) override {}

    /** The command ids of a menu, in order: 0 "File", 1 "Help" (2 the backup command, which no
        menu name shows). */
    static juce::Array<juce::CommandID> commandsOfMenu (int index);

private:
    juce::ApplicationCommandManager& commandManager;
    KVMenuBarLookAndFeel look;   // shows each item's keys
};
