/*
 * Shows a known-plug-in list as a table, the plug-in types first and the blacklisted files below
 * them, and lets the user sort it, remove entries and scan for more. The table keeps no copy of
 * the data: rows are read from the list when painted, and the list's change message leads to a
 * re-sort and repaint. A scan runs in stages: a folder chooser, a warning for unsuitable folders,
 * a search on a worker thread, then plug-in loading on the message thread, driven by a timer. It
 * ends in the component's scanFinished(), which destroys the scanner that called it.
 */
#include "plugin/host/NewPluginListComponent.h"

#include "plugin/host/PluginsManager.h"
#include "platform/KVDesktopOpener.h"

namespace
{
    const char* const sortMethodKey = "pluginSortMethod";
    const char* const forwardSortKey = "isForwardSort";
    // Also serves as the lookup key for its translation in getCellLook(), so a new wording loses
    // the existing translations.
    const char* const deactivatedText = "Deactivated after failing to initialise correctly";

    // Ids start at 1 because the table header reserves 0 for no column; sortColumnForMethod()
    // returns 0 in the same sense.
    enum Columns { nameCol = 1, typeCol, categoryCol, manufacturerCol, descCol };
}

// A replaceable hook shared by all instances; showSelectedFolder() skips the call when it has been
// set to null.
std::function<void (const juce::File&)> NewPluginListComponent::folderOpener = [] (const juce::File& folder)
{
    kvOpenWithDesktop (folder.getFullPathName().toStdString());
};

//==============================================================================
class NewPluginListComponent::TableModel : public juce::TableListBoxModel
{
public:
    explicit TableModel (NewPluginListComponent& c) : owner (c) {}

    int getNumRows() override
    {
        // This order, types and then blacklist, is a rule shared with getCellLook() and
        // removePluginItem(): a row at or past the number of types is a blacklist index plus that
        // number.
        return owner.list.getNumTypes() + owner.list.getBlacklistedFiles().size();
    }

    void paintRowBackground (juce::Graphics& g, int, int, int, bool selected) override
    {
        if (selected)
            g.fillAll (owner.findColour (juce::TextEditor::highlightColourId));
    }

    void paintCell (juce::Graphics& g, int row, int column, int width, int height, bool) override
    {
        const auto look = owner.getCellLook (row, column);

        if (look.text.isEmpty())
            return;

        g.setColour (look.colour);
        // The font follows the row height: the 20 pixel rows set in the constructor give 14 pixel
        // text.
        g.setFont (juce::Font ((float) height * 0.7f, juce::Font::bold));
        g.drawFittedText (look.text, 4, 0, width - 6, height, juce::Justification::centredLeft, 1, 0.9f);
    }

    void deleteKeyPressed (int) override
    {
        owner.removeSelected();
    }

    void sortOrderChanged (int column, bool forwards) override
    {
        using Sort = juce::KnownPluginList::SortMethod;

        // Kept even when the list is already in that order (sorting it then changes nothing
        // and the list reports no change).
        owner.storeSortOrder (column, forwards);

        // A sort that moves something makes the list send a change message, which comes back here
        // through changeListenerCallback() and reSortTable(). The second sort finds the order
        // already right, so no further message follows and the loop ends. The Description column
        // has no sort method and falls to the default.
        switch (column)
        {
            case nameCol:         owner.list.sort (Sort::sortAlphabetically, forwards); break;
            case typeCol:         owner.list.sort (Sort::sortByFormat, forwards); break;
            case categoryCol:     owner.list.sort (Sort::sortByCategory, forwards); break;
            case manufacturerCol: owner.list.sort (Sort::sortByManufacturer, forwards); break;
            default: break;
        }
    }

    /** The type of a row, or none for a blacklisted row. */
    std::optional<juce::PluginDescription> getPluginDescription (int row) const
    {
        const auto types = owner.list.getTypes();

        // Also turns away -1, which the table gives as the selected row when nothing is selected.
        if (juce::isPositiveAndBelow (row, types.size()))
            return types.getReference (row);

        return std::nullopt;
    }

