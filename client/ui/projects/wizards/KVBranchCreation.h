#pragma once

#include "client/model/records/GenericProject.h"

#include <functional>

/**
    Pushing a folder to a branch that may not exist yet. The branch is created on a worker
    thread (the server call may take up to its time-out, which must not freeze the windows);
    the push starts only once the server gave the branch an id: a push to branch 0 would
    upload to nowhere and report nothing useful.
*/
namespace KVBranchCreation
{
    /** Creates the branch on a worker that ends by itself, then calls `done` on the message
        thread with the new branch's id, 0 when the server made none. */
    void start (const juce::String& name, juce::int64 projectId, std::function<void (int branchId)> done);

    /** Starts the push of the record's folder to the branch (no new music program, no
        automatic push); for branch 0 it tells the user that nothing was pushed. Returns
        whether the push started. */
    bool pushOrRefuse (GenericProject record, int branchId);

    /** The warning of a branch the server did not create. */
    void tellNoBranch();
}
