/*
 * Merges tracked revisions, history records and scanner findings into one store of rows, and draws
 * and filters that store as a table. updateAll() builds the store in stages; a stage takes the
 * folders it has covered out of the findings, so that a later stage does not show them twice. A
 * search puts a filtered store in front and keeps the complete one behind it. Neither step
 * refreshes the list box, so callers follow with updateContent() and repaint(). Running work on a
 * row is shown by animations laid over the status cells and ended in the order they were started.
 */
#include "client/ui/projects/local/KVNewProjectProjectsTableList.h"

#include "client/comm/KVNotificationCenter.h"
#include "client/model/db/UserDatabase.h"
#include "client/model/records/KVSoftware.h"
#include "client/projects/ProjectManager.h"
#include "client/ui/kit/KVAppColours.h"
#include "client/ui/kit/KVAppLookAndFeel.h"
#include "client/ui/kit/KVCaretComponent.h"
#include "client/ui/kit/KVPopupDialog.h"
#include "client/ui/kit/KVTipsManager.h"
#include "client/ui/projects/local/KVNewProjectMainView.h"
#include "client/ui/projects/tree/KVProjectRowImages.h"
#include "client/ui/projects/wizards/KVCreateOrSelectProjectBranchComponent.h"
#include "platform/KVFolderWalk.h"

#include <set>

namespace
{
    constexpr int headerHeight = 33;

    juce::Font tableFont()
    {
        // The app's font is available only from its own look and feel; under another default look
        // the table falls back to a plain font of height 15.
        if (auto* look = dynamic_cast<KVAppLookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel()))
            return look->getFont();
        return juce::Font (15.0f);
    }

    juce::String pathOf (const DBWrapper::Row& row)  { return DBStatement::textOf (row, "path"); }

    bool hasPath (const KVNewProjectProjectsTableList::Records& records, const juce::String& path)
    {
        // Compares whole strings, so two spellings of the same folder, such as one with a trailing
        // separator, count as different paths.
        for (const auto& r : records)
            if (pathOf (r) == path)
                return true;
        return false;
    }

    /** A folder that is gone while its parent is gone too may sit on a disk that is not
        mounted now: its records stay. */
    bool onMissingDisk (const juce::String& path)
    {
        // For /mnt/disk/Song this is true when /mnt/disk is missing too. If only Song is missing,
        // the folder was removed from a disk that is present, and the result is false.
        const juce::File folder (path);
        return ! folder.exists() && ! folder.getParentDirectory().isDirectory();
    }
}

juce::CaretComponent* KVNewProjectProjectsTableList::SearchLookAndFeel::createCaretComponent (juce::Component* keyFocusOwner)
{
    return new KVCaretComponent (keyFocusOwner);
}

KVNewProjectProjectsTableList::KVNewProjectProjectsTableList()
    : juce::TableListBox ({}, nullptr)
{
    searchLookAndFeel.setColour (juce::TextEditor::highlightColourId, KVAppColours::TextEditorHighlightColour);
    searchEditor.setIndents (5, 7);
    searchEditor.setLookAndFeel (&searchLookAndFeel);
    searchEditor.addListener (this);

    ProjectScanner::getInstance()->addListener (this);
    IProjectManager::GetManager()->addActionListener (this);

    dbWrapper = std::make_unique<DBWrapper> (userDatabaseConnection());
    tickImage = KVProjectRowImages::tick();

    // Runs before the model is set, so the list box finds the rows ready when it first asks. No
    // listener can be registered yet, so the notification at its end reaches nobody. With false,
    // no stored record is dropped.
    updateAll (false);

    setModel (this);
    const int flags = juce::TableHeaderComponent::visible | juce::TableHeaderComponent::resizable;
    auto& header = getHeader();
    header.addColumn ("File name", 1, 149, 30, 9999, flags);
    header.addColumn ("Location", 2, 156, 30, 9999, flags);
    header.addColumn ("Status", 3, 79, 30, 9999, flags);
    header.addColumn ("Up to date", 4, 78, 30, 9999, flags);
    header.addColumn ("Project", 5, 156, 30, 9999, flags);
    // Clicks on the header itself arrive in this object's mouse handlers, which open the search
    // field; false leaves out clicks on the header's children, such as the search button.
    header.addMouseListener (this, false);
    header.addChildComponent (searchEditor);

    const auto icon = KVProjectRowImages::search();
    searchButton.setImages (false, true, true, icon, 1.0f, juce::Colours::transparentBlack, icon, 1.0f,
                            juce::Colours::black.withAlpha (0.07f), icon, 1.0f, juce::Colours::black.withAlpha (0.2f));
    searchButton.setSize (16, 16);
    searchButton.addListener (this);
    header.addAndMakeVisible (searchButton);

    setHeaderHeight (headerHeight);
    setRowHeight (33);
    header.setStretchToFitActive (true);
    registerTipAnchors();
}

