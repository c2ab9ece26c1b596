/*
 * Routes menus, file drags, pulls, dialogs and folder choices through replaceable functions kept
 * in one shared record. A run or start call first looks for an installed function; without one it
 * takes the built-in path, or does nothing for the invitation, scan-folder and project-count
 * hooks. Opening a path on the desktop has no hook: it passes the check in isSafeToOpen and then
 * goes to ProjectManager.
 */
#include "client/ui/projects/KVProjectViewHooks.h"

#include "client/net/ProjectPushPullTask.h"
#include "client/projects/ProjectManager.h"
#include "client/ui/dialogs/KVFileChooser.h"
#include "client/ui/projects/PullDialog.h"

#include <sys/stat.h>

namespace
{
    struct Hooks
    {
        KVProjectViewHooks::MenuRunner menu;
        KVProjectViewHooks::DragStarter drag;
        KVProjectViewHooks::PullStarter pull;
        KVProjectViewHooks::DialogRunner dialog;
        KVProjectViewHooks::FolderChooser folder;
        KVProjectViewHooks::InviteDialogRunner invite;
        KVProjectViewHooks::ScanFolderDialogRunner scanFolders;
        KVProjectViewHooks::ProjectCountReporter projectCount;
    };

    // Set and read on the message thread only.
    Hooks& hooks()
    {
        // Built on first use, so a setter called during another file's static initialisation still
        // finds a constructed record.
        static Hooks h;
        return h;
    }
}

namespace KVProjectViewHooks
{
    void setMenuRunner (MenuRunner runner)   { hooks().menu = std::move (runner); }

    int runMenu (const juce::PopupMenu& menu)
    {
        if (hooks().menu)
            return hooks().menu (menu);
       #if JUCE_MODAL_LOOPS_PERMITTED
        // show() is not const, so the menu is copied first.
        auto copy = menu;
        return copy.show();
       #else
        // 0 is also the answer of a dismissed menu, so callers treat a build without modal loops
        // as "nothing chosen".
        return 0;
       #endif
    }

    bool isSafeToOpen (const juce::File& file)
    {
        const auto path = file.getFullPathName();
        if (! juce::File::isAbsolutePath (path) || path.containsChar (0))
            return false;
        // Folders are accepted before the mode test: on a folder the execute bits mean permission
        // to enter it, and the test would refuse nearly every one.
        if (file.isDirectory())
            return true;
        if (! file.existsAsFile() || file.hasFileExtension ("desktop"))
            return false;

        // A file with any execute bit would be started by some openers instead of opened.
        struct stat info {};
        // stat follows symbolic links, so a link is judged by the mode of its target.
        if (stat (path.toRawUTF8(), &info) != 0)
            return false;
        // One bit is enough to refuse: mode 0644 passes, 0744 fails on the owner's bit alone.
        return (info.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) == 0;
    }

    bool openWithDesktop (const juce::File& file)
    {
        if (! isSafeToOpen (file))
            return false;
        ProjectManager::openWebPage (file.getFullPathName());
        // True means that the path passed the check and was handed over, not that a program opened
        // it.
        return true;
    }

    void setDragStarter (DragStarter starter) { hooks().drag = std::move (starter); }

    bool dragFilesOut (const juce::StringArray& files, bool canMove)
    {
        if (hooks().drag)
            return hooks().drag (files, canMove);
        return juce::DragAndDropContainer::performExternalDragDropOfFiles (files, canMove);
    }

    void setPullStarter (PullStarter starter) { hooks().pull = std::move (starter); }

    void startPull (GenericProject& revision, const juce::String& folder, bool intoTrackedFolder, bool stems)
    {
        // An installed starter replaces the task completely: no ProjectPushPullTask is created.
        if (hooks().pull)
        {
            hooks().pull (revision, folder, intoTrackedFolder, stems);
            return;
        }
        // The task lists itself with the task panel and is freed by the project service.
        new ProjectPushPullTask (revision, folder, intoTrackedFolder, stems, nullptr, -1);
    }

    void setDialogRunner (DialogRunner runner) { hooks().dialog = std::move (runner); }

    void runPullDialog (GenericProject& revision, bool push)
    {
        if (hooks().dialog)
            hooks().dialog (revision, push);
        else
            PullDialog::show (revision, push, nullptr);
    }

    void setFolderChooser (FolderChooser chooser) { hooks().folder = std::move (chooser); }

    juce::File chooseFolder (const juce::String& title)
    {
        if (hooks().folder)
            return hooks().folder (title);
        return KVFileChooser::chooseFolder (title, juce::File::getSpecialLocation (juce::File::userHomeDirectory));
    }

    void setInviteDialogRunner (InviteDialogRunner runner) { hooks().invite = std::move (runner); }

    void runInviteDialog (const juce::String& projectName)
    {
        if (hooks().invite)
            hooks().invite (projectName);
    }

    void setScanFolderDialogRunner (ScanFolderDialogRunner runner) { hooks().scanFolders = std::move (runner); }

    void runScanFolderDialog()
    {
        if (hooks().scanFolders)
            hooks().scanFolders();
    }

    void setProjectCountReporter (ProjectCountReporter reporter) { hooks().projectCount = std::move (reporter); }

    void reportProjectCount (long count)
    {
        if (hooks().projectCount)
            hooks().projectCount (count);
    }

    void reset()
    {
        // Assigning an empty record drops all installed functions at once, with whatever they
        // captured.
        hooks() = Hooks();
    }
}
