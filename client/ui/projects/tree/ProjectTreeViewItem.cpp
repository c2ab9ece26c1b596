/*
 * Builds, draws and orders the rows of a tree of cloud projects. A row and the component that
 * shows it point at each other without owning each other, so createItemComponent() and the row's
 * destructor cut the component's link. fillBranchRow() drives the filling of a branch:
 * programsToShow() chooses the programs, rows are added for their revisions, sortRevisions()
 * orders them, and a placeholder goes in if there are none. Trace stores ids instead of pointers,
 * so a row can be found again after the tree was rebuilt.
 */
#include "client/ui/projects/tree/ProjectTreeViewItem.h"

#include "client/model/UserInfoManager.h"
#include "client/model/db/DBWrapper.h"
#include "client/model/records/KVSoftware.h"
#include "client/model/records/KVUser.h"
#include "client/ui/kit/KVAppColours.h"
#include "client/ui/projects/tree/KVProjectDatabaseHost.h"
#include "client/ui/projects/tree/KVProjectRowImages.h"
#include "platform/KVFolderWalk.h"

#include <algorithm>
#include <cstdlib>
#include <map>

const juce::Colour ProjectTreeViewItem::COLOUR_ITEM_TEXT_SELECTED { 52, 52, 52 };
const juce::Colour ProjectTreeViewItem::COLOUR_ITEM_TEXT { 102, 102, 102 };

ProjectTreeViewItem::ProjectTreeViewItem (bool mayHave, juce::String rowName, juce::Image icon, juce::String text,
                                          juce::Colour colour)
    : revision (juce::File::getSpecialLocation (juce::File::userDesktopDirectory)),
      name (rowName), mayHaveSubItems (mayHave), buttonText (text), buttonColour (colour), buttonIcon (icon)
{
    loadFolderIcons();
}

ProjectTreeViewItem::ProjectTreeViewItem (const GenericProject& rev)
    : revision (rev), name (rev.getName())
{
    loadFolderIcons();

    if (revision.getSoftwareID() > 0)
        buttonIcon = KVSoftware::getSoftwareById (revision.getSoftwareID()).getThumbnail();
    // A revision without a program, or whose program has no picture, gets the general icon. This
    // has to come before the button colour is read from the icon's pixel at (4, 4).
    if (buttonIcon.isNull())
        buttonIcon = KVProjectRowImages::favIcon();
    buttonColour = buttonIcon.getPixelAt (4, 4);
}

ProjectTreeViewItem::ProjectTreeViewItem (const KVBranch& b)
    : branch (b), name (b.getName()), mayHaveSubItems (true)
{
    loadFolderIcons();
}

ProjectTreeViewItem::ProjectTreeViewItem (const KorvanthellProject& p)
    : project (p), name (p.getName()), mayHaveSubItems (true)
{
    // The image cache starts on the picture before the row is first painted.
    project.getThumbnail();
    loadFolderIcons();
}

ProjectTreeViewItem::~ProjectTreeViewItem()
{
    // The tree owns the component, which may outlive the row; without this it would keep a pointer
    // to a deleted row.
    if (itemComponent != nullptr)
        itemComponent->clearItem();
}

// The letter keeps ids of different kinds apart: revision 5 is "r5" and branch 5 is "b5". The
// order of the tests decides for a row that has several ids, and the placeholder's flag comes
// before them all.
juce::String ProjectTreeViewItem::getTraceId() const
{
    if (isPlaceholder)
        return "x";
    if (revision.getID() != 0)
        return "r" + juce::String (revision.getID());
    if (branch.getID() != 0)
        return "b" + juce::String (branch.getID());
    if (project.getUuid() != 0)
        return "p" + juce::String (project.getUuid());
    return "h" + name;
}

ProjectTreeViewItem::Trace::Trace (const ProjectTreeViewItem& row)
    : tree (row.getOwnerView())
{
    // Walks up from the row and inserts at the front, so path[0] is the top row. A row of another
    // class adds an empty string, which no getTraceId() returns, so findRow() finds nothing
    // through it.
    for (const juce::TreeViewItem* r = &row; r != nullptr; r = r->getParentItem())
    {
        const auto* known = dynamic_cast<const ProjectTreeViewItem*> (r);
        path.insert (0, known != nullptr ? known->getTraceId() : juce::String());
    }
}