KVNewProjectProjectsTableList::~KVNewProjectProjectsTableList()
{
    stopTimer();
    if (auto* scanner = ProjectScanner::getInstanceWithoutCreating())
        scanner->removeListener (this);
    if (auto* service = IProjectManager::GetManagerIfExists())
        service->removeActionListener (this);

    getHeader().removeMouseListener (this);
    searchButton.removeListener (this);
    searchEditor.removeListener (this);
    // The look and feel is a member of this object, and an editor must not keep pointing to one
    // that is being destroyed.
    searchEditor.setLookAndFeel (nullptr);
    // The animations are children of the viewport's content, so they are taken out while both
    // still exist.
    for (auto& [row, animation] : statusAnimations)
        if (auto* parent = animation->getParentComponent())
            parent->removeChildComponent (animation.get());
    // The base class outlives this class's members; without a model it cannot ask for rows that
    // are already gone.
    setModel (nullptr);
}

void KVNewProjectProjectsTableList::addListener (Listener* listener)
{
    // Null is ignored, and a listener added twice is called once.
    if (listener != nullptr)
        listeners.addIfNotAlreadyThere (listener);
}

void KVNewProjectProjectsTableList::notify()
{
    juce::Component::SafePointer<KVNewProjectProjectsTableList> self (this);
    // Walks backwards and checks the safe pointer before each call, since a listener may delete
    // the table; the loop then ends without touching the listener array again.
    for (int i = listeners.size(); --i >= 0 && self != nullptr;)
        listeners.getUnchecked (i)->KVNewProjectProjectsTableListChanged (this);
}

//==============================================================================
bool KVNewProjectProjectsTableList::mayDropStale (bool checkStale) const
{
    // A list that did not come from a full refresh may lack projects that still exist. Records are
    // therefore given up only when the caller asks for it and the list is complete.
    return checkStale && ProjectManager::getInstance()->isProjectListFromFullRefresh();
}

// True only if the parent folder is still there to prove that the folder itself was removed. If
// the parent is missing too, the answer is false and the record is kept.
bool KVNewProjectProjectsTableList::isGoneForGood (const juce::File& folder)
{
    return ! folder.exists() && folder.getParentDirectory().isDirectory();
}

// Rebuilds the rows from scratch. The stages depend on their order: tracked folders take
// precedence over history records, and both over plain findings. `checkStale` allows the stages to
// delete outdated records as well, subject to mayDropStale().
void KVNewProjectProjectsTableList::updateAll (bool checkStale)
{
    // Dropped before the new store is made: search() would otherwise take the old complete store
    // for the current one and put its rows back.
    unfilteredProjects = nullptr;
    displayedProjects = new KVDisplayedProjects();

    auto tracked = dbWrapper->getTrackedRevisions();
    auto history = dbWrapper->getHistoryRevisions();
    auto previous = ProjectScanner::getInstance()->getPrevResults();

    // With an empty project list no branch or revision can be looked up, so tracked and history
    // records are neither judged nor shown. Findings still get their rows below.
    if (! ProjectManager::getInstance()->accessProjectList().empty())
    {
        removeTracked (checkStale, tracked, previous);
        tracked = dbWrapper->getTrackedRevisions();
        fillTracked (tracked);
        fillHistory (checkStale, tracked, history, previous);
    }

    fillUntracked (tracked, previous);

    // A search text left in the field filters the rebuilt rows; the complete rows stay
    // behind the filter.
    if (searchEditor.getText().isNotEmpty())
        search();

    notify();
}

