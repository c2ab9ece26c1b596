/*
 * Connects the notification centre's backup handler to the project scanner: the index passed to it
 * selects a scan result, whose paths go one by one to the project manager.
 */
#include "client/comm/KVScanBackupAction.h"

#include "client/projects/IProjectManager.h"
#include "client/projects/ProjectScanner.h"
#include "platform/KVNotificationCenter.h"

void KVScanBackupAction::install()
{
    KVNotificationCenter::setBackupHandler ([] (juce::int64 index) { backUpScanResult (index); });
}

void KVScanBackupAction::backUpScanResult (juce::int64 index)
{
    if (index < 0)
        return;

    const auto paths = ProjectScanner::getInstance()->getResultWithIndex ((long) index);
    for (const auto& path : paths)
        IProjectManager::GetManager()->backUpProjectFile (path, true);
}
