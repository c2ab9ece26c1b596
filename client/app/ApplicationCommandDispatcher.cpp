/*
 * Describes the client's menu and shortcut commands and carries them out when they are invoked. An
 * id has to appear in getAllCommands, getCommandInfo and perform alike to be listed, described and
 * acted on. The class keeps no state of its own beyond a reference to the application, which it
 * uses for logout and for reaching the command manager. What a command shows or toggles, such as
 * project tracking or tips, is read from the singletons at the moment of the call.
 */
#include "client/app/ApplicationCommandDispatcher.h"

#include "client/app/ChatWindow.h"
#include "client/app/KorvanthellClientApplication.h"
#include "client/projects/FileSystemWatcher.h"
#include "client/projects/ProjectManager.h"
#include "client/projects/ProjectScanner.h"
#include "client/ui/kit/KVAppColours.h"
#include "client/ui/dialogs/KVAddTagDialog.h"
#include "client/ui/dialogs/KVPluginsBackupDialog.h"
#include "client/ui/kit/KVTipsManager.h"
#include "client/net/Web.h"

ApplicationCommandDispatcher::ApplicationCommandDispatcher (KorvanthellClientApplication& app) : application (app) {}

void ApplicationCommandDispatcher::getAllCommands (juce::Array<juce::CommandID>& commands)
{
    commands.addArray ({ addTag, scanProjects, projectsTracking, openChatWindow, editKeyMappings,
                         showHideTips, logout, pluginsBackup, helpCenter });
}

void ApplicationCommandDispatcher::getCommandInfo (juce::CommandID id, juce::ApplicationCommandInfo& info)
{
    const auto command = juce::ModifierKeys::commandModifier;
    // A key of 0 means the command gets no default shortcut. Any other key is combined with the
    // command modifier, which is Cmd on macOS and Ctrl elsewhere.
    auto set = [&info, command] (const juce::String& name, const juce::String& description, juce::juce_wchar key)
    {
        info.setInfo (name, description, "General", 0);
        if (key != 0)
            info.addDefaultKeypress (key, command);
    };

    switch (id)
    {
        case addTag:           set ("Add Tag...", "Creates a new tag", 't'); break;
        case scanProjects:     set ("Scan for projects", "Scans specific directories for dt projects", 'b'); break;
        case projectsTracking:
        {
            // Without a watcher nothing is watched yet: the command turns tracking on.
            juce::String state ("ON");
            // Asking for the text must not create the watcher as a side effect. The word names the
            // state the command will switch to, so a running watcher gives "Turn OFF projects
            // tracking".
            if (auto* watcher = FileSystemWatcher::getInstanceWithoutCreating())
                state = watcher->isProjectsWatchingEnabled() ? "OFF" : "ON";
            set ("Turn " + state + " projects tracking", "Scans specific directories for dt projects", 's');
            break;
        }
        case openChatWindow:   set ("Open chat window", "Open new chat window", 'm'); break;
        case editKeyMappings:  set ("Edit key mappings", "Edit key mappings", 'k'); break;
        case showHideTips:     set ("Show/Hide tips", "Show/Hide tips", 0); break;
        case logout:           set ("Logout", "Logout from app", 0); break;
        case pluginsBackup:    set ("Plugins backup", "Plugins backup", 'p'); break;
        case helpCenter:       set ("Go to help center", "Go to help center", 'h'); break;
        default: break;
    }
}

bool ApplicationCommandDispatcher::perform (const juce::ApplicationCommandTarget::InvocationInfo& info)
{
    switch (info.commandID)
    {
        case scanProjects:
            ProjectScanner::getInstance()->triggerScan();
            return true;

        case projectsTracking:
        {
            // Unlike getCommandInfo, this creates the watcher if there is none yet. The old state
            // is read before the switch, because the scan below runs only on the change from off
            // to on.
            auto* watcher = FileSystemWatcher::getInstance();
            const bool wasOn = watcher->isProjectsWatchingEnabled();
            watcher->setProjectsWatching (! wasOn);
            if (! wasOn)
                ProjectScanner::getInstance()->triggerScan();
            return true;
        }

        case addTag:
        {
            // The modal loop returns only after the dialog has closed, so the dialog can live on
            // the stack.
            KVAddTagDialog dialog;
            dialog.runModalLoop();
            return true;
        }

        case pluginsBackup:
            KVPluginsBackupDialog::show();
            return true;

        case openChatWindow:
            // roomToOpen also closes the chat it takes from a tab, so it is called once and its
            // result kept. With 0 no window opens, yet the command still counts as handled.
            if (const auto roomId = ChatWindow::roomToOpen(); roomId != 0)
                ChatWindow::open (roomId);
            return true;

        case editKeyMappings:
            showKeyMappingsPanel();
            return true;

        case showHideTips:
        {
            auto* tips = KVTipsManager::getInstance();
            // Both branches leave the stored flag in step with what is on screen. If the flag is
            // already true but no tips are showing, they are started without writing it again.
            if (tips->isShowing())
            {
                tips->stop();
                tips->setShowTips (false);
            }
            else
            {
                if (! tips->getShowTips())
                    tips->setShowTips (true);
                tips->start();
            }
            return true;
        }

        case logout:
            application.logout();
            return true;

        case helpCenter:
        {
            // The help pages live on the site's host, always over https.
            const juce::URL site { juce::String (URL_GENERAL()) };
            // Only the host is taken from the general address; its scheme and path are dropped.
            ProjectManager::openWebPage ("https://" + site.getDomain() + "/how-it-works/#faqs-desktop-app");
            return true;
        }

        default:
            return false;
    }
}

void ApplicationCommandDispatcher::showKeyMappingsPanel()
{
    auto* commandManager = application.getCommandManager();
    if (commandManager == nullptr)
        return;

    // The editor works directly on the command manager's own key mappings, so no step is needed to
    // copy changes back. The true adds its button for resetting to the defaults.
    auto editor = std::make_unique<juce::KeyMappingEditorComponent> (*commandManager->getKeyMappings(), true);
    editor->setSize (600, 400);

    juce::DialogWindow::LaunchOptions options;
    // The dialog takes over the editor and deletes it. The size has to be set beforehand, since
    // the window is sized from its content.
    options.content.setOwned (editor.release());
    options.dialogTitle = "Keyboard Shortcuts";
    options.dialogBackgroundColour = KVAppColours::TabContentBackground;
    options.escapeKeyTriggersCloseButton = true;
    options.resizable = true;
    options.useBottomRightCornerResizer = false;
   #if JUCE_MODAL_LOOPS_PERMITTED
    // This blocks until the panel is closed, whereas launchAsync returns at once and the window
    // deletes itself later.
    options.runModal();
   #else
    options.launchAsync();
   #endif
}
