#pragma once

#include "client/model/records/GenericProject.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/**
    What the project views ask of the desktop, of modal menus and of the task layer, gathered
    in one place: each has the desktop's own behaviour by default, and tests answer in its
    place (a modal menu or a drag would otherwise wait for a person).
*/
namespace KVProjectViewHooks
{
    /** Shows a context menu at the mouse and waits; the chosen id, 0 when dismissed. */
    using MenuRunner = std::function<int (const juce::PopupMenu&)>;
    void setMenuRunner (MenuRunner runner);
    int runMenu (const juce::PopupMenu& menu);

    /** Whether the desktop's opener may be handed this path: an existing absolute folder, or an
        existing file that is neither executable nor a desktop entry. A project file is opened
        in its music program; nothing is ever run. */
    bool isSafeToOpen (const juce::File& file);

    /** Hands a file or folder to the desktop's opener (xdg-open, started with an argument list,
        never through a shell); false when the path was refused. */
    bool openWithDesktop (const juce::File& file);

    /** Starts the drag of files out of the application (the framework's X11 drag). */
    using DragStarter = std::function<bool (const juce::StringArray& files, bool canMove)>;
    void setDragStarter (DragStarter starter);
    bool dragFilesOut (const juce::StringArray& files, bool canMove);

    /** Starts a pull task of the revision into the folder (the task layer's own by default). */
    using PullStarter = std::function<void (GenericProject& revision, const juce::String& folder,
                                            bool intoTrackedFolder, bool stems)>;
    void setPullStarter (PullStarter starter);
    void startPull (GenericProject& revision, const juce::String& folder, bool intoTrackedFolder, bool stems);

    /** The push and pull dialog (modal). */
    using DialogRunner = std::function<void (GenericProject& revision, bool push)>;
    void setDialogRunner (DialogRunner runner);
    void runPullDialog (GenericProject& revision, bool push);

    /** Asks for a folder with the system's chooser, starting in the home folder; an invalid
        file when cancelled. */
    using FolderChooser = std::function<juce::File (const juce::String& title)>;
    void setFolderChooser (FolderChooser chooser);
    juce::File chooseFolder (const juce::String& title);

    /** The invitation dialog of the chat views, preselected on a project's name; set by the
        owner of that dialog. Without it nothing opens. */
    using InviteDialogRunner = std::function<void (const juce::String& projectName)>;
    void setInviteDialogRunner (InviteDialogRunner runner);
    void runInviteDialog (const juce::String& projectName);

    /** The scan-folder dialog of the application shell; set by its owner. */
    using ScanFolderDialogRunner = std::function<void()>;
    void setScanFolderDialogRunner (ScanFolderDialogRunner runner);
    void runScanFolderDialog();

    /** Shows the number of the user's cloud projects in the launch window's header; set by the
        owner of the header. Without it the count goes nowhere. */
    using ProjectCountReporter = std::function<void (long count)>;
    void setProjectCountReporter (ProjectCountReporter reporter);
    void reportProjectCount (long count);

    /** Puts every hook back to the desktop's own behaviour. */
    void reset();
}
