/*
 * Searches a set of folders on a background thread for the project files of known music programs
 * and reports the folders that hold them. A trigger starts the thread, which walks the folders
 * twice, first to learn which programs are in use and then to collect their projects, and ends by
 * publishing the findings. Folders, results and listeners are shared between threads under one
 * lock, while separate locks cover the single instance and the start of a scan. Progress and
 * results reach the interface through callbacks queued on the message thread, which check a shared
 * flag because the scanner may have been deleted meanwhile.
 */
#include "client/projects/ProjectScanner.h"

#include "client/model/db/UserDatabase.h"
#include "client/model/db/DBWrapper.h"
#include "client/net/KVShutdown.h"
#include "client/projects/RevisionFileList.h"
#include "platform/KVFolderWalk.h"
#include "platform/KVSafeXml.h"
#include "platform/KVUserFolders.h"
#include "platform/KVUtf8.h"

#include <algorithm>

ProjectScanner* ProjectScanner::instance = nullptr;
std::mutex ProjectScanner::singletonLock;

//==============================================================================
KVRecentPlacesRetriever* KVRecentPlacesRetriever::getRetriever()
{
    // Built on the first call and kept until the program ends; the caller must not delete it.
    static KVRecentPlacesRetrieverXbel retriever;
    return &retriever;
}

juce::File KVRecentPlacesRetrieverXbel::listFile()
{
    const auto dataHome = juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {});
    // An unset or relative XDG_DATA_HOME is passed over in favour of ~/.local/share. With /data
    // set, the list is /data/recently-used.xbel.
    const auto base = juce::File::isAbsolutePath (dataHome)
                        ? juce::File (dataHome)
                        : juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".local/share");
    return base.getChildFile ("recently-used.xbel");
}

juce::StringArray KVRecentPlacesRetrieverXbel::placesIn (const juce::String& xbelText)
{
    juce::StringArray places;

    juce::String error;
    const auto root = KVSafeXml::parse (xbelText, error);
    // Text that does not parse gives an empty list, the same as a list without bookmarks.
    if (root == nullptr)
        return places;

    for (auto* bookmark : root->getChildWithTagNameIterator ("bookmark"))
    {
        const auto href = bookmark->getStringAttribute ("href");
        if (! href.startsWithIgnoreCase ("file://"))
            continue;

        // file:///path or file://localhost/path; the path is percent-encoded UTF-8.
        auto path = href.substring (7);
        if (path.startsWithIgnoreCase ("localhost/"))
            path = path.substring (9);
        path = juce::URL::removeEscapeChars (path);

        if (juce::File::isAbsolutePath (path) && ! path.containsChar (0))
            places.add (path);
    }

    return places;
}

juce::StringArray KVRecentPlacesRetrieverXbel::getRecentPlaces()
{
    const auto file = listFile();
    // The file is read into memory whole, so one above 16 MiB (16 << 20 bytes) is passed over
    // entirely.
    if (! file.existsAsFile() || file.getSize() > (16 << 20))
        return {};

    return placesIn (KVUtf8::fileText (file));
}

//==============================================================================
ProjectScanner* ProjectScanner::getInstance()
{
    std::lock_guard<std::mutex> guard (singletonLock);
    // Once shutdown is underway no new scanner is made, so a late call cannot bring back a deleted
    // one; it gets null if none exists.
    if (instance == nullptr && ! KVShutdown::isUnderway())
        instance = new ProjectScanner();
    return instance;
}

ProjectScanner* ProjectScanner::getInstanceWithoutCreating()
{
    std::lock_guard<std::mutex> guard (singletonLock);
    return instance;
}

void ProjectScanner::deleteInstance()
{
    std::lock_guard<std::mutex> guard (singletonLock);
    // The destructor joins the scan thread while singletonLock is held, so code running in the
    // scan must not call getInstance: each would wait for the other.
    delete instance;
    instance = nullptr;
}

ProjectScanner::ProjectScanner()
    : juce::Thread ("ProjectsScanner")
{
    // The bar keeps a reference to shownProgress, not a copy, so that value has to outlive it. The
    // destructor drops the bar first.
    progressBar = std::make_unique<juce::ProgressBar> (shownProgress);

    DBWrapper db (userDatabaseConnection());
    for (const auto& row : db.getScanDirs())
    {
        const auto path = DBStatement::textOf (row, "path");
        if (juce::File::isAbsolutePath (path))
            scanDirs.add (juce::File (path));
    }

    // The defaults also apply when each saved row was skipped, and again at the next start after
    // an empty list was saved.
    if (scanDirs.isEmpty())
        scanDirs = defaultScanDirs();
}