void KVNewProjectProjectsTableList::removeTracked (bool checkStale, Records& tracked, Findings& prevResults)
{
    auto* service = ProjectManager::getInstance();

    // A tracked folder whose branch no project of a fully refreshed list holds was deleted on
    // the server: it is untracked (once), while scans report folders.
    if (mayDropStale (checkStale) && ! prevResults.empty())
    {
        for (const auto& record : tracked)
        {
            const auto path = pathOf (record);
            // A branch id of 0 means that the lookup found no such branch. A folder on a disk that
            // may be unmounted stays tracked even then.
            if (service->getBranchById (DBStatement::integerOf (record, "branch_id"), 0).getID() == 0 && ! onMissingDisk (path))
            {
                GenericProject folder { juce::File (path) };
                service->untrackRevision (folder);
            }
        }
        tracked = dbWrapper->getTrackedRevisions();
    }

    // A tracked folder the scanner found shows once, as the tracked row.
    for (int i = (int) prevResults.size(); --i >= 0;)
        if (hasPath (tracked, prevResults[(size_t) i].second))
            prevResults.erase (prevResults.begin() + i);
}

void KVNewProjectProjectsTableList::fillTracked (Records& tracked)
{
    auto* service = ProjectManager::getInstance();
    for (const auto& record : tracked)
    {
        // The revision comes from the project list, while its folder and automatic push setting
        // are known only from the local record and have to be copied onto it.
        auto revision = service->getRevisionByIdAndBranchID (DBStatement::integerOf (record, "revision_id"),
                                                             DBStatement::integerOf (record, "branch_id"), 0);
        revision.setAutoPush (DBStatement::integerOf (record, "autopush") != 0);
        revision.setDirectory (pathOf (record));
        displayedProjects->Add (revision, true, false);
    }
}

void KVNewProjectProjectsTableList::fillHistory (bool checkStale, Records& tracked, Records& history, Findings& prevResults)
{
    auto* service = ProjectManager::getInstance();
    const bool stale = mayDropStale (checkStale);

    if (stale)
    {
        // Deleting here does not disturb the loop, which walks a copy of the records already read
        // from the database.
        for (const auto& record : history)
            if (isGoneForGood (juce::File (pathOf (record))))
                dbWrapper->deleteHistory (pathOf (record));

        // What was just deleted shows no row.
        history = dbWrapper->getHistoryRevisions();
    }

    for (const auto& record : history)
    {
        const auto path = pathOf (record);
        auto revision = service->getRevisionByIdAndBranchID (DBStatement::integerOf (record, "revision_id"),
                                                             DBStatement::integerOf (record, "branch_id"), 0);
        revision.setDirectory (path);

        // A complete list that does not know the revision makes the history record outdated. It
        // gets no row in either case, but it is deleted only if its disk does not seem to be
        // missing. Without the stale check such a record is still shown.
        if (stale && revision.getID() == 0)
        {
            if (! onMissingDisk (path))
                service->deleteHistoryRev (revision);
            continue;
        }

        // A folder that is tracked now already has its row, so its older history record adds none.
        if (! hasPath (tracked, path))
            displayedProjects->Add (revision, false, true);
    }

    // Read again because the loop may have deleted records. A finding whose record is gone stays
    // in the list and is handled as an untracked folder in the next stage.
    history = dbWrapper->getHistoryRevisions();

    for (int i = (int) prevResults.size(); --i >= 0;)
        if (hasPath (history, prevResults[(size_t) i].second))
            prevResults.erase (prevResults.begin() + i);
}