ProjectTreeViewItem* ProjectTreeViewItem::Trace::findRow() const
{
    if (tree == nullptr || path.isEmpty())
        return nullptr;

    auto* row = dynamic_cast<ProjectTreeViewItem*> (tree->getRootItem());
    if (row == nullptr || row->getTraceId() != path[0])
        return nullptr;

    // Goes down one level per id and gives up at the first level without a match. Of siblings with
    // equal ids, such as two headings of one name, the first is taken.
    for (int depth = 1; depth < path.size() && row != nullptr; ++depth)
    {
        ProjectTreeViewItem* next = nullptr;
        for (int i = 0; i < row->getNumSubItems() && next == nullptr; ++i)
            if (auto* sub = dynamic_cast<ProjectTreeViewItem*> (row->getSubItem (i)))
                if (sub->getTraceId() == path[depth])
                    next = sub;
        row = next;
    }

    return row;
}

ProjectTreeViewItem::ProjectItemComponent* ProjectTreeViewItem::Trace::findComponent() const
{
    auto* row = findRow();
    return row != nullptr ? row->getItemComponent() : nullptr;
}

void ProjectTreeViewItem::loadFolderIcons()
{
    folderClosedIcon = KVProjectRowImages::folderClosed();
    folderOpenIcon = KVProjectRowImages::folderOpen();
}

ProjectTreeViewItem* ProjectTreeViewItem::createEmptyHelperItem()
{
    auto* row = new ProjectTreeViewItem (false, "[ Add some files to this project... ]", {}, "Add files",
                                         KVAppColours::blueButtonBackgroundColour);
    row->isPlaceholder = true;
    return row;
}

// This is no lasting identity: siblings may share a name, and a nameless row draws a new random
// number at each call. Trace goes by getTraceId() instead.
juce::String ProjectTreeViewItem::getUniqueName() const
{
    if (name.isNotEmpty())
        return name;
    return "ID" + juce::String (std::rand());
}

std::unique_ptr<juce::Component> ProjectTreeViewItem::createItemComponent()
{
    // The tree may ask for a new component while an earlier one still exists. The earlier one is
    // detached, so only the newest is linked to the row.
    if (itemComponent != nullptr)
        itemComponent->clearItem();

    auto component = std::make_unique<ProjectItemComponent> (this);
    // Only a plain pointer is kept, as ownership passes to the caller with the return.
    itemComponent = component.get();
    return component;
}

void ProjectTreeViewItem::itemClicked (const juce::MouseEvent& e)
{
    // A press on one of the row's buttons is the button's.
    if (dynamic_cast<juce::Button*> (e.originalComponent) != nullptr)
        return;

    // Both tests are needed: on macOS a click with Ctrl held asks for the menu although the left
    // button is down.
    if (e.mods.isLeftButtonDown() && ! e.mods.isPopupMenu())
    {
        if (mightContainSubItems())
            setOpen (! isOpen());
        return;
    }

    if (itemComponent != nullptr)
        itemComponent->showMenu();
}

void ProjectTreeViewItem::itemDoubleClicked (const juce::MouseEvent& e)
{
    if (dynamic_cast<juce::Button*> (e.originalComponent) != nullptr)
        return;
    openFile (true);
}

void ProjectTreeViewItem::itemSelectionChanged (bool isNowSelected)
{
    if (itemComponent != nullptr)
        itemComponent->setTextColour (isNowSelected ? COLOUR_ITEM_TEXT_SELECTED : COLOUR_ITEM_TEXT);
}

//==============================================================================
int ProjectTreeViewItem::getParentsDepth (bool countOwnLevel)
{
    // The top row answers 0 either way. Its child answers 1 with its own level counted and 0
    // without, a grandchild 2 and 1. A parent of another class ends the count at 1.
    int p = 0;
    if (auto* parent = dynamic_cast<ProjectTreeViewItem*> (getParentItem()))
        p = parent->getParentsDepth (true) + 1;
    else if (getParentItem() != nullptr)
        p = 1;

    return (p != 0 && ! countOwnLevel) ? p - 1 : p;
}

