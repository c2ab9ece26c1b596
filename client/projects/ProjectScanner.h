#pragma once

#include "client/model/records/KVSoftware.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

/** The documents the desktop opened lately, as paths. */
class KVRecentPlacesRetriever
{
public:
    virtual ~KVRecentPlacesRetriever() = default;
    virtual juce::StringArray getRecentPlaces() = 0;

    /** The desktop's list: recently-used.xbel in $XDG_DATA_HOME (~/.local/share without it). */
    static KVRecentPlacesRetriever* getRetriever();
};

/** The freedesktop recent-documents list: the local files among its bookmarks, in order. */
class KVRecentPlacesRetrieverXbel : public KVRecentPlacesRetriever
{
public:
    juce::StringArray getRecentPlaces() override;

    /** The list file in use now. */
    static juce::File listFile();
    /** The local paths of the bookmarks of an xbel text; other addresses are left out. */
    static juce::StringArray placesIn (const juce::String& xbelText);
};

/**
    The search for music-program projects on disk. A scan walks the scan folders on the thread
    "ProjectsScanner" and also looks at the desktop's recently used documents; it reports each
    project found as a pair of software id and folder. A push that moves files inside a project
    folder keeps scans from starting meanwhile (stopScanning) and allows them again once the
    revision is registered (canScanning).

    The result lists are written by the scanner's thread and read from others under the
    scanner's lock; listeners hear each scan's end on the message thread.
*/
class ProjectScanner : private juce::Thread,
                       private juce::Timer
{
public:
    using Finding = std::pair<int, juce::String>;

    class Listener
    {
    public:
        virtual ~Listener() = default;
        /** The paths found new in some scan so far (the scanner's foundPaths). */
        virtual void broadCastFoundPaths (const juce::StringArray& paths) = 0;
    };

    /** Where a scan shows its progress ring (the launch window's header), on the message
        thread: shown when a scan starts, hidden when it ends. The ring stays the scanner's. */
    class ProgressDisplay
    {
    public:
        virtual ~ProgressDisplay() = default;
        virtual void showProjectScannerProgress (juce::ProgressBar* ring) = 0;
        virtual void hideProjectScannerProgress() = 0;
    };

    /** Message thread: the display of the scans from now on (null: none). */
    static void setProgressDisplay (ProgressDisplay* display);
    static ProgressDisplay* getProgressDisplay();

    /** The scanner, created on first use. */
    static ProjectScanner* getInstance();
    /** The scanner if it exists, without making one. */
    static ProjectScanner* getInstanceWithoutCreating();
    static void deleteInstance();

    ~ProjectScanner() override;

    /** Starts a scan unless one runs or a stop is requested. */
    void triggerScan();
    /** Asks a running scan to end, and keeps a new one from starting until canScanning. */
    void stopScanning()            { stopRequested = true; }
    void canScanning()             { stopRequested = false; }
    bool isStopRequested() const   { return stopRequested; }
    bool isScanning() const        { return scanning; }
    /** How many scans were started. */
    int getScanRequests() const    { return scanRequests; }

    juce::Array<juce::File> getScanDirs() const;
    /** The scan folders while the user has chosen none: the desktop's Music, Documents and
        Desktop folders and the project folders of the Linux music programs, none inside another. */
    static juce::Array<juce::File> defaultScanDirs();
    /** Replaces the scan folders (also in the local database) and starts a scan. */
    void syncScanDirs (const juce::FileSearchPath& folders);

    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    std::vector<Finding> getPrevResults() const;
    juce::StringArray getResultWithIndex (long index) const;
    juce::StringArray getFoundPaths() const;
    void addToNotifResults (Finding finding);
    std::vector<Finding> getNotifResults() const;
    void removeFromNotifResults (const unsigned short& index);

    /** The first software whose pattern text holds the pattern (lower-cased); an empty record
        when none does. */
    static KVSoftware getSoftWareByMainPattern (const juce::String& pattern);

    /** The ring the header shows while a scan runs. */
    juce::ProgressBar* getProgressBar() const   { return progressBar.get(); }
    double getProgress() const                  { return progress.load(); }

private:
    ProjectScanner();

    void run() override;
    bool stopping() const { return stopRequested || threadShouldExit(); }

    /** Each software's main pattern followed by ";", of all softwares or of the ids given. */
    static juce::String mainPatterns (const std::vector<KVSoftware>& softwares, const juce::Array<int>* onlyIds);
    static std::vector<KVSoftware> softwaresInOrder();

    /** Walks one root, calling the function for each entry whose name matches one of the
        patterns; false when the walk was stopped. */
    bool walk (const juce::File& root, const juce::StringArray& patterns, int rootIndex, int numRoots,
               const std::function<void (const juce::File&)>& found);

    void publish (const std::vector<Finding>& findings);

    juce::Array<juce::File> scanDirs;
    // The scan moves the progress on its thread; the ring shows what the message thread last
    // took from it (a progress bar reads its value on every tick of its own).
    std::atomic<double> progress { 0.0 };
    double shownProgress = 0.0;
    void timerCallback() override   { shownProgress = progress.load(); }
    std::unique_ptr<juce::ProgressBar> progressBar;
    juce::Array<Listener*> listeners;
    std::vector<Finding> prevResults;
    std::vector<juce::StringArray> results;
    juce::StringArray foundPaths;
    std::vector<Finding> notifResults;
    std::atomic<bool> stopRequested { false };
    std::atomic<bool> scanning { false };
    std::atomic<int> scanRequests { 0 };
    mutable std::mutex lock;    // guards the lists above
    std::mutex triggerLock;     // one start at a time
    /** Shows or hides the ring on the display, on the message thread, while the scanner lives. */
    void showProgress (bool show);

    std::shared_ptr<std::atomic<bool>> alive = std::make_shared<std::atomic<bool>> (true);

    static ProjectScanner* instance;
    static std::mutex singletonLock;
};
