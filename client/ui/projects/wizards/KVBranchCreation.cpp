#include "client/ui/projects/wizards/KVBranchCreation.h"

#include "client/model/records/KVSoftware.h"
#include "client/net/KVAlertPresenter.h"
#include "client/net/ProjectPushPullTask.h"
#include "client/net/ThreadPassingAnyFunction.h"
#include "client/projects/IProjectManager.h"

namespace KVBranchCreation
{
    void start (const juce::String& name, juce::int64 projectId, std::function<void (int branchId)> done)
    {
        // The reaper joins and deletes the thread once it announced its end.
        auto* worker = new ThreadPassingAnyFunction ([name, projectId, done]
        {
            const int branchId = IProjectManager::GetManager()->createBranch (name, projectId);
            juce::MessageManager::callAsync ([done, branchId] { done (branchId); });
        }, "Create branch", true);
        worker->startThread();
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

        record.setBranchID (branchId);
        KVSoftware none;
        ProjectPushPullTask::RunProjectPushPullTask (record, false, none);
        return true;
    }
}