int ProjectTreeViewItem::getMaxDepth()
{
    // Counts the levels below this row: 0 without sub-rows, 1 with leaves only. For root, project,
    // branch and revision, the branch gives 1, the project 2 and the root 3. A sub-row that may
    // hold others but is empty still counts as one level.
    int deepest = 0;
    for (int i = 0; i < getNumSubItems(); ++i)
    {
        auto* sub = getSubItem (i);
        auto* row = dynamic_cast<ProjectTreeViewItem*> (sub);
        const int depth = (sub->mightContainSubItems() && row != nullptr) ? row->getMaxDepth() + 1 : 1;
        deepest = std::max (deepest, depth);
    }
    return deepest;
}

bool ProjectTreeViewItem::isLastInParent (ProjectTreeViewItem* row)
{
    // A row without a parent counts as last, so no line is drawn on past it.
    if (row == nullptr || row->getParentItem() == nullptr)
        return true;
    return row->getIndexInParent() == row->getParentItem()->getNumSubItems() - 1;
}

void ProjectTreeViewItem::paintSecondaryItem (juce::Graphics& g, int, int height, bool drawAncestorLines)
{
    const int d = getParentsDepth (false);
    const int u = folderClosedIcon.getWidth();
    const int h = height;
    const int m = h / 2;
    // Each level shifts the row by the icon's width plus 8. With a 16-pixel icon, x0 is 0 at depth
    // 0, 24 at depth 1 and 48 at depth 2.
    const int x0 = 8 - u / 2 + d * (u + 8);

    // This line and the plain dot below take the colour that g already has, so the caller has to
    // set it first.
    g.drawHorizontalLine (m, (float) (x0 - 4), (float) (x0 + 8));

    if (hasPullRequest)
    {
        g.setColour (juce::Colour (121, 244, 255));
        g.fillEllipse ((float) (x0 + 2), (float) (m - 3), 7.0f, 7.0f);
        g.setColour (juce::Colour (56, 170, 171));
        g.drawEllipse ((float) (x0 + 1), (float) (m - 3), 7.0f, 7.0f, 1.0f);
    }
    else
    {
        g.fillEllipse ((float) (x0 + 3), (float) (m - 2), 5.0f, 5.0f);
    }

    if (revision.getID() != 0 && revision.getUserID() != 0 && itemComponent != nullptr)
    {
        auto* self = UserInfoManager::getInstance()->GetSelf();
        // The disc marks other people's revisions only; while the own user is not known, it is
        // drawn for any author.
        if (self == nullptr || self->GetId() != revision.getUserID())
            paintUserDisc (g, revision.getUserID(), itemComponent->getWidth() - 130, (itemComponent->getHeight() - 20) / 2);
    }

    g.setColour (KVAppColours::SoundLibLinesColour);

    if (drawAncestorLines && d > 0)
    {
        auto* ancestor = dynamic_cast<ProjectTreeViewItem*> (getParentItem());
        // k = 1 is the parent, and each step goes one level up and one column left. An ancestor
        // with siblings below it has its line carried through this row; the last in its parent
        // leaves the column blank. The loop ends before the top row: at d = 2 it visits the parent
        // and the grandparent.
        for (int k = 1; k <= d && ancestor != nullptr; ++k)
        {
            const int x = (d - k) * (u + 8) - u / 2;
            if (! isLastInParent (ancestor))
                g.drawVerticalLine (x, 0.0f, (float) h);
            ancestor = dynamic_cast<ProjectTreeViewItem*> (ancestor->getParentItem());
        }
    }

    // The last row's line stops at the connector in the middle; any other runs the full height to
    // meet the row below.
    if (getParentItem() != nullptr)
        g.drawVerticalLine (x0 - 4, 0.0f, isLastInParent (this) ? (float) m : (float) h);
}

void ProjectTreeViewItem::paintUserDisc (juce::Graphics& g, juce::int64 userId, int x, int y)
{
    auto* users = UserInfoManager::getInstance();
    auto picture = users->AccessUserById (userId)->getThumbnail();
    if (picture.isNull())
        picture = users->getDefaulfUserImage();
    if (picture.isNull())
        return;

    // The image fill starts at the disc's own corner, so the ellipse cuts a circle out of exactly
    // one copy of the picture.
    g.setTiledImageFill (picture.rescaled (20, 20), x, y, 1.0f);
    g.fillEllipse ((float) x, (float) y, 20.0f, 20.0f);
}