juce::Array<juce::File> ProjectScanner::defaultScanDirs()
{
    // The desktop's own folders, then where the Linux music programs keep their projects
    // unless told otherwise.
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    const auto documents = KVUserFolders::get ("DOCUMENTS");
    const juce::Array<juce::File> places {
        KVUserFolders::get ("MUSIC"), documents, KVUserFolders::get ("DESKTOP"),
        home.getChildFile ("Ardour"),
        documents.getChildFile ("REAPER Media"), home.getChildFile ("Documents").getChildFile ("REAPER Media"),
        home.getChildFile ("Bitwig Studio").getChildFile ("Projects"),
        home.getChildFile ("lmms").getChildFile ("projects"),
    };

    // A place inside another one is walked with it already.
    juce::Array<juce::File> roots;
    for (const auto& place : places)
    {
        // With documents at /home/u/Documents, both REAPER folders lie inside it and are dropped.
        // With documents at /home/u/Dokumente, the second one, /home/u/Documents/REAPER Media,
        // stays as a root of its own. Places that do not exist may remain, as the walk passes over
        // them.
        bool covered = false;
        for (const auto& other : places)
            covered = covered || (place.isAChildOf (other) && other != place);
        if (! covered)
            roots.addIfNotAlreadyThere (place);
    }
    return roots;
}

ProjectScanner::~ProjectScanner()
{
    stopTimer();
    // Cleared before the join: a scan that is being stopped still publishes and queues callbacks,
    // and these must find the flag false when they run after the deletion.
    alive->store (false);

    // A running scan looks at the stop flag between entries; it is joined, never killed.
    stopRequested = true;
    signalThreadShouldExit();
    // Wakes a scan that is still waiting for the program list, which would otherwise sleep out its
    // two seconds.
    notify();
    waitForThreadToExit (-1);

    progressBar.reset();
}

//==============================================================================
void ProjectScanner::triggerScan()
{
    // Makes the check and the start one step, so two callers cannot both find no scan running. A
    // trigger that comes during a scan is dropped, not queued.
    const std::lock_guard<std::mutex> guard (triggerLock);
    if (scanning || stopRequested)
        return;

    // A scan that has published its findings is only leaving its thread.
    if (isThreadRunning() && ! waitForThreadToExit (5000))
        return;

    ++scanRequests;
    // Set before the thread starts, so the next trigger sees the scan even if run has not begun
    // yet.
    scanning = true;
    startThread (juce::Thread::Priority::normal);
    showProgress (true);
}

namespace
{
    ProjectScanner::ProgressDisplay* progressDisplay = nullptr;   // message thread only
}

// The display is not owned. Whoever sets it has to set null again before destroying it, on the
// message thread, since no lock guards the pointer.
void ProjectScanner::setProgressDisplay (ProgressDisplay* display)  { progressDisplay = display; }
ProjectScanner::ProgressDisplay* ProjectScanner::getProgressDisplay() { return progressDisplay; }

void ProjectScanner::showProgress (bool show)
{
    // Posted from whichever thread starts or ends the scan, never waited for: the scan's end
    // follows its start in the message thread's queue. The scanner (and its ring with it) is
    // deleted on the message thread, so a scanner gone meanwhile shows nothing.
    juce::MessageManager::callAsync ([this, guard = alive, ring = progressBar.get(), show]
    {
        if (! guard->load())
            return;

        // The ring's value is followed only while a scan runs; idle, nothing ticks.
        if (show)
        {
            startTimer (40);
        }
        else
        {
            // One last tick by hand before the timer stops; publish has put progress back to 0
            // before it posts this callback.
            timerCallback();
            stopTimer();
        }

        if (progressDisplay == nullptr)
            return;
        if (show)
            progressDisplay->showProjectScannerProgress (ring);
        else
            progressDisplay->hideProjectScannerProgress();
    });
}

juce::Array<juce::File> ProjectScanner::getScanDirs() const
{
    std::lock_guard<std::mutex> guard (lock);
    return scanDirs;
}

void ProjectScanner::syncScanDirs (const juce::FileSearchPath& folders)
{
    juce::Array<juce::File> given;
    for (int i = 0; i < folders.getNumPaths(); ++i)
        given.add (folders[i]);

    {
        // The lock covers only the assignment. The database write and the trigger run outside it,
        // so readers of the lists do not wait for the database.
        std::lock_guard<std::mutex> guard (lock);
        scanDirs = given;
    }

    DBWrapper (userDatabaseConnection()).syncScanDirs (given);
    triggerScan();
}

void ProjectScanner::addListener (Listener* listener)
{
    std::lock_guard<std::mutex> guard (lock);
    // Listeners are not owned and must remove themselves before they are destroyed. One added
    // twice is called twice, but a single removal takes out both entries.
    listeners.add (listener);
}

void ProjectScanner::removeListener (Listener* listener)
{
    std::lock_guard<std::mutex> guard (lock);
    listeners.removeAllInstancesOf (listener);
}

