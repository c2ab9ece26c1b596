#pragma once

#include "client/model/records/GenericProject.h"
#include "client/model/records/KVBranch.h"
#include "client/model/records/KorvanthellProject.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class DBWrapper;
class KVIconedTextButton;

/**
    One row of a tree of cloud projects: a project, a branch, a revision, a heading (the hidden
    root, or a plain named node) or the placeholder of a branch without revisions. The row has
    no kind field: a revision row has a revision id, a branch row a branch id, a project row a
    project id, the placeholder its flag, and every other row is a heading.

    The row paints nothing itself: while it is visible, the tree shows its row component, which
    draws the title, the connector lines and the buttons, and runs the row's commands.
*/
class ProjectTreeViewItem : public juce::TreeViewItem
{
public:
    class ProjectItemComponent;

    /** A heading; with an icon it gets an action button like a revision row. */
    ProjectTreeViewItem (bool mayHaveSubItems, juce::String name, juce::Image icon, juce::String buttonText,
                         juce::Colour buttonColour);
    explicit ProjectTreeViewItem (const GenericProject& revision);
    explicit ProjectTreeViewItem (const KVBranch& branch);
    explicit ProjectTreeViewItem (const KorvanthellProject& project);
    ~ProjectTreeViewItem() override;

    /** A new placeholder row ("[ Add some files to this project... ]"), owned by the caller. */
    static ProjectTreeViewItem* createEmptyHelperItem();

    bool mightContainSubItems() override                 { return mayHaveSubItems; }
    juce::String getUniqueName() const override;
    int getItemHeight() const override                   { return 32; }
    std::unique_ptr<juce::Component> createItemComponent() override;
    void paintItem (juce::Graphics&, int, int) override  {}
    void itemClicked (const juce::MouseEvent&) override;
    void itemDoubleClicked (const juce::MouseEvent&) override;
    void itemSelectionChanged (bool isNowSelected) override;
    /** The tree handles presses on the row component: selection, opening, the context menu
        and double clicks. */
    bool customComponentUsesTreeViewMouseHandler() const override  { return true; }

    virtual int getMaxDepth();
    virtual int getParentsDepth (bool countOwnLevel);
    virtual bool isLastInParent (ProjectTreeViewItem* row);

    GenericProject getRevision() const                   { return revision; }

    /** Orders the direct sub-rows: the revisions of each music program newest first, each
        program's rows staying in the places that program's rows took; other rows stay. */
    void sortRevisions();

    /** The connector lines, the dot and the author's avatar, into the row component's
        graphics. */
    void paintSecondaryItem (juce::Graphics& g, int width, int height, bool drawAncestorLines);

    // Commands
    /** Opens the revision's project file in its program; pulls it when it has no local copy
        and `pullWhenMissing` is set. */
    void openFile (bool pullWhenMissing);
    void openProjectFolder();
    void deleteProject();
    void openManagmentRights();
    void sendPullRequest();
    /** Previews the row; true when a preview was started. */
    bool play();

    /** Adds, at the end, the revision rows of the branch's recent revisions of each used
        program: the last without a local copy and the last with one. */
    static void addRecentRevisions (ProjectTreeViewItem& branchRow, const KVBranch& branch,
                                    const juce::Array<int>& usedPrograms, DBWrapper* database);

    /** The programs whose revisions a branch row shows: each used program (in id order) and
        each program the branch has a local copy of here. A branch that has revisions but none
        of those programs (no program chosen yet, as on a first login, or only others) takes
        its own programs instead, so only a branch without revisions reads as empty. The first
        view of a branch and its revision history both show these programs. */
    static juce::Array<int> programsToShow (const KVBranch& branch, const juce::Array<int>& usedPrograms,
                                            DBWrapper* database);

    /** The revision rows a branch row of the tree starts with: the recent revisions of each of
        programsToShow(). */
    static void addRevisionsToShow (ProjectTreeViewItem& branchRow, const KVBranch& branch,
                                    const juce::Array<int>& usedPrograms, DBWrapper* database);

    /** Fills an empty branch row: the first view (addRevisionsToShow()) or, with `wholeHistory`,
        every revision of programsToShow(); each program's rows newest first, and the
        placeholder when there is no row. */
    static void fillBranchRow (ProjectTreeViewItem& branchRow, const KVBranch& branch,
                               const juce::Array<int>& usedPrograms, DBWrapper* database, bool wholeHistory);

    /** A user's picture (the default one while the user has none) as a 20-pixel disc at
        (x, y). */
    static void paintUserDisc (juce::Graphics& g, juce::int64 userId, int x, int y);

    /** Drags the revision folder of the row at `y` (the tree's coordinates) out of the
        application as a copy, for a registered revision whose folder exists; true when the
        drag was started. */
    static bool dragRevisionFolderOut (juce::TreeView& tree, int y);

    /** Whether a press that moved as in `e` carries a revision's folder out: the pointer has
        gone clearly further than a click's wobble from the press, and out of the row's button
        that it pressed, if any (a wobbling click on Push or Pull stays a click). */
    static bool movedFarEnoughToDrag (const juce::MouseEvent& e);

