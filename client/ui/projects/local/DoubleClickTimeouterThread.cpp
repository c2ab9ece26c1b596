/*
 * Holds one click back on a timer and hands its stored fields to the table's popup when the time
 * is up; starting again restarts the wait.
 */
#include "client/ui/projects/local/DoubleClickTimeouterThread.h"

#include "client/ui/projects/local/KVNewProjectProjectsTableList.h"

void DoubleClickTimeouterThread::start()
{
    startTimer (juce::jmax (1, timeout));
}

void DoubleClickTimeouterThread::timerCallback()
{
    // A juce timer repeats until stopped.
    stopTimer();
    popMenu (this);
}

void DoubleClickTimeouterThread::popMenu (DoubleClickTimeouterThread* pending)
{
    if (pending == nullptr)
        return;
    KVNewProjectProjectsTableList::popMenu (pending->position, pending->fileName, pending->skipPopup,
                                            pending->parentComponent.getComponent(), pending->directory);
}