    // With 10 types, row 12 has no description and so removes blacklist entry 2. Either removal
    // shifts the rows below it, so a caller that removes several must go from the bottom up.
    void removePluginItem (int row)
    {
        if (const auto type = getPluginDescription (row))
            owner.list.removeType (*type);
        else
            owner.list.removeFromBlacklist (owner.list.getBlacklistedFiles()[row - owner.list.getNumTypes()]);
    }

private:
    NewPluginListComponent& owner;
};

//==============================================================================
NewPluginListComponent::NewPluginListComponent (juce::AudioPluginFormatManager& manager, juce::KnownPluginList& listToEdit,
                                                const juce::File& pedal, juce::PropertiesFile* settings)
    : formatManager (manager), list (listToEdit), deadMansPedalFile (pedal), propertiesToUse (settings)
{
    tableModel = std::make_unique<TableModel> (*this);

    auto& header = table.getHeader();
    using H = juce::TableHeaderComponent;
    // The flags differ for two columns: Format has a fixed width of 80 and cannot be resized, and
    // Description cannot be sorted by, since no sort method exists for it.
    const int defaults = H::visible | H::resizable | H::draggable | H::appearsOnColumnMenu | H::sortable;
    header.addColumn (TRANS ("Name"), nameCol, 200, 100, 700, defaults | H::sortedForwards);
    header.addColumn (TRANS ("Format"), typeCol, 80, 80, 80, H::visible | H::draggable | H::appearsOnColumnMenu | H::sortable);
    header.addColumn (TRANS ("Category"), categoryCol, 100, 100, 200, defaults);
    header.addColumn (TRANS ("Manufacturer"), manufacturerCol, 200, 100, 300, defaults);
    header.addColumn (TRANS ("Description"), descCol, 300, 100, 500, defaults & ~H::sortable);

    table.setHeaderHeight (22);
    table.setRowHeight (20);
    table.setMultipleSelectionEnabled (true);
    table.setModel (tableModel.get());
    addAndMakeVisible (table);

    optionsButton.setTriggeredOnMouseDown (true);
    optionsButton.addListener (this);
    addAndMakeVisible (optionsButton);

    setSize (400, 600);
    list.addChangeListener (this);
    table.updateContent();
    table.repaint();

    // Shows the stored order in the header. An unknown method number maps to column 0 and leaves
    // the default, Name forwards, in place.
    if (auto* plugins = PluginsManager::getInstanceWithoutCreating())
        if (const int column = sortColumnForMethod (plugins->getSortMethod()); column != 0)
            header.setSortColumnId (column, plugins->isForwardSort());

    // Entries left in the crash list name plug-ins that were loading when the process died. They
    // are blacklisted before the file is deleted; if the file stayed, an entry the user takes off
    // the blacklist would return with the next window or scan.
    NewPluginDirectoryScanner::applyBlacklistingsFromDeadMansPedal (list, deadMansPedalFile);
    deadMansPedalFile.deleteFile();
}

// The scanner goes while the list and the table are still there, because its destructor joins a
// thread that uses the list. The table then lets go of its model, so it cannot call one that has
// been destroyed.
NewPluginListComponent::~NewPluginListComponent()
{
    list.removeChangeListener (this);
    currentScanner.reset();
    table.setModel (nullptr);

    // A report still open belongs to this window and closes with it.
    if (auto* report = lastScanReport.getComponent())
        delete report;
}

// The component keeps references to the manager's format manager and plug-in list, so the manager
// must outlive it.
std::unique_ptr<NewPluginListComponent> NewPluginListComponent::createFor (PluginsManager& manager)
{
    return std::make_unique<NewPluginListComponent> (manager.getFormatManager(), manager.getExternalPluginList(),
                                                     manager.getDeadMansPedalFile(), manager.getPropertiesFile());
}

// Turns a stored sort method number into a column, or 0 when the number is unknown. These numbers
// are written to the settings by storeSortOrder(), so renumbering them would change the meaning of
// saved settings. Keep it the inverse of sortMethodForColumn(): 4 gives the Format column, which
// gives 4 again.
int NewPluginListComponent::sortColumnForMethod (int method) noexcept
{
    switch (method)
    {
        case 1: return nameCol;
        case 2: return categoryCol;
        case 3: return manufacturerCol;
        case 4: return typeCol;
        default: return 0;
    }
}

