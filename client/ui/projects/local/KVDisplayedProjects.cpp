/*
 * Keeps the table's rows in three arrays and maps one running index onto them: new folders first,
 * then tracked ones backwards, then known ones. The total is counted by hand in both Add methods,
 * so code that changes an array directly has to adjust it too.
 */
#include "client/ui/projects/local/KVDisplayedProjects.h"

#include "client/model/records/KVSoftware.h"

KVDisplayedProjects::~KVDisplayedProjects()
{
    clear();
}

void KVDisplayedProjects::clear()
{
    newProjects.clear();
    trackedProjects.clear();
    knownProjects.clear();
    count = 0;
}

void KVDisplayedProjects::Add (const GenericProject& project, bool tracked, bool known)
{
    if (tracked)
    {
        int after = -1;
        // Keeps the rows of one program together: adding program 3 to tracked programs 3, 3, 5
        // gives 3, 3, 3, 5, which is read out as 5, 3, 3, 3.
        for (int i = trackedProjects.size(); --i >= 0;)
            if (trackedProjects.getReference (i).getSoftwareID() == project.getSoftwareID())
            {
                after = i;
                break;
            }

        if (after >= 0)
            trackedProjects.insert (after + 1, project);
        else
            trackedProjects.add (project);
    }
    else if (known)
    {
        knownProjects.add (project);
    }
    else
    {
        newProjects.add (project);
    }
    ++count;
}

void KVDisplayedProjects::Add (const juce::String& path, bool known, int softwareId)
{
    GenericProject project (juce::File (path), 0, 0, softwareId, 0, {});
    if (softwares_loaded.load (std::memory_order_acquire))
        project.setID (-10);

    (known ? knownProjects : newProjects).add (project);
    ++count;
}

KVDisplayProject KVDisplayedProjects::operator[] (unsigned int index) const
{
    const auto n = (unsigned int) newProjects.size();
    const auto t = (unsigned int) trackedProjects.size();

    if (index >= (unsigned int) count)
        return {};
    if (index < n)
        return { newProjects[(int) index], false, false };
    // With 2 new and 3 tracked rows, index 2 reads tracked element 2 and index 4 reads element 0.
    if (index < n + t)
        return { trackedProjects[(int) (t - 1 - (index - n))], true, false };
    return { knownProjects[(int) (index - n - t)], false, true };
}