//==============================================================================
int SortByDate::compareElements (juce::TreeViewItem* first, juce::TreeViewItem* second)
{
    auto* a = dynamic_cast<ProjectTreeViewItem*> (first);
    auto* b = dynamic_cast<ProjectTreeViewItem*> (second);
    if (a == nullptr || b == nullptr)
        return 0;
    // Rows without a registered revision, such as headings and placeholders, have no place in the
    // date order.
    if (a->revision.getID() <= 0 || b->revision.getID() <= 0)
        return 0;
    if (a->revision.getSoftwareID() != b->revision.getSoftwareID())
        return 0;
    return a->revision.getCommitDate() > b->revision.getCommitDate() ? -1 : 1;
}

void ProjectTreeViewItem::sortRevisions()
{
    // The date order is no strict weak ordering across programs, so it is never handed to a
    // sort as it stands. Each program's registered revisions are ordered among themselves
    // (newest first, equal times in their order) and put back into the places that program's
    // rows took; every other row keeps its place. The result is a plain ranking, which the
    // framework's sort can take safely.
    const int n = getNumSubItems();
    // Example: places 0 to 3 hold an older revision of program A, one of program B, a newer one of
    // A and a heading. A has places 0 and 2, so its newer revision gets rank 0 and its older one
    // rank 2; B and the heading keep 1 and 3.
    std::map<int, std::vector<int>> placesByProgram;
    for (int i = 0; i < n; ++i)
        if (auto* row = dynamic_cast<ProjectTreeViewItem*> (getSubItem (i)))
            if (row->revision.getID() > 0)
                placesByProgram[row->revision.getSoftwareID()].push_back (i);

    std::map<juce::TreeViewItem*, int> rank;
    // Each row starts with its own index as rank. The loop below only swaps ranks within one
    // program, so no two rows ever share one.
    for (int i = 0; i < n; ++i)
        rank[getSubItem (i)] = i;

    for (auto& [program, places] : placesByProgram)
    {
        std::vector<ProjectTreeViewItem*> rows;
        // The static_cast holds because only rows that passed the dynamic_cast above have their
        // places listed.
        for (int place : places)
            rows.push_back (static_cast<ProjectTreeViewItem*> (getSubItem (place)));

        std::stable_sort (rows.begin(), rows.end(), [] (ProjectTreeViewItem* a, ProjectTreeViewItem* b)
        {
            return a->revision.getCommitDate() > b->revision.getCommitDate();
        });

        for (size_t k = 0; k < rows.size(); ++k)
            rank[rows[k]] = places[k];
    }

    struct ByRank
    {
        std::map<juce::TreeViewItem*, int>& rank;
        int compareElements (juce::TreeViewItem* a, juce::TreeViewItem* b) const
        {
            return rank[a] < rank[b] ? -1 : (rank[a] > rank[b] ? 1 : 0);
        }
    } byRank { rank };

    sortSubItems (byRank);
    treeHasChanged();
}

//==============================================================================
bool FileExistingChecker::isExistsFilesInDirectory (juce::File folder)
{
    // A missing folder, or a path that is a plain file, counts as holding no files.
    if (! folder.isDirectory())
        return false;

    // A pull's staging folder holds the pull's files, none of the folder's own: the walk passes
    // over it.
    KVFolderWalk::Options options;
    options.whatToLookFor = juce::File::findFiles;
    options.recursive = true;
    // The visitor returns false at the first file to end the walk early, and a false result is
    // read as a file found.
    return ! KVFolderWalk::walk (folder, options, [] (const KVFolderWalk::Entry&) { return false; });
}

//==============================================================================
DBWrapper* ProjectTreeViewItem::findWrapper() const
{
    // A row that has not been added to a tree yet has no owner view and so gets null, as does one
    // whose tree is outside a database host.
    if (auto* view = getOwnerView())
        if (auto* host = view->findParentComponentOfClass<KVProjectDatabaseHost>())
            return host->getWrapper();
    return nullptr;
}