// Anything without a method of its own, including column 0 and Description, counts as sorting by
// name.
int NewPluginListComponent::sortMethodForColumn (int column) noexcept
{
    switch (column)
    {
        case typeCol: return 4;
        case categoryCol: return 2;
        case manufacturerCol: return 3;
        default: return 1;
    }
}

// Works out text and colour without drawing. A row beyond the types is taken as blacklisted: with
// 10 types, row 12 shows blacklist entry 2, its path under Name and the reason under Description.
// A negative row gives empty text, which paintCell() skips.
NewPluginListComponent::CellLook NewPluginListComponent::getCellLook (int row, int column) const
{
    const auto types = list.getTypes();
    juce::String text;
    const bool blacklisted = row >= types.size();

    if (blacklisted)
    {
        if (column == nameCol)
            text = list.getBlacklistedFiles()[row - types.size()];
        else if (column == descCol)
            text = TRANS (deactivatedText);
    }
    else if (juce::isPositiveAndBelow (row, types.size()))
    {
        const auto& desc = types.getReference (row);

        switch (column)
        {
            case nameCol:         text = desc.name; break;
            case typeCol:         text = desc.pluginFormatName; break;
            case categoryCol:     text = desc.category.isNotEmpty() ? desc.category : "-"; break;
            case manufacturerCol: text = desc.manufacturerName; break;
            case descCol:
            {
                // The descriptive name appears only where it adds something, and empty parts are
                // dropped so that no stray dash is left. Name "Echo", descriptive name "Echo
                // Stereo" and version "1.2" give "Echo Stereo - 1.2"; with equal names the cell
                // shows just "1.2".
                juce::StringArray items;
                if (desc.descriptiveName != desc.name)
                    items.add (desc.descriptiveName);
                items.add (desc.version);
                items.removeEmptyStrings();
                text = items.joinIntoString (" - ");
                break;
            }
            default: break;
        }
    }

    const auto colour = blacklisted ? juce::Colours::red : column == nameCol ? juce::Colours::black : juce::Colours::grey;
    return { text, colour };
}

void NewPluginListComponent::resized()
{
    auto r = getLocalBounds().reduced (2);
    optionsButton.setBounds (r.removeFromBottom (24));
    optionsButton.changeWidthToFitText (24);
    r.removeFromBottom (3);
    table.setBounds (r);
}

// Runs after any change to the list, such as a scanned plug-in being added. New types do not
// arrive in sorted order, so the header is asked to sort again; it does so asynchronously, through
// TableModel::sortOrderChanged().
void NewPluginListComponent::changeListenerCallback (juce::ChangeBroadcaster*)
{
    auto& header = table.getHeader();
    header.reSortTable();
    table.updateContent();
    table.repaint();

    storeSortOrder (header.getSortColumnId(), header.isSortedForwards());
}

// Writes the order both to the plug-in manager, when one exists, and to the settings file, when
// one was given. It is called on every list change, but saveIfNeeded() touches the disk only when
// a value has really changed.
void NewPluginListComponent::storeSortOrder (int column, bool forwards)
{
    if (auto* plugins = PluginsManager::getInstanceWithoutCreating())
    {
        plugins->setSortMethod (sortMethodForColumn (column));
        plugins->setForwardSort (forwards);
    }

    // Kept in the settings file at once: a host that never saves its settings keeps them too.
    if (propertiesToUse != nullptr)
    {
        propertiesToUse->setValue (sortMethodKey, sortMethodForColumn (column));
        propertiesToUse->setValue (forwardSortKey, forwards);
        propertiesToUse->saveIfNeeded();
    }
}

//==============================================================================
void NewPluginListComponent::removeSelected()
{
    const auto selected = table.getSelectedRows();

    // Goes from the bottom up so that a removal leaves the remaining selected row numbers valid:
    // with rows 2 and 5 selected, 5 goes first and 2 still means the same entry. The selection was
    // copied beforehand, as the table may change its own meanwhile.
    for (int i = table.getNumRows(); --i >= 0;)
        if (selected.contains (i))
            tableModel->removePluginItem (i);
}

bool NewPluginListComponent::canShowSelectedFolder() const
{
    // Looks at the first selected row only; a blacklisted row or no selection gives no type and so
    // false. The identifier of some formats is not a path, hence the call that accepts any string
    // where the File constructor would assert.
    if (const auto type = tableModel->getPluginDescription (table.getSelectedRow (0)))
        return juce::File::createFileWithoutCheckingPath (type->fileOrIdentifier).exists();

    return false;
}

