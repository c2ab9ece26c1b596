#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class KorvanthellClientApplication;

/**
    The client's own commands: their table (names, descriptions, default keys) and their
    actions, for the application object, which registers them with its command manager.
*/
class ApplicationCommandDispatcher
{
public:
    enum CommandIDs
    {
        addTag = 10,
        scanProjects = 30,
        projectsTracking = 31,
        openChatWindow = 40,
        editKeyMappings = 50,
        showHideTips = 60,
        logout = 70,
        pluginsBackup = 80,
        helpCenter = 81
    };

    explicit ApplicationCommandDispatcher (KorvanthellClientApplication& application);

    void getAllCommands (juce::Array<juce::CommandID>& commands);
    void getCommandInfo (juce::CommandID id, juce::ApplicationCommandInfo& info);
    /** True for the client's commands, false for every other id. */
    bool perform (const juce::ApplicationCommandTarget::InvocationInfo& info);

    void showKeyMappingsPanel();

private:
    KorvanthellClientApplication& application;
};