void KVNewProjectProjectsTableList::fillUntracked (Records& tracked, Findings& prevResults)
{
    auto* scanner = ProjectScanner::getInstance();
    auto* service = ProjectManager::getInstance();

    // Splits the findings three ways: folders still waiting in the scanner's notification list are
    // shown as new, folders recorded as scanned earlier are shown as known, and the rest are new
    // discoveries that are recorded, queued and counted.
    auto toAnnounce = scanner->getNotifResults();
    for (int i = (int) toAnnounce.size(); --i >= 0;)
        if (hasPath (tracked, toAnnounce[(size_t) i].second))
        {
            toAnnounce.erase (toAnnounce.begin() + i);
            // The local copy and the scanner's list are cut at the same index, so both must hold
            // the same entries in the same order. Going backwards keeps the indexes still to be
            // visited valid.
            scanner->removeFromNotifResults ((unsigned short) i);
        }

    for (int i = (int) prevResults.size(); --i >= 0;)
    {
        const auto& entry = prevResults[(size_t) i];
        for (const auto& pending : toAnnounce)
            if (pending.second == entry.second)
            {
                displayedProjects->Add (pending.second, false, pending.first);
                // `entry` refers to the element erased here, so the loop has to be left before it
                // is compared again.
                prevResults.erase (prevResults.begin() + i);
                break;
            }
    }

    const auto scanned = dbWrapper->getScanned();
    int newlyFound = 0;

    for (const auto& entry : prevResults)
    {
        if (hasPath (scanned, entry.second))
        {
            displayedProjects->Add (entry.second, true, entry.first);
            continue;
        }

        displayedProjects->Add (entry.second, false, entry.first);
        // Recorded as scanned and queued for notification together. While the path is in the
        // queue, later rebuilds show it as new; once it has left the queue, the scanned record
        // turns it into a known row.
        dbWrapper->addScanned (entry.second, entry.first);
        scanner->addToNotifResults (entry);
        ++newlyFound;

        // In this backup mode a discovery is handed over for backup at once. It has no registered
        // revision yet, so only its program and folder are filled in.
        if (service->isFullBackUpNew())
        {
            GenericProject revision;
            revision.setSoftwareID (entry.first);
            revision.setDirectory (entry.second);
            service->backUpProjectFile (revision, true);
        }
    }

    // One message sums up the whole rebuild, and a rebuild without discoveries stays silent.
    if (newlyFound > 0)
        KVNotificationCenter::displayMessage ("Project scan finished", juce::String (newlyFound) + " new projects found", {}, 0);
}

//==============================================================================
void KVNewProjectProjectsTableList::search()
{
    // Goes back to the complete rows before filtering, so each search starts from the full set.
    // Changing "abc" to "ab" can therefore bring rows back that the longer text had hidden.
    if (unfilteredProjects != nullptr && unfilteredProjects != displayedProjects)
        displayedProjects = unfilteredProjects;
    else if (unfilteredProjects == nullptr)
        unfilteredProjects = displayedProjects;

    searchPending = false;
    if (displayedProjects == nullptr)
        return;

    const auto text = searchEditor.getText();
    if (text.isEmpty())
    {
        // The complete store is in front again at this point; null marks that no filter is active.
        unfilteredProjects = nullptr;
        return;
    }

    KVDisplayedProjects::Ptr filtered (new KVDisplayedProjects());
    for (int i = 0; i < displayedProjects->count; ++i)
    {
        const auto row = (*displayedProjects)[(unsigned int) i];
        // Matches any part of the name without regard to case. The two flags travel with the row,
        // so its status text stays the same under a filter.
        if (row.project.getFirstChildName().containsIgnoreCase (text))
            filtered->Add (row.project, row.isTracked, row.isKnown);
    }
    displayedProjects = filtered;
}

void KVNewProjectProjectsTableList::textEditorTextChanged (juce::TextEditor&)
{
    searchPending = true;
    // Each change restarts the 300 ms wait, so quick typing leads to one search after the last key
    // instead of one for each letter.
    startTimer (300);
}

void KVNewProjectProjectsTableList::timerCallback()
{
    stopTimer();
    // The search only swaps the stores. The calls after it make the list box read the new row
    // count and redraw, and tell the listeners, which may show or hide something depending on that
    // count.
    search();
    updateContent();
    resized();
    repaint();
    notify();
}

// Hides the field but keeps its text, so the filter stays in force, also across rebuilds, until
// the text is deleted.
void KVNewProjectProjectsTableList::textEditorReturnKeyPressed (juce::TextEditor&)
{
    searchEditor.setVisible (false);
}

void KVNewProjectProjectsTableList::textEditorFocusLost (juce::TextEditor&)
{
    searchEditor.setVisible (false);
}

void KVNewProjectProjectsTableList::openSearchField()
{
    if (auto* parent = getParentComponent())
    {
        parent->setFocusContainerType (juce::Component::FocusContainerType::keyboardFocusContainer);
        parent->setWantsKeyboardFocus (true);
    }
    searchEditor.setVisible (true);
    // A component can take the keyboard focus only while it is on screen, so the field is made
    // visible first and the focus is left alone in a hidden table.
    if (isShowing())
        searchEditor.grabKeyboardFocus();
}

