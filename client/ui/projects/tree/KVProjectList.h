#pragma once

#include "client/model/records/KVNotification.h"
#include "client/projects/ProjectScanner.h"
#include "client/app/tabs/KVTabContentComponentHandler.h"
#include "client/ui/projects/tree/KVProjectDatabaseHost.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class DBWrapper;
class ProjectTreeViewItem;

/** Told of progress texts. */
class IProgress
{
public:
    virtual ~IProgress() = default;
    virtual void progressCallback (juce::String text) = 0;
};

/**
    The tree of the user's cloud projects: a row per project, under it a row per branch, under
    each branch the revisions that matter on this computer (for each used music program, the
    last revision without a local copy and the last one with a local copy, also for a program
    the branch has a local copy of; for a branch with revisions of none of those, the same for
    each of its own programs).

    With project id 0 it is the all-projects list of the cloud-projects tab: it refreshes the
    project service's list on its own update thread, filters by the tab's search text and
    list-by choice, tells the launch window's header how many projects there are and shows the
    number of committed-revision notifications on the tab. With any other id it shows that one
    project, every row open.

    The update thread reports back on the message thread, to the list only while it exists;
    the list never stops it by force.
*/
class KVProjectList : public juce::Component,
                      public IProgress,
                      public juce::ActionListener,
                      public juce::Button::Listener,
                      public ProjectScanner::Listener,
                      public KVTabContentComponentHandler,
                      public KVNotification::Listener,
                      public KVProjectDatabaseHost
{
public:
    explicit KVProjectList (int projectId);
    ~KVProjectList() override;

    /** Rebuilds the whole tree from the project service's list. */
    void LoadProjects();
    /** LoadProjects once a first load has completed (or in a single-project list). */
    void ReloadProjects();
    /** Opens and selects that project's row alone; false when no shown project has the id. */
    bool linkProject (unsigned long long projectId);

    /** Starts a fetch of the project list unless one runs. */
    void startUpdate();
    bool isUpdating() const;

    DBWrapper* getWrapper() override            { return database.get(); }
    juce::TreeView& getTreeView()               { return treeView; }
    juce::Label& getProgressLabel()             { return progressLabel; }

    void mouseDown (const juce::MouseEvent&) override {}
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void broadCastFoundPaths (const juce::StringArray& paths) override;
    void resievedNewNotification (const KVNotification&) override;
    void actionListenerCallback (const juce::String& message) override;
    void progressCallback (juce::String text) override;
    void buttonClicked (juce::Button*) override {}

private:
    class UpdateThread;

    /** The end of each project scan: the scan marks the music programs used on this computer,
        and those decide which revisions the tree shows, so the tree is built again. */
    struct ScanEnd : public ProjectScanner::Listener
    {
        explicit ScanEnd (KVProjectList& owner) : list (owner) {}
        void broadCastFoundPaths (const juce::StringArray&) override   { list.ReloadProjects(); }
        KVProjectList& list;
    };

    void refreshShownRows();
    /** The update a finished push asked for, once the task panel holds no row. */
    void updateOnceNoTaskRemains();
    void updateBadge();
    /** Tells the launch window's header how many projects the user has. */
    void tellHeaderNumProjects (long count);

    const int projectId;
    /** Made as the list is built, on the message thread, before anything can tell the list
        from another thread: such a caller copies it and never makes one of its own (which
        would race with the message thread over the list's weak reference). */
    const juce::Component::SafePointer<KVProjectList> self { this };
    juce::Label progressLabel { "progressLabel", "Update Progress" };
    juce::TreeView treeView;
    std::unique_ptr<ProjectTreeViewItem> root;   // the tree view does not own its root
    std::unique_ptr<UpdateThread> updateThread;
    std::unique_ptr<DBWrapper> database;
    bool dragStarted = false;
    bool updateOwed = false;    // a push ended while task rows were left
    bool updateAgain = false;   // asked for while an update ran
    ScanEnd scanEnd { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVProjectList)
};
