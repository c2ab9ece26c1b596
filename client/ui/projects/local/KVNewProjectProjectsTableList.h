#pragma once

#include "client/model/db/DBWrapper.h"
#include "client/projects/ProjectScanner.h"
#include "client/ui/kit/LoadingAnimating.h"
#include "client/ui/projects/local/DoubleClickTimeouterThread.h"
#include "client/ui/projects/local/KVDisplayedProjects.h"
#include "client/app/tabs/KVTabContentComponentHandler.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <deque>
#include <map>
#include <memory>
#include <vector>

/**
    The table of the project folders on disk: the tracked folders of the local database, the
    local revision history, the scanner's findings and the folders earlier scans reported, each
    with its music program, location, status and, once in the cloud, its project and branch.

    Rows are rebuilt when a scan ends and when the project service reports a change; newly found
    folders are announced once. Stale records (a branch the service does not know, a history
    folder deleted from disk) are dropped only when the service's list came from a successful
    full refresh, and never for a folder whose disk is missing. The search field in the header
    filters the rows 300 ms after the last keystroke.
*/
class KVNewProjectProjectsTableList : public juce::TableListBox,
                                      public juce::TableListBoxModel,
                                      public ProjectScanner::Listener,
                                      public juce::ActionListener,
                                      public KVTabContentComponentHandler,
                                      public juce::Button::Listener,
                                      public juce::TextEditor::Listener,
                                      private juce::Timer
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void KVNewProjectProjectsTableListChanged (KVNewProjectProjectsTableList*) = 0;
    };

    using Records = std::vector<DBWrapper::Row>;
    using Findings = std::vector<ProjectScanner::Finding>;

    KVNewProjectProjectsTableList();
    ~KVNewProjectProjectsTableList() override;

    void addListener (Listener*);

    /** Rebuilds the rows; with `checkStale`, records the project service no longer knows are
        dropped (see the class note). */
    void updateAll (bool checkStale);
    void search();

    /** Opens the push-to-branch popup of a folder that is neither tracked nor registered. */
    static void popMenu (const juce::Point<int>& centre, juce::String fileName, bool skipPopup,
                         juce::Component* parent, juce::String directory);

    /** The row count as the new-project view reads it: -1 while a search matches nothing. */
    int getNumRowsForView() const;
    KVDisplayProject getRow (int row) const;
    /** The status text a row shows ("New", "OFF", "Tracked", "Back up"). */
    juce::String statusOf (int row) const;
    /** The first project file of a row's folder; an invalid file when there is none. */
    static juce::File firstProjectFile (const GenericProject& revision);

    /** The status menu of a row as it would open now. */
    juce::PopupMenu buildStatusMenu (int row) const;
    void handleStatusMenuResult (int row, int id);
    /** The row that shows the folder of a row shown before, while it has the same status
        kind (tracked or not); -1 when the folder left the table or changed kind. */
    int findRowAgain (const KVDisplayProject& shown) const;

    void addStatusAnimation (int row, int columnId);
    bool updateStatusAnimation (int row, int columnId, bool rowIsSelected, bool);
    void finishLatestAnimationIfExists();
    int getNumRunningAnimations() const;

    juce::TextEditor& getSearchEditor()       { return searchEditor; }
    juce::ImageButton& getSearchButton()      { return searchButton; }
    DoubleClickTimeouterThread& getDoubleClickWaiter() { return doubleClickThread; }
    bool isFiltered() const                   { return unfilteredProjects != nullptr; }

    // ListBox / TableListBoxModel
    int getNumRows() override;
    void paintRowBackground (juce::Graphics&, int row, int width, int height, bool rowIsSelected) override;
    void paintCell (juce::Graphics&, int row, int columnId, int width, int height, bool rowIsSelected) override;
    int getColumnAutoSizeWidth (int columnId) override;
    void cellClicked (int row, int columnId, const juce::MouseEvent&) override;
    void cellDoubleClicked (int row, int columnId, const juce::MouseEvent&) override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;
    void tableColumnsResized (juce::TableHeaderComponent*) override;

    void broadCastFoundPaths (const juce::StringArray& paths) override;
    void actionListenerCallback (const juce::String& message) override;
    void buttonClicked (juce::Button*) override;
    void textEditorTextChanged (juce::TextEditor&) override;
    void textEditorFocusLost (juce::TextEditor&) override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override;

    void removeTracked (bool checkStale, Records& tracked, Findings& prevResults);
    void fillTracked (Records& tracked);
    void fillHistory (bool checkStale, Records& tracked, Records& history, Findings& prevResults);
    void fillUntracked (Records& tracked, Findings& prevResults);

    /** Whether a folder that is gone may be taken as deleted: its parent folder still exists
        (a folder whose parent is gone too may sit on a disk that is not mounted now). */
    static bool isGoneForGood (const juce::File& folder);

private:
    /** The tip anchors of the column headers, registered with the table. */
    void registerTipAnchors();
    void timerCallback() override;
    void notify();
    void openSearchField();
    void openStatusMenu (int row);
    /** Stale drops are allowed for this rebuild. */
    bool mayDropStale (bool checkStale) const;

    std::unique_ptr<DBWrapper> dbWrapper;
    DoubleClickTimeouterThread doubleClickThread;
    juce::Array<Listener*> listeners;
    KVDisplayedProjects::Ptr displayedProjects, unfilteredProjects;
    juce::TextEditor searchEditor { "searchTextEditor" };
    juce::ImageButton searchButton { "searchImageButton" };
    std::map<int, juce::ReferenceCountedObjectPtr<LoadingAnimating>> statusAnimations;
    std::deque<int> animationQueue;
    bool columnsResized = false;
    bool searchPending = false;
    /** The search field's look, with the client's caret: the framework's keeps blinking for
        ever once the field showed text, focused or not. */
    struct SearchLookAndFeel : public juce::LookAndFeel_V3
    {
        juce::CaretComponent* createCaretComponent (juce::Component* keyFocusOwner) override;
    };
    SearchLookAndFeel searchLookAndFeel;
    juce::Image tickImage;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVNewProjectProjectsTableList)
};