void NewPluginListComponent::showSelectedFolder()
{
    if (canShowSelectedFolder())
        if (const auto type = tableModel->getPluginDescription (table.getSelectedRow (0)))
            if (folderOpener != nullptr)
                folderOpener (juce::File (type->fileOrIdentifier).getParentDirectory());
}

void NewPluginListComponent::removeMissingPlugins()
{
    // Works on a copy of the types, so removing from the list does not disturb the loop.
    const auto types = list.getTypes();

    for (int i = types.size(); --i >= 0;)
        if (! formatManager.doesPluginStillExist (types.getReference (i)))
            list.removeType (types.getReference (i));
}

juce::PopupMenu NewPluginListComponent::createOptionsMenu() const
{
    juce::PopupMenu menu;
    menu.addItem (1, TRANS ("Clear list"));
    menu.addItem (2, TRANS ("Remove selected plug-in from list"), table.getNumSelectedRows() > 0);
    menu.addItem (3, TRANS ("Show folder containing selected plug-in"), canShowSelectedFolder());
    menu.addItem (4, TRANS ("Remove any plug-ins whose files no longer exist"));
    menu.addSeparator();

    // The id carries the format's index: format 2 becomes item 12, and optionsMenuChosen()
    // subtracts 10 again. Fixed items must therefore keep ids below 10.
    for (int i = 0; i < formatManager.getNumFormats(); ++i)
        if (auto* format = formatManager.getFormat (i); format->canScanForPlugins())
            menu.addItem (10 + i, "Scan for new or updated " + format->getName() + " plug-ins");

    return menu;
}

void NewPluginListComponent::optionsMenuChosen (int result)
{
    switch (result)
    {
        case 0: break;
        case 1: list.clear(); break;
        case 2: removeSelected(); break;
        case 3: showSelectedFolder(); break;
        case 4: removeMissingPlugins(); break;
        // Ids from 5 to 9 would give a negative index, for which getFormat() returns null, so they
        // do nothing.
        default:
            if (auto* format = formatManager.getFormat (result - 10); format != nullptr && format->canScanForPlugins())
                scanFor (*format);
            break;
    }
}

void NewPluginListComponent::buttonClicked (juce::Button* button)
{
    if (button != &optionsButton)
        return;

    // The menu returns at once and reports later, when this component may already be gone; the
    // weak reference turns null in that case.
    createOptionsMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&optionsButton),
        [safeThis = juce::WeakReference<NewPluginListComponent> (this)] (int result)
        {
            if (safeThis != nullptr)
                safeThis->optionsMenuChosen (result);
        });
}

void NewPluginListComponent::filesDropped (const juce::StringArray& files, int, int)
{
    // The found types need no handling here: the call adds them to the list, whose change message
    // refreshes the table.
    juce::OwnedArray<juce::PluginDescription> typesFound;
    list.scanAndAddDragAndDroppedFiles (formatManager, files, typesFound);
}

//==============================================================================
juce::FileSearchPath NewPluginListComponent::getLastSearchPath (juce::PropertiesFile& properties, juce::AudioPluginFormat& format)
{
    // Each format has its own key, for example "lastPluginScanPath_VST3". Until a path is stored,
    // the format's default folders are used.
    return juce::FileSearchPath (properties.getValue ("lastPluginScanPath_" + format.getName(),
                                                      format.getDefaultLocationsToSearch().toString()));
}

void NewPluginListComponent::setLastSearchPath (juce::PropertiesFile& properties, juce::AudioPluginFormat& format,
                                                const juce::FileSearchPath& newPath)
{
    properties.setValue ("lastPluginScanPath_" + format.getName(), newPath.toString());
}

void NewPluginListComponent::scanFor (juce::AudioPluginFormat& format)
{
    // The old scanner must be gone before the new one is built. Plain assignment would construct
    // the new one first, leaving two scanners with their windows and search threads alive
    // together.
    currentScanner.reset();
    currentScanner = std::make_unique<Scanner> (*this, format, propertiesToUse, numThreads);
}