void ProjectTreeViewItem::addRecentRevisions (ProjectTreeViewItem& branchRow, const KVBranch& b,
                                              const juce::Array<int>& usedPrograms, DBWrapper* database)
{
    const auto revisions = b.getRevisions();

    for (const int program : usedPrograms)
    {
        GenericProject remote, local;
        // Later revisions overwrite earlier ones, so the last of each sort in the branch's own
        // order remains. With untracked 11, tracked 12 and untracked 14, remote ends as 14 and
        // local as 12, and the rows are added as 12, 14.
        for (const auto& r : revisions)
        {
            if (r.getSoftwareID() <= 0 || r.getSoftwareID() != program)
                continue;
            // Without a database no revision counts as tracked, so at most one row per program
            // results.
            const bool tracked = database != nullptr && ! database->getHashAndPath (r).empty();
            (tracked ? local : remote) = r;
        }

        const int R = remote.getID(), L = local.getID();
        if (R >= 1 && L >= 1)
        {
            // The lower id goes first; fillBranchRow() puts the rows in date order afterwards.
            const bool remoteFirst = R <= L;
            branchRow.addSubItem (new ProjectTreeViewItem (remoteFirst ? remote : local));
            branchRow.addSubItem (new ProjectTreeViewItem (remoteFirst ? local : remote));
        }
        else if (R > 0)
        {
            branchRow.addSubItem (new ProjectTreeViewItem (remote));
        }
        else if (L > 0)
        {
            branchRow.addSubItem (new ProjectTreeViewItem (local));
        }
    }
}

juce::Array<int> ProjectTreeViewItem::programsToShow (const KVBranch& b, const juce::Array<int>& usedPrograms,
                                                     DBWrapper* database)
{
    // A program of which this branch has a local copy here (a pull put it here) matters on
    // this computer as much as one the scan found.
    auto programs = usedPrograms;
    // Sorting comes before the loop, so programs found through local copies follow the used ones
    // in the order the branch names them.
    programs.sort();
    juce::Array<int> ownPrograms;
    bool showsOne = false;
    for (const auto& r : b.getRevisions())
    {
        const int program = r.getSoftwareID();
        if (program <= 0)
            continue;
        ownPrograms.addIfNotAlreadyThere (program);
        // Example: programs 2 and 5 are used, and the branch has revisions of 7 and 9. With a
        // local copy of 7 the answer is 2, 5, 7. Without one, nothing in the branch matches, and
        // its own 7 and 9 are returned.
        if (! programs.contains (program) && database != nullptr && ! database->getHashAndPath (r).empty())
            programs.add (program);
        // Tested after the addition above, so a program that was only just added counts as shown.
        showsOne = showsOne || programs.contains (program);
    }

    if (showsOne)
        return programs;

    // A branch without revisions of a program ends here with an empty list, even when there are
    // used programs.
    ownPrograms.sort();
    return ownPrograms;
}

void ProjectTreeViewItem::addRevisionsToShow (ProjectTreeViewItem& branchRow, const KVBranch& b,
                                              const juce::Array<int>& usedPrograms, DBWrapper* database)
{
    addRecentRevisions (branchRow, b, programsToShow (b, usedPrograms, database), database);
}

// Rows are only ever appended, so filling a row that already has sub-rows would show its revisions
// twice. Each new row belongs to branchRow once it is added.
void ProjectTreeViewItem::fillBranchRow (ProjectTreeViewItem& branchRow, const KVBranch& b,
                                         const juce::Array<int>& usedPrograms, DBWrapper* database, bool wholeHistory)
{
    if (wholeHistory)
    {
        const auto programs = programsToShow (b, usedPrograms, database);
        // The history adds every matching revision, with or without a local copy, where the first
        // view keeps at most two per program.
        for (const auto& revision : b.getRevisions())
            if (revision.getSoftwareID() > 0 && programs.contains (revision.getSoftwareID()))
                branchRow.addSubItem (new ProjectTreeViewItem (revision));
    }
    else
    {
        addRevisionsToShow (branchRow, b, usedPrograms, database);
    }

    branchRow.sortRevisions();
    // Tested last, when all revision rows are in, so the placeholder never stands beside a
    // revision.
    if (branchRow.getNumSubItems() == 0)
        branchRow.addSubItem (createEmptyHelperItem());
}
