/*
 * Turns an edit made in the tags panel into tag and tempo changes on library items.
 * KVTagBinder::tagsPanelWasHide() builds a job from the panel, applies it to the items' own tag
 * arrays, runs the callback and queues the job. One worker thread takes the jobs in order and
 * passes each to bindUnbind(), which calls the service; a job that reports failure is followed by
 * a resync. The tag arrays are edited under the library lock, while the worker's queue has a lock
 * of its own.
 */
#include "client/ui/library/binding/KVTagBinding.h"

#include "client/library/KVMediaLibFile.h"
#include "client/library/MediaLibManager.h"
#include "client/model/records/KVMediaLibTag.h"
#include "client/ui/library/tags/KVTagsPanel.h"

#include <set>

namespace
{
    // Looks the manager up on each call and keeps no pointer to it. Without a manager a lookup
    // gives null, a bind or unbind counts as failed, and a tempo change or resync is dropped.
    class LibraryBindingService : public KVTagBindingService
    {
    public:
        KVMediaLibTag* accessTagByID (int id) override
        {
            auto* service = IMediaLibManager::GetManager();
            return service != nullptr ? service->accessTagByID (id) : nullptr;
        }

        bool bindTagToItem (KVMediaLibFile* item, KVMediaLibTag* tag) override
        {
            auto* service = IMediaLibManager::GetManager();
            return service != nullptr && service->bindTagToItem (item, tag);
        }

        bool unBindTagFromItem (KVMediaLibFile* item, KVMediaLibTag* tag) override
        {
            auto* service = IMediaLibManager::GetManager();
            return service != nullptr && service->unBindTagFromItem (item, tag);
        }

        void modifyTempo (KVMediaLibFile* item, int tempo) override
        {
            if (auto* service = IMediaLibManager::GetManager())
                service->modifyTempo (item, tempo);
        }

        void resync() override
        {
            if (auto* service = MediaLibManager::getInstance())
                service->updateMediaLibAsync();
        }
    };

    // Null entries are skipped, and a tag listed twice counts once because the set holds ids, not
    // pointers.
    std::set<int> idsOf (const juce::Array<KVMediaLibTag*>& tags)
    {
        std::set<int> ids;
        for (auto* tag : tags)
            if (tag != nullptr)
                ids.insert (tag->getIdent());
        return ids;
    }
}

KVTagBindingService& KVTagBindingService::library()
{
    static LibraryBindingService service;
    return service;
}

//==============================================================================
KVTagBindingJob KVTagBindingJob::fromTagsPanel (KVTagsPanel& panel, KVTagBindingService& service)
{
    KVTagBindingJob job;
    job.files = panel.filesForBindingTags;
    job.bindingTags = panel.bindingTags;

    // With common ids {3, 5, 8} and selected ids {5, 9}, tags 3 and 8 are unbound and 9 is bound;
    // 5 is in both sets and causes no request.
    const auto selected = idsOf (panel.getSelectedTags());
    juce::Array<KVMediaLibTag*> commonTags;
    for (auto* tag : panel.commonTags)
        commonTags.add (tag);
    const auto common = idsOf (commonTags);

    // std::set keeps the ids ascending.
    for (int id : common)
        if (selected.count (id) == 0)
            if (auto* tag = service.accessTagByID (id))
                job.tagsToUnbind.add (tag);

    for (int id : selected)
        if (common.count (id) == 0)
            if (auto* tag = service.accessTagByID (id))
                job.tagsToBind.add (tag);

    job.setTempo = panel.intervalPanel.getIsOnMode();
    job.tempo = (int) panel.intervalPanel.getBar().getLeftValue();
    return job;
}

void KVTagBindingJob::applyLocally() const
{
    // The sync and the service change the same arrays on their threads, under this lock.
    const juce::ScopedLock guard (MediaLibManager::getLibraryLock());

    for (auto* item : files)
    {
        if (item == nullptr)
            continue;

        auto& tags = item->getTags();
        for (auto* tag : tagsToUnbind)
            tags.removeAllInstancesOf (tag);
        for (auto* tag : tagsToBind)
            tags.addIfNotAlreadyThere (tag);
    }
}

