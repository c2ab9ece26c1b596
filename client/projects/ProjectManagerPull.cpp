// The pull task's side of a pull. Fetching the revision's files into the folder is the pull
// work proper; until the client has it, a pull task is listed and marked failed at once, so
// that no row waits for downloads that never come.

#include "client/projects/ProjectManager.h"

#include "client/net/ProjectPushPullTask.h"

void ProjectManager::pullRevision (GenericProject& revision, juce::String& folder, ProjectPushPullTask* task,
                                   bool useTrackedFolder, bool stemsOnly)
{
    juce::ignoreUnused (revision, useTrackedFolder, stemsOnly);

    if (task == nullptr)
        return;

    addTask (task);
    task->resetProgress();
    task->setFolder (folder);
    task->setMessage ("Failed");
}