    /** The database wrapper of the view that hosts the row's tree, or null. */
    DBWrapper* findWrapper() const;

    ProjectItemComponent* getItemComponent() const       { return itemComponent; }

    /** Where a row stands in its tree, by the ids of the row and of its ancestors. A command
        that waits for the user (a menu, a dialog, a question) finds its row again with it
        afterwards: any notice may rebuild the tree meanwhile, which deletes the row and its
        component. */
    class Trace
    {
    public:
        explicit Trace (const ProjectTreeViewItem& row);

        /** The row now; null when the tree or the row has gone. */
        ProjectTreeViewItem* findRow() const;
        /** The row's component now; null when the row has gone or is not shown. */
        ProjectItemComponent* findComponent() const;

    private:
        juce::Component::SafePointer<juce::TreeView> tree;
        juce::StringArray path;   // from the top row down to the row
    };

    /** What tells the row from its siblings across rebuilds: its revision, branch or project
        id, or a heading's name. */
    juce::String getTraceId() const;

    // Open to the code that builds a tree.
    GenericProject revision;
    KVBranch branch { 0, {} };
    KorvanthellProject project { 0, juce::String() };
    ProjectItemComponent* itemComponent = nullptr;   // not owned: the tree view owns it
    juce::String name;
    bool mayHaveSubItems = false;
    bool hasPullRequest = false;
    bool isPlaceholder = false;
    juce::String buttonText;
    juce::Colour buttonColour;
    juce::Image buttonIcon;
    juce::Image folderClosedIcon, folderOpenIcon;

    /** Title colours of a selected and of an unselected row. */
    static const juce::Colour COLOUR_ITEM_TEXT_SELECTED, COLOUR_ITEM_TEXT;

private:
    void loadFolderIcons();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProjectTreeViewItem)
};

/** The date order of revision rows of one music program, as the framework's comparators
    answer: -1 when the first is newer, else 1; 0 for any pair it does not order. */
class SortByDate
{
public:
    static int compareElements (juce::TreeViewItem* first, juce::TreeViewItem* second);
};

/** Whether a folder tree holds at least one file, a pull's staging folder left out. Links to
    folders are not followed, so a loop of links cannot make the search endless. */
class FileExistingChecker
{
public:
    static bool isExistsFilesInDirectory (juce::File folder);
};

/**
    What the tree shows of one row: selection, separator, title, thumbnail or folder icon,
    connector lines, avatars, pull-request badge, and the action, menu, workspace and play
    buttons. Clicks outside the buttons go to the tree, which selects, opens and double-clicks
    the row.
*/
class ProjectTreeViewItem::ProjectItemComponent : public juce::GroupComponent,
                                                  public juce::Button::Listener
{
public:
    explicit ProjectItemComponent (ProjectTreeViewItem* row);
    ~ProjectItemComponent() override;

    void visibilityChanged() override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;

    /** "Pull", or "Push" with the revision's folder taken from the database when this
        computer tracks the revision. */
    void updateButtonsText();

    // Commands
    void showMenu();
    /** The row's context menu as it would open now; empty when the row has none. */
    juce::PopupMenu buildMenu();
    /** Carries out the entry of buildMenu()'s menu with that id. */
    void handleMenuResult (int id);
    void pull();
    void pushPull();
    void pushTo (bool flag);
    void pullStems();
    void showWorkspace();

    /** The project folder a pull of the revision goes to; empty when a server name cannot be
        one folder name or the branch is unknown. */
    juce::String pullFolder (const GenericProject& revision);

    ProjectTreeViewItem* getItem() const      { return item; }
    void clearItem()                          { item = nullptr; }
    void setTextColour (juce::Colour colour)  { textColour = colour; repaint(); }
    juce::Colour getTextColour() const        { return textColour; }
    juce::String getActionCaption() const;

    KVIconedTextButton* getActionButton() const  { return actionButton.get(); }
    juce::ImageButton* getPlusButton() const     { return plusButton.get(); }
    juce::ImageButton* getWorkspaceButton() const { return workspaceButton.get(); }
    juce::ImageButton* getPlayButton() const     { return playButton.get(); }
    /** The colour the title is drawn in now. */
    juce::Colour titleColour();

    DBWrapper* wrapper = nullptr;   // not owned
    bool hasActionButton = false;
    bool revisionHistoryShown = false;
    bool allIncarnationsShown = false;

private:
    void findWrapper();
    bool isTracked();
    void switchHistory();
    void switchIncarnations();

    ProjectTreeViewItem* item;   // not owned; cleared by the row's destructor
    juce::Colour textColour { 142, 142, 142 };
    juce::Image pullRequestIcon;
    std::unique_ptr<juce::Label> rowTitle;
    std::unique_ptr<KVIconedTextButton> actionButton;
    std::unique_ptr<juce::ImageButton> plusButton, workspaceButton, playButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProjectItemComponent)
};