bool KVTagBinder::bindUnbind (const KVTagBindingJob& job, KVTagBindingService& service)
{
    // A job without this flag counts as done at once: neither tag calls nor the tempo go out, and
    // the worker has no failure to resync for.
    if (! job.bindingTags)
        return true;

    bool allDone = true;

    // The service call stands left of the &&, so one failure turns the result false without
    // stopping the remaining calls.
    for (auto* tag : job.tagsToBind)
        for (auto* item : job.files)
            allDone = service.bindTagToItem (item, tag) && allDone;

    for (auto* tag : job.tagsToUnbind)
        for (auto* item : job.files)
            allDone = service.unBindTagFromItem (item, tag) && allDone;

    if (job.setTempo)
        for (auto* item : job.files)
            service.modifyTempo (item, job.tempo);

    return allDone;
}

//==============================================================================
/** "BINDTHREAD": runs the queued bindings one after the other, in the order they came. */
class KVTagBinder::Worker : public juce::Thread
{
public:
    explicit Worker (KVTagBindingService& s) : juce::Thread ("BINDTHREAD"), service (s) {}

    ~Worker() override
    {
        // Every queued binding still runs: the items already show them.
        signalThreadShouldExit();
        wake.signal();
        // Waits without a time limit: run() leaves its loop only when it finds the queue empty, so
        // destruction lasts as long as the remaining service calls.
        waitForThreadToExit (-1);
    }

    void add (KVTagBindingJob job)
    {
        {
            const juce::ScopedLock guard (lock);
            queue.push_back (std::move (job));
        }
        // The event stays set until a wait consumes it, so a job added just before the worker goes
        // to sleep still wakes it.
        wake.signal();
    }

    int pending() const
    {
        const juce::ScopedLock guard (lock);
        return (int) queue.size();
    }

    bool waitUntilIdle (int timeoutMs)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
        // The queue is tested again after each wake, because idle is signalled after every job and
        // not just after the last one.
        while (pending() > 0)
        {
            const auto now = juce::Time::getMillisecondCounter();
            if (now >= end)
                return false;
            idle.wait ((int) (end - now));
        }
        return true;
    }

    void run() override
    {
        for (;;)
        {
            bool haveJob = false;
            KVTagBindingJob job;
            {
                const juce::ScopedLock guard (lock);
                if (! queue.empty())
                {
                    // A copy, so the lock is free during the service calls and add() or pending()
                    // need not wait for them.
                    job = queue.front();
                    haveJob = true;
                }
            }

            if (! haveJob)
            {
                if (threadShouldExit())
                    return;
                // Several adds may merge into one signal. That loses nothing, since the loop
                // empties the queue before it sleeps again.
                wake.wait (-1);
                continue;
            }

            if (! bindUnbind (job, service))
                service.resync();

            {
                // Removed only after the calls have returned, so waitUntilIdle() cannot report
                // idle while a job is still at work.
                const juce::ScopedLock guard (lock);
                queue.pop_front();
            }
            idle.signal();
        }
    }

private:
    KVTagBindingService& service;
    juce::CriticalSection lock;
    std::deque<KVTagBindingJob> queue;   // the running job stays at the front until it has ended
    juce::WaitableEvent wake, idle;
};

//==============================================================================
KVTagBinder::KVTagBinder (std::function<void()> onUsedTagsChanged, KVTagBindingService& bindingService)
    : usedTagsChanged (std::move (onUsedTagsChanged)), service (bindingService)
{
}

// Defined here because deleting the unique_ptr needs the complete Worker type.
KVTagBinder::~KVTagBinder() = default;

void KVTagBinder::tagsPanelWasHide (KVTagsPanel* panel)
{
    if (panel == nullptr || ! panel->editMode)
        return;

    // The worker later sees only the job's copies of the lists, not the panel. The items and tags
    // they point to must outlive the job.
    auto job = KVTagBindingJob::fromTagsPanel (*panel, service);
    job.applyLocally();

    if (usedTagsChanged != nullptr)
        usedTagsChanged();

    enqueue (std::move (job));
}

void KVTagBinder::enqueue (KVTagBindingJob job)
{
    // No lock guards this test and creation, so enqueue() must not be called from two threads at
    // once.
    if (worker == nullptr)
    {
        worker = std::make_unique<Worker> (service);
        worker->startThread();
    }
    worker->add (std::move (job));
}

bool KVTagBinder::waitUntilIdle (int timeoutMs)
{
    return worker == nullptr || worker->waitUntilIdle (timeoutMs);
}

int KVTagBinder::getNumPending() const
{
    return worker != nullptr ? worker->pending() : 0;
}
