#pragma once

#include <atomic>
#include <mutex>

/**
    The search for music-program projects on disk. A push that moves files inside a project
    folder keeps scans from starting meanwhile (stopScanning) and allows them again once the
    revision is registered (canScanning).
*/
class ProjectScanner
{
public:
    /** The scanner, created on first use. */
    static ProjectScanner* getInstance();
    static void deleteInstance();

    /** Asks a running scan to end, and keeps a new one from starting until canScanning. */
    void stopScanning()            { stopRequested = true; }
    void canScanning()             { stopRequested = false; }
    bool isStopRequested() const   { return stopRequested; }

    /** Asks for a scan of the scan folders unless the stop flag is set. The search itself
        comes with project discovery; until then a request is only counted. */
    void triggerScan()             { if (! stopRequested) ++scanRequests; }
    int getScanRequests() const    { return scanRequests; }

private:
    ProjectScanner() = default;

    std::atomic<bool> stopRequested { false };
    std::atomic<int> scanRequests { 0 };

    static ProjectScanner* instance;
    static std::mutex singletonLock;
};