// Called by the scanner's finishedScan(), both at the end of a scan and on cancel; files that
// failed before a cancel are still reported.
void NewPluginListComponent::scanFinished (const juce::StringArray& failedFiles)
{
    juce::StringArray shortNames;

    for (const auto& f : failedFiles)
        shortNames.add (juce::File::createFileWithoutCheckingPath (f).getFileName());

    // Destroys the scanner whose method is still on the call stack, so that method must not touch
    // its members after this call returns.
    currentScanner.reset();

    if (shortNames.isEmpty())
        return;

    lastScanReportText = TRANS ("Note that the following files appeared to be plugin files, but failed to load correctly")
                             + ":\n\n" + shortNames.joinIntoString (", ");
    auto* box = new juce::AlertWindow (TRANS ("Scan complete"), lastScanReportText, juce::MessageBoxIconType::InfoIcon);
    box->addButton (TRANS ("OK"), 1, juce::KeyPress (juce::KeyPress::returnKey));
    lastScanReport = box;
    // The box deletes itself when dismissed. lastScanReport then turns null, so the destructor
    // deletes only a report that is still open.
    box->enterModalState (true, nullptr, true);
}

//==============================================================================
NewPluginListComponent::Scanner::Scanner (NewPluginListComponent& o, juce::AudioPluginFormat& format,
                                          juce::PropertiesFile* properties, int)
    : owner (o), formatToScan (format), propertiesToUse (properties)
{
    path = formatToScan.getDefaultLocationsToSearch();

    // A format that does not scan folders starts at once.
    if (path.getNumPaths() == 0)
    {
        startScan();
        return;
    }

    // The folders of the last scan replace the defaults as the suggestion in the chooser.
    if (propertiesToUse != nullptr)
        path = getLastSearchPath (*propertiesToUse, formatToScan);

    pathList.setPath (path);
    pathList.setSize (500, 300);
    pathChooserWindow.addCustomComponent (&pathList);
    pathChooserWindow.addButton (TRANS ("Scan"), 1, juce::KeyPress (juce::KeyPress::returnKey));
    pathChooserWindow.addButton (TRANS ("Cancel"), 0, juce::KeyPress (juce::KeyPress::escapeKey));
    // The final false keeps the window from being deleted on dismissal, as it is a member of this
    // scanner. The callback arrives later, hence the weak reference.
    pathChooserWindow.enterModalState (true, juce::ModalCallbackFunction::create ([safeThis = juce::WeakReference<Scanner> (this)] (int result)
    {
        if (safeThis == nullptr)
            return;

        if (result == 0)
            safeThis->finishedScan();
        else
            safeThis->warnUserAboutStupidPaths();
    }), false);
}

// The timer stops first so that no tick starts new work, then the search thread is joined, since
// it writes to members of this object. Only after that may the members go.
NewPluginListComponent::Scanner::~Scanner()
{
    stopTimer();
    endSearch();

    if (auto* w = warning.getComponent())
        delete w;

    scanner.reset();
}

// True for a file system root and for a folder that is, or contains, one of the user's general
// folders. The parent of the home folder is caught this way, while a plug-in folder inside the
// home folder passes.
bool NewPluginListComponent::Scanner::isStupidPath (const juce::File& f)
{
    juce::Array<juce::File> roots;
    juce::File::findFileSystemRoots (roots);

    if (roots.contains (f) || f.getParentDirectory() == f)
        return true;

    using S = juce::File::SpecialLocationType;

    for (const auto location : { S::globalApplicationsDirectory, S::userHomeDirectory, S::userDocumentsDirectory,
                                 S::userDesktopDirectory, S::tempDirectory, S::userMusicDirectory,
                                 S::userMoviesDirectory, S::userPicturesDirectory })
    {
        const auto special = juce::File::getSpecialLocation (location);

        if (special == f || special.isAChildOf (f))
            return true;
    }

    return false;
}

