#include "client/net/TaskPanel.h"

#include <mutex>

#include "client/net/ServerTask.h"
#include "client/net/TaskComponent.h"
#include "client/projects/IProjectManager.h"


namespace
{
    std::mutex reporterLock;
    std::function<void (bool)>& upToDateReporter()
    {
        static std::function<void (bool)> reporter;
        return reporter;
    }

    void reportUpToDate (bool upToDate)
    {
        std::function<void (bool)> reporter;
        {
            const std::lock_guard<std::mutex> hold (reporterLock);
            reporter = upToDateReporter();
        }
        if (reporter)
            reporter (upToDate);
    }
}

void TaskPanel::setUpToDateReporter (std::function<void (bool)> reporter)
{
    const std::lock_guard<std::mutex> hold (reporterLock);
    upToDateReporter() = std::move (reporter);
}

JUCE_IMPLEMENT_SINGLETON (TaskPanel)

namespace
{
    const juce::Colour panelBackground ((juce::uint8) 229, (juce::uint8) 229, (juce::uint8) 229);
}

TaskPanel::TaskPanel()
{
    emptyLabel.setText ("No active tasks", juce::dontSendNotification);
    emptyLabel.setJustificationType (juce::Justification::centred);
    addAndMakeVisible (emptyLabel);

    viewport.setViewedComponent (&content, false);
    addChildComponent (viewport);

    resized();
}

TaskPanel::~TaskPanel()
{
    if (auto* indicator = ProgressBarPanel::getInstanceWithoutCreating())
        indicator->forgetTasks (*this);

    viewport.setViewedComponent (nullptr, false);
    clearSingletonInstance();
}

void TaskPanel::addTask (TaskComponent* row)
{
    if (row == nullptr)
        return;

    auto* task = row->getTask();

    // A task made on a worker joins the panel on the message thread, unless it has ended by
    // then or the panel has gone (the program's end): the worker does not wait for that.
    if (! juce::MessageManager::existsAndIsCurrentThread())
    {
        task->callOnMessageThread ([] (ServerTask& made)
        {
            if (auto* panel = getInstanceWithoutCreating())
                panel->addTask (made.getRow());
        });
        return;
    }

    if (task->isFailed())
    {
        // It failed before the message thread took its row: its failure is shown from the start.
        failedTasks.add (task);
        row->showAsFailed();
    }
    else if (runningTasks.size() >= maxRunningTasks)
    {
        queuedTasks.add (task);
        task->setMessage ("Queued...");
    }
    else
    {
        runningTasks.add (task);
        task->start();
    }

    if (! task->isFailed())
        reportUpToDate (false);

    emptyLabel.setVisible (false);
    viewport.setVisible (true);

    rows.add (row);
    content.addAndMakeVisible (row);

    // The indicator follows the first row, so the row is listed before it is told.
    ProgressBarPanel::getInstance()->beginOne (*this);

    // The popup lays the panel out when it changes size; a new row is placed at once as well.
    resized();
    sendChangeMessage();
}

void TaskPanel::taskEnded (TaskComponent* row)
{
    // A task made on a worker and ended before the message thread took its row never showed.
    if (! rows.contains (row))
        return;

    auto* task = row->getTask();
    runningTasks.removeAllInstancesOf (task);
    queuedTasks.removeAllInstancesOf (task);
    failedTasks.removeAllInstancesOf (task);

    startQueuedTasks();

    rows.removeAllInstancesOf (row);
    content.removeChildComponent (row);

    if (getNumActive() == 0)
        reportUpToDate (true);

    if (rows.isEmpty())
    {
        emptyLabel.setVisible (true);
        viewport.setVisible (false);
    }

    // The indicator rebinds to the new first row, so the ended row is gone before it is told.
    ProgressBarPanel::getInstance()->endOne (*this);

    resized();
    sendChangeMessage();

    // The storage figures follow the server's tasks: their listeners hear of every ended row.
    // Without a project service nobody listens, and a task ending at shutdown must not bring
    // the service back.
    if (auto* service = IProjectManager::GetManagerIfExists())
        service->sendActionMessage ("TaskEnded");
}

void TaskPanel::taskFailed (TaskComponent* row)
{
    if (! rows.contains (row))
        return;

    auto* task = row->getTask();
    if (failedTasks.contains (task))
        return;

    runningTasks.removeAllInstancesOf (task);
    queuedTasks.removeAllInstancesOf (task);
    failedTasks.add (task);

    startQueuedTasks();

    if (getNumActive() == 0)
        reportUpToDate (true);

    ProgressBarPanel::getInstance()->tasksChanged (*this);

    resized();
    sendChangeMessage();
}

void TaskPanel::startQueuedTasks()
{
    while (runningTasks.size() < maxRunningTasks && ! queuedTasks.isEmpty())
    {
        auto* next = queuedTasks.removeAndReturn (0);
        runningTasks.add (next);
        next->start();
    }
}

TaskComponent* TaskPanel::firstShownRow() const
{
    for (auto* row : rows)
        if (! failedTasks.contains (row->getTask()))
            return row;
    return rows.getFirst();
}

void TaskPanel::endFirstOne()
{
    if (auto* first = firstShownRow())
        if (auto* task = first->getTask())
            task->abort();
}

double& TaskPanel::getFirstProgress() const
{
    return firstShownRow()->getShownProgress();
}

int TaskPanel::calculateHeight() const
{
    return rows.size() < maxRunningTasks + 1 ? rowHeight * rows.size()
                                             : rowHeight * maxRunningTasks;
}

void TaskPanel::paint (juce::Graphics& g)
{
    g.fillAll (panelBackground);
}

void TaskPanel::resized()
{
    const int width = getWidth();

    for (int i = 0; i < rows.size(); ++i)
    {
        auto* row = rows.getUnchecked (i);
        row->setVisible (true);
        row->setBounds (0, rowHeight * i, width, rowHeight);
    }

    viewport.setBounds (getLocalBounds());
    emptyLabel.setBounds (getLocalBounds());
    content.setBounds (0, 0, width, rowHeight * rows.size());
}