std::vector<ProjectScanner::Finding> ProjectScanner::getPrevResults() const
{
    std::lock_guard<std::mutex> guard (lock);
    return prevResults;
}

juce::StringArray ProjectScanner::getResultWithIndex (long index) const
{
    std::lock_guard<std::mutex> guard (lock);
    // Each published scan adds one entry, so index 0 is the first scan since the scanner was made.
    // An index out of range gives an empty list.
    return index >= 0 && (size_t) index < results.size() ? results[(size_t) index] : juce::StringArray();
}

juce::StringArray ProjectScanner::getFoundPaths() const
{
    std::lock_guard<std::mutex> guard (lock);
    return foundPaths;
}

void ProjectScanner::addToNotifResults (Finding finding)
{
    std::lock_guard<std::mutex> guard (lock);
    notifResults.push_back (std::move (finding));
}

std::vector<ProjectScanner::Finding> ProjectScanner::getNotifResults() const
{
    std::lock_guard<std::mutex> guard (lock);
    return notifResults;
}

void ProjectScanner::removeFromNotifResults (const unsigned short& index)
{
    std::lock_guard<std::mutex> guard (lock);
    // Later entries move down by one after a removal, so several indices have to be removed from
    // the highest to the lowest.
    if (index < notifResults.size())
        notifResults.erase (notifResults.begin() + index);
}

//==============================================================================
std::vector<KVSoftware> ProjectScanner::softwaresInOrder()
{
    // The reference list is kept by id; its order is the ids' order.
    std::vector<KVSoftware> softwares;
    for (const auto& entry : global_softwares.snapshot())
        softwares.push_back (*entry.second);

    // The fixed order makes the pattern lookup repeatable: when two programs share a pattern, the
    // lower id wins.
    std::sort (softwares.begin(), softwares.end(),
               [] (const KVSoftware& a, const KVSoftware& b) { return a.GetId() < b.GetId(); });
    return softwares;
}

KVSoftware ProjectScanner::getSoftWareByMainPattern (const juce::String& pattern)
{
    // Only the wanted pattern is lowered and the comparison is case-sensitive, so the programs'
    // pattern text has to be in lower case. "Song.RPP" is looked up as "*.rpp". No match gives a
    // default KVSoftware.
    const auto wanted = pattern.toLowerCase();
    for (const auto& software : softwaresInOrder())
        if (software.GetPatterns().contains (wanted))
            return software;

    return {};
}

juce::String ProjectScanner::mainPatterns (const std::vector<KVSoftware>& softwares, const juce::Array<int>* onlyIds)
{
    juce::String text;
    for (const auto& software : softwares)
    {
        if (onlyIds != nullptr && ! onlyIds->contains ((int) software.GetId()))
            continue;

        const auto patterns = software.GetPatterns();
        // Only the first pattern of each program is taken: "*.rpp;*.bak" gives "*.rpp;" and
        // "*.als" gives "*.als;". Text that is empty or starts with a semicolon adds nothing. A
        // null onlyIds admits every program, an empty array none.
        const int separator = patterns.indexOfChar (';');
        if (separator > 0)
            text += patterns.substring (0, separator + 1);
        else if (patterns.isNotEmpty() && separator < 0)
            text += patterns + ";";
    }

    return text;
}

bool ProjectScanner::walk (const juce::File& root, const juce::StringArray& patterns, int rootIndex, int numRoots,
                           const std::function<void (const juce::File&)>& found)
{
    // False means stopped, not "nothing found". A missing folder or an empty pattern list counts
    // as finished, so the remaining roots still get their turn.
    if (patterns.isEmpty() || ! root.isDirectory())
        return ! stopping();

    // Progress goes by the root's own entries, each walked in turn. The walks never follow a
    // link (a link to a folder above would make them endless) and pass over a pull's staging
    // folder, which holds no project of the person's, only the pull's files.
    const auto children = KVFolderWalk::childrenOf (root);
    for (int i = 0; i < children.size(); ++i)
    {
        if (stopping())
            return false;

        // With four roots, the sixth of ten entries (i = 5) in the second root (rootIndex = 1)
        // gives (1 + 0.5) / 4 = 0.375.
        progress = (rootIndex + i / (double) children.size()) / (double) numRoots;

        const auto& child = children.getReference (i);
        // Folders are matched by name like files, and a matching folder is still walked below.
        if (RevisionFileList::matchesAny (child.getFileName(), patterns))
            found (child);

        if (! child.isDirectory())
            continue;

        KVFolderWalk::Options below;
        below.recursive = true;
        const bool finished = KVFolderWalk::walk (child, below, [this, &patterns, &found] (const KVFolderWalk::Entry& entry)
        {
            if (stopping())
                return false;

            if (RevisionFileList::matchesAny (entry.file.getFileName(), patterns))
                found (entry.file);
            return true;
        });

        if (! finished)
            return false;
    }

    return ! stopping();
}