// Asks about the first unsuitable folder only. Agreeing starts the scan of the whole path, with no
// question about later folders; cancelling ends the scan.
void NewPluginListComponent::Scanner::warnUserAboutStupidPaths()
{
    path = pathList.getPath();

    for (int i = 0; i < path.getNumPaths(); ++i)
    {
        const auto folder = path[i];

        if (! isStupidPath (folder))
            continue;

        warningText = TRANS ("If you choose to scan folders that contain non-plugin files, "
                             "then scanning may take a long time, and can cause crashes when "
                             "attempting to load unsuitable files.")
                        + "\r\n"
                        + TRANS ("Are you sure you want to scan the folder \"XYZ\"?").replace ("XYZ", folder.getFullPathName());
        auto* box = new juce::AlertWindow (TRANS ("Plugin Scanning"), warningText, juce::MessageBoxIconType::WarningIcon);
        box->addButton (TRANS ("Scan"), 1, juce::KeyPress (juce::KeyPress::returnKey));
        box->addButton (TRANS ("Cancel"), 0, juce::KeyPress (juce::KeyPress::escapeKey));
        warning = box;
        box->enterModalState (true, juce::ModalCallbackFunction::create ([safeThis = juce::WeakReference<Scanner> (this)] (int result)
        {
            if (safeThis == nullptr)
                return;

            if (result != 0)
                safeThis->startScan();
            else
                safeThis->finishedScan();
        }), true);
        return;
    }

    startScan();
}

void NewPluginListComponent::Scanner::startScan()
{
    pathChooserWindow.setVisible (false);

    // The search walks off the message thread; it waits for nothing of the message thread's,
    // so joining it there (when the scan ends or is cancelled) ends.
    searching = true;
    // The path and crash list file are captured as copies, but the thread also uses this object
    // and the list, so it must be joined before either goes. The flag `searched` is set last, once
    // the finished scanner is in place for timerCallback() to take.
    search = std::thread ([this, folders = path, pedal = owner.deadMansPedalFile, &list = owner.list]
    {
        searchedScanner = std::make_unique<NewPluginDirectoryScanner> (list, formatToScan, folders, true, pedal, &stopSearch);
        searched = true;
    });

    if (propertiesToUse != nullptr)
    {
        setLastSearchPath (*propertiesToUse, formatToScan, path);
        propertiesToUse->saveIfNeeded();
    }

    progressWindow.addButton (TRANS ("Cancel"), 0, juce::KeyPress (juce::KeyPress::escapeKey));
    progressWindow.addProgressBarComponent (progress);
    // No callback is given here: Cancel merely ends the modal state, which timerCallback() notices
    // on its next tick.
    progressWindow.enterModalState();

    startTimer (20);
}

// Loads one file. The call that handles the last file already returns false: a queue of 3 gives
// true, true, false, and the third file is still scanned. An empty queue finishes on the first
// call.
bool NewPluginListComponent::Scanner::doNextScan()
{
    if (scanner != nullptr && scanner->scanNextFile (true, pluginBeingScanned))
    {
        progress = scanner->getProgress();
        return true;
    }

    finished = true;
    return false;
}

// Can be called repeatedly, and before a search has started, as joinable() is then false. The flag
// cuts the VST3 folder walk short at its next entry; for other formats the join waits until the
// format's own search is done. Loading does not look at the flag, so setting it after a completed
// search does no harm.
void NewPluginListComponent::Scanner::endSearch()
{
    stopSearch = true;
    if (search.joinable())
        search.join();
    searching = false;
}

// Takes over the scanner once the search is done, then loads one file per tick, so the progress
// window can repaint and react to Cancel between plug-ins.
void NewPluginListComponent::Scanner::timerCallback()
{
    if (searching && searched)
    {
        endSearch();
        scanner = std::move (searchedScanner);
    }

    if (! searching)
        doNextScan();

    if (! progressWindow.isCurrentlyModal())
        finished = true;

    if (finished)
        finishedScan();   // deletes this scanner: nothing may follow
    else if (! searching)
        progressWindow.setMessage (TRANS ("Testing") + ":\n\n" + pluginBeingScanned);
}

// The common exit for a completed scan, a cancel in any window and a refused warning. It may run
// before startScan(), when there is no timer or thread to stop.
void NewPluginListComponent::Scanner::finishedScan()
{
    stopTimer();
    endSearch();
    // The conditional expression yields a copy of the failed files, which outlives the scanner
    // destroyed inside this call. A scan cancelled during the search has no scanner yet and
    // reports an empty list.
    owner.scanFinished (scanner != nullptr ? scanner->getFailedFiles() : juce::StringArray());
}
