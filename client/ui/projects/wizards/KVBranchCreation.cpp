/*
 * Creates a branch on a worker and reports its id on the message thread, where pushOrRefuse()
 * starts the push or warns. The two are meant to be chained: start() first, pushOrRefuse() in its
 * callback.
 */
#include "client/ui/projects/wizards/KVBranchCreation.h"

#include "client/model/records/KVSoftware.h"
#include "client/net/KVAlertPresenter.h"
#include "client/net/ProjectPushPullTask.h"
#include "client/net/WorkerLauncher.h"
#include "client/projects/IProjectManager.h"

namespace KVBranchCreation
{
    void start (const juce::String& name, juce::int64 projectId, std::function<void (int branchId)> done)
    {
        WorkerLauncher::start ("Create branch", [name, projectId, done]
        {
            const int branchId = IProjectManager::GetManager()->createBranch (name, projectId);
            if (WorkerLauncher::stopRequested())
                return;   // the program is ending: no branch, and nobody to tell
            // Posted instead of called here, because the callback may show alerts, which belong to
            // the message thread.
            juce::MessageManager::callAsync ([done, branchId] { done (branchId); });
        });
    }

    void tellNoBranch()
    {
        KVAlertPresenter::get().showMessage (juce::MessageBoxIconType::WarningIcon, "Branch",
                                             "The branch could not be created, nothing was pushed. Please try again.");
    }

    bool pushOrRefuse (GenericProject record, int branchId)
    {
        if (branchId <= 0)
        {
            tellNoBranch();
            return false;
        }

        // The record is a by-value copy, so the caller's own keeps its branch id.
        record.setBranchID (branchId);
        KVSoftware none;
        ProjectPushPullTask::RunProjectPushPullTask (record, false, none);
        return true;
    }
}