void KVNewProjectProjectsTableList::buttonClicked (juce::Button* button)
{
    if (button == &searchButton)
        openSearchField();
}

void KVNewProjectProjectsTableList::mouseDown (const juce::MouseEvent&)
{
    // A press clears the flag, a column resize during the drag sets it, and the release reads it.
    // In this way dragging a column's edge does not open the search field, while a plain click on
    // the header does.
    columnsResized = false;
}

void KVNewProjectProjectsTableList::mouseUp (const juce::MouseEvent& e)
{
    // The table's own mouse events arrive here too, so the source is checked. In a mouse-up event
    // the modifiers still hold the button that was released.
    if (e.eventComponent != &getHeader() || ! e.mods.isLeftButtonDown())
        return;

    if (columnsResized)
    {
        columnsResized = false;
        return;
    }
    openSearchField();
}

void KVNewProjectProjectsTableList::tableColumnsResized (juce::TableHeaderComponent* header)
{
    if (! searchEditor.isVisible())
        columnsResized = true;
    // The base class has to hear of the change as well, to keep the cells of the rows in line with
    // the header.
    juce::TableListBox::tableColumnsResized (header);
}

//==============================================================================
int KVNewProjectProjectsTableList::getNumRows()
{
    return displayedProjects != nullptr ? displayedProjects->count : 0;
}

// Tells an empty table from one emptied by a search: 0 means there is nothing to show at all, -1
// means that rows exist behind the filter or that a filter is active over none.
int KVNewProjectProjectsTableList::getNumRowsForView() const
{
    const int rows = displayedProjects != nullptr ? displayedProjects->count : 0;
    return (rows == 0 && unfilteredProjects != nullptr) ? -1 : rows;
}

KVDisplayProject KVNewProjectProjectsTableList::getRow (int row) const
{
    // A missing store and a negative index give the empty row here; the store does the same past
    // its end.
    if (displayedProjects == nullptr || row < 0)
        return {};
    return (*displayedProjects)[(unsigned int) row];
}

juce::String KVNewProjectProjectsTableList::statusOf (int row) const
{
    const auto r = getRow (row);
    if (r.isTracked)
        return r.project.isAutoPush() ? "Back up" : "Tracked";
    if (r.isKnown)
        return "OFF";
    // An empty row has both flags off, just like a new folder. The count tells them apart, so a
    // row past the end gets no text.
    return row < (displayedProjects != nullptr ? displayedProjects->count : 0) ? "New" : juce::String();
}

juce::File KVNewProjectProjectsTableList::firstProjectFile (const GenericProject& revision)
{
    const auto patterns = KVSoftware::getSoftwareById (revision.getSoftwareID()).GetPatterns();
    const int separator = patterns.indexOfChar (';');
    // Uses the first of several patterns: "*.abc;*.xyz" gives "*.abc", and a text without a
    // semicolon is taken whole. An unknown program or folder ends in an empty file below.
    const auto pattern = separator > 0 ? patterns.substring (0, separator) : patterns;
    const juce::File folder (revision.getDirectory());
    if (pattern.isEmpty() || revision.getDirectory().isEmpty() || ! folder.isDirectory())
        return {};

    auto found = KVFolderWalk::allBelow (folder, juce::File::findFilesAndDirectories, pattern);
    if (found.isEmpty())
        return {};
    // Sorted so that the result does not depend on the order in which the folder walk delivers its
    // matches.
    found.sort();
    return found.getFirst();
}

void KVNewProjectProjectsTableList::paintRowBackground (juce::Graphics& g, int, int, int, bool rowIsSelected)
{
    g.fillAll (rowIsSelected ? KVAppColours::TableListBoxRowSelectedColour : juce::Colours::white);
}