void ProjectScanner::run()
{
    // A stop asked for between triggerScan and here still counts: the flag is not cleared.
    scanning = true;

    std::vector<Finding> findings;
    // A copy taken once for both passes; folders changed during the scan count from the next one.
    const auto roots = getScanDirs();

    // Each pass runs the progress from 0 again, and the first root that reports a stop ends it.
    auto pass = [this, &roots] (const juce::String& patternText, const std::function<void (const juce::File&)>& found)
    {
        const auto patterns = RevisionFileList::parsePatterns (patternText);
        progress = 0;
        for (int i = 0; i < roots.size(); ++i)
            if (! walk (roots[i], patterns, i, roots.size(), found))
                return;
    };

    // Without the loaded program list there would be no patterns to search for, so the scan waits
    // and looks again every two seconds.
    while (! softwares_loaded.load (std::memory_order_acquire) && ! stopping())
        wait (2000);

    if (! stopping())
    {
        const auto softwares = softwaresInOrder();
        DBWrapper db (userDatabaseConnection());

        // First pass: which programs are in use.
        pass (mainPatterns (softwares, nullptr), [&db] (const juce::File& file)
        {
            db.setSoftEnabled ((int) getSoftWareByMainPattern ("*" + file.getFileExtension()).GetId(), true, false);
        });

        // Read back from the database, not gathered from the first pass, so programs enabled by
        // other means are searched for too.
        const auto used = db.getEnabledSoft();
        const auto usedPatterns = stopping() ? juce::String() : mainPatterns (softwares, &used);
        const auto patterns = RevisionFileList::parsePatterns (usedPatterns);

        for (const auto& place : KVRecentPlacesRetriever::getRetriever()->getRecentPlaces())
        {
            if (stopping())
                break;
            // A recent place is recorded with id 0 and its own path, whereas the second pass
            // records the program's id and the containing folder.
            if (place.isNotEmpty() && RevisionFileList::matchesAny (juce::File (place).getFileName(), patterns))
                findings.emplace_back (0, place);
        }

        // Second pass: the project folders.
        const int audioSoftware = KVSoftware::getIdByWildCard ("*.wav");
        const auto desktop = KVUserFolders::get ("DESKTOP");
        const auto documents = KVUserFolders::get ("DOCUMENTS");

        pass (usedPatterns, [&] (const juce::File& file)
        {
            const int id = (int) getSoftWareByMainPattern ("*" + file.getFileExtension()).GetId();
            // Sound files alone do not make a folder a project.
            if (id == audioSoftware)
                return;

            const auto folder = file.getParentDirectory();
            // Only these two folders themselves are excluded: song.rpp directly on the desktop is
            // ignored, while Song/song.rpp there reports the folder Song.
            if (folder == desktop || folder == documents)
                return;

            const Finding finding (id, folder.getFullPathName());
            // Three files of one program in a folder give one finding; files of two programs there
            // give two, as the id is part of the comparison.
            if (std::find (findings.begin(), findings.end(), finding) == findings.end())
                findings.push_back (finding);
        });
    }

    // A stopped scan is published as well, with what it found so far, because publishing also
    // resets the flags that a new trigger checks.
    publish (findings);
}

void ProjectScanner::publish (const std::vector<Finding>& findings)
{
    // Cleared only now that the walks are over; triggerScan refuses to start while it is set.
    stopRequested = false;
    progress = 0;

    juce::StringArray found;
    juce::Array<Listener*> toCall;
    {
        std::lock_guard<std::mutex> guard (lock);

        // Compared with the previous scan before that is replaced below. If the first scan finds A
        // and B and the second B and C, only C is appended, so foundPaths holds A, B and C while
        // prevResults holds B and C.
        for (const auto& finding : findings)
            if (std::find (prevResults.begin(), prevResults.end(), finding) == prevResults.end())
                foundPaths.add (finding.second);

        results.push_back (foundPaths);
        prevResults = findings;
        found = foundPaths;
    }

    // Lowered after the results are stored. A trigger that comes now still waits for this thread
    // to end, so the hiding posted below is queued before the next scan's showing.
    scanning = false;
    showProgress (false);

    // Listeners hear it on the message thread, unless the scanner has gone by then.
    juce::MessageManager::callAsync ([this, guard = alive, found]
    {
        if (! guard->load())
            return;

        juce::Array<Listener*> current;
        {
            // The list is copied under the lock and called without it, so a listener may call back
            // into the scanner, for example to remove itself, without a deadlock.
            std::lock_guard<std::mutex> listGuard (lock);
            current = listeners;
        }

        for (auto* listener : current)
            listener->broadCastFoundPaths (found);
    });
}