void KVNewProjectProjectsTableList::paintCell (juce::Graphics& g, int row, int columnId, int width, int height, bool rowIsSelected)
{
    g.setColour (KVAppColours::TableCellBorderColour);
    g.drawHorizontalLine (height - 1, 0.0f, (float) width);
    g.drawVerticalLine (width - 1, 0.0f, (float) height);

    const auto r = getRow (row);
    const auto& revision = r.project;
    auto* service = ProjectManager::getInstance();
    g.setFont (tableFont());

    if (columnId == 3)
    {
        // Starts from the look of a new folder. Tracked rows are underlined, and known rows, which
        // read "OFF", turn red while full backup is on.
        juce::Colour colour = KVAppColours::OnlineColour;
        bool underline = false;
        if (r.isTracked)
        {
            colour = KVAppColours::TableCellProjectStatusEnabledTextColour;
            underline = true;
        }
        else if (r.isKnown)
        {
            colour = service->isFullBackUp() ? juce::Colours::red : KVAppColours::TableCellTextColour;
        }

        // Also moves or hides the row's animation as a side effect. While one is running the text
        // stays empty, so the two do not overlap.
        const auto text = updateStatusAnimation (row, 3, rowIsSelected, false) ? statusOf (row) : juce::String();
        auto font = tableFont();
        font.setUnderline (underline);
        g.setFont (font);
        g.setColour (colour);
        g.drawText (text, 10, 0, width - 20, height, juce::Justification::centred, true);
        return;
    }

    juce::String text;
    int textX = 10;

    if (columnId == 1)
    {
        const auto icon = KVSoftware::getSoftwareById (revision.getSoftwareID()).getThumbnail();
        if (icon.isValid())
            g.drawImage (icon, juce::Rectangle<float> (10.0f, 8.0f, 16.0f, 16.0f));
        text = revision.getFirstChildName();
        // The indent applies even when the program has no valid icon, which keeps the names in one
        // line down the column.
        textX = 33;
    }
    else if (columnId == 2)
    {
        text = revision.getDirectory();
    }
    else if (columnId == 4)
    {
        // The tick needs a tracked row whose revision is the newest one for its program on that
        // branch. Every other row leaves the cell blank.
        if (r.isTracked && service->getNewestRevIDForSoftware (revision.getProjectID(), revision.getBranchID(),
                                                               revision.getSoftwareID()) == revision.getID())
            g.drawImageAt (tickImage, (width - tickImage.getWidth()) / 2, (height - tickImage.getHeight()) / 2);
        return;
    }
    else if (columnId == 5)
    {
        // Folders found on disk have the id 0 or -10 and belong to no project, so their cell stays
        // empty; a known row from the history still names its project.
        if (r.isTracked || revision.getID() > 0)
            text = service->getNameOfProjectByID (revision.getProjectID()) + "/"
                 + service->getBranchById (revision.getBranchID(), 0).getName();
    }

    g.setColour (KVAppColours::TableCellTextColour);
    // Stops 2 pixels before the right edge: a name column 149 wide leaves 149 - 2 - 33 = 114 for
    // the text.
    g.drawText (text, textX, 0, width - 2 - textX, height, juce::Justification::centredLeft, true);
}

int KVNewProjectProjectsTableList::getColumnAutoSizeWidth (int columnId)
{
    const auto font = tableFont();
    int sample = 12;
    switch (columnId)
    {
        case 1: sample = font.getStringWidth ("This is file name of project") + 35; break;
        case 2: sample = font.getStringWidth ("This is location of project") + 12; break;
        case 3: sample = font.getStringWidth ("Tracked") + 12; break;
        case 4: sample = tickImage.getWidth() + 20; break;
        case 5: sample = font.getStringWidth ("This is a project") + 12; break;
        default: break;
    }
    // The width comes from sample texts, not from the rows themselves, and is at least the
    // column's title plus 10 pixels.
    return juce::jmax (sample, font.getStringWidth (getHeader().getColumnName (columnId)) + 10);
}

void KVNewProjectProjectsTableList::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::white);
}

void KVNewProjectProjectsTableList::paintOverChildren (juce::Graphics& g)
{
    g.setColour (KVAppColours::TableListBoxBorderColour);
    g.drawRect (0, getHeaderHeight(), getWidth(), getHeight() - getHeaderHeight());
}

void KVNewProjectProjectsTableList::resized()
{
    // The base class goes first because it sizes the header, from which the search field and
    // button are placed.
    juce::TableListBox::resized();
    auto& header = getHeader();
    searchEditor.setBounds (header.getLocalBounds());
    searchButton.setTopRightPosition (header.getWidth() - 10, (getHeaderHeight() - searchButton.getHeight()) / 2);
}

void KVNewProjectProjectsTableList::registerTipAnchors()
{
    // The tips of the four columns point at their headers, wherever the columns are when the
    // pin is placed; the pin shows only while the header is on screen.
    auto* tips = KVTipsManager::getInstance();
    if (tips == nullptr)
        return;

    auto* header = &getHeader();
    const std::pair<int, const char*> columns[] = { { 1, "Files table: name" }, { 2, "Files table: location" },
                                                    { 3, "Files table: status" }, { 5, "Files table: project" } };
    for (const auto& [columnId, tipId] : columns)
    {
        // The tip's position is asked for later, perhaps after the table was deleted. A missing
        // header or a hidden column then gives an empty rectangle.
        const juce::Component::SafePointer<juce::TableHeaderComponent> safeHeader (header);
        tips->addComponent (new KVTippableComponent (header, [safeHeader, id = columnId]
        {
            auto* h = safeHeader.getComponent();
            const int index = h != nullptr ? h->getIndexOfColumnId (id, true) : -1;
            return index >= 0 ? h->getColumnPosition (index) : juce::Rectangle<int>();
        }, tipId));
    }
}

//==============================================================================
void KVNewProjectProjectsTableList::addStatusAnimation (int row, int columnId)
{
    auto found = statusAnimations.find (row);
    if (found != statusAnimations.end())
    {
        // A row keeps its animation object after it has ended, so a second start only switches it
        // on again.
        found->second->setActive (true, true);
    }
    else
    {
        juce::ReferenceCountedObjectPtr<LoadingAnimating> animation (new LoadingAnimating());
        animation->setSize (16, 16);
        animation->backgroundColour = KVAppColours::TextEditorHighlightColour;
        statusAnimations[row] = animation;
        if (auto* content = getViewport()->getViewedComponent())
            content->addAndMakeVisible (*animation);
        animation->setActive (true, true);
        animation->setCentrePosition (getCellPosition (columnId, row, false).getCentre());
    }
    // Queued on each start, also for a reused animation, so that each finish has one start to
    // answer.
    animationQueue.push_back (row);
}

// Returns true when the cell may draw its text. It runs while the cell is painted, which lets a
// running animation follow the cell when rows or columns move and take on the colour of the
// selection.
bool KVNewProjectProjectsTableList::updateStatusAnimation (int row, int columnId, bool rowIsSelected, bool)
{
    const auto found = statusAnimations.find (row);
    if (found == statusAnimations.end())
        return true;

    auto& animation = *found->second;
    if (! animation.active)
    {
        animation.setActive (false, false);
        return true;
    }

    animation.setCentrePosition (getCellPosition (columnId, row, false).getCentre());
    animation.backgroundColour = rowIsSelected ? KVAppColours::TextEditorHighlightColour : juce::Colours::white;
    return false;
}

void KVNewProjectProjectsTableList::finishLatestAnimationIfExists()
{
    if (animationQueue.empty())
        return;

    // Takes the oldest start first: after starts for rows 4 and 2, the first call ends row 4. A
    // queue entry without an animation is simply removed.
    const auto found = statusAnimations.find (animationQueue.front());
    if (found != statusAnimations.end())
        found->second->setActive (false, false);
    animationQueue.pop_front();
}

int KVNewProjectProjectsTableList::getNumRunningAnimations() const
{
    int running = 0;
    for (const auto& [row, animation] : statusAnimations)
        if (animation->active)
            ++running;
    return running;
}

//==============================================================================
void KVNewProjectProjectsTableList::broadCastFoundPaths (const juce::StringArray&)
{
    // The paths passed in are not needed, since updateAll() reads the scanner's results itself.
    // True lets it drop records that a complete project list no longer supports.
    updateAll (true);
    updateContent();
    repaint();
    resized();
}

void KVNewProjectProjectsTableList::actionListenerCallback (const juce::String& message)
{
    if (message == "ProjectDeleted")
    {
        // A deleted project can leave tracked and history records behind, so this rebuild may
        // remove them.
        updateAll (true);
        updateContent();
        repaint();
    }
    else if (message.contains ("Uploaded and registered") || message == "ProjectUpdateFinished" || message == "RevisionJustPulled")
    {
        // Uploads and pulls change revisions but remove none, so no records are dropped. The rows
        // are rebuilt before the animation ends, so the text that replaces it is the new status.
        updateAll (false);
        updateContent();
        repaint();
        finishLatestAnimationIfExists();
    }
}
