#pragma once

#include <juce_events/juce_events.h>

#include <deque>
#include <functional>
#include <memory>

class KVMediaLibFile;
class KVMediaLibTag;
class KVTagsPanel;

/** What a binding asks of the media-library service; the default is the service itself. */
class KVTagBindingService
{
public:
    virtual ~KVTagBindingService() = default;
    virtual KVMediaLibTag* accessTagByID (int id) = 0;
    /** One server request each (a local change for offline items); false when it failed. */
    virtual bool bindTagToItem (KVMediaLibFile*, KVMediaLibTag*) = 0;
    virtual bool unBindTagFromItem (KVMediaLibFile*, KVMediaLibTag*) = 0;
    virtual void modifyTempo (KVMediaLibFile*, int tempo) = 0;
    /** Brings the library tree back in step with the server (a failed call left the local
        tag arrays ahead of it). */
    virtual void resync() = 0;

    /** The media-library service. */
    static KVTagBindingService& library();
};

/** One binding: what the tags panel's edit changed, worked out on the message thread. */
struct KVTagBindingJob
{
    juce::Array<KVMediaLibTag*> tagsToBind, tagsToUnbind;
    juce::Array<KVMediaLibFile*> files;
    bool bindingTags = true;
    bool setTempo = false;
    int tempo = 0;

    /** The set difference of the panel's edit: unbind = common - selected, bind = selected -
        common, each in ascending id order; ids the service no longer knows are dropped. */
    static KVTagBindingJob fromTagsPanel (KVTagsPanel& panel, KVTagBindingService& service);

    /** Shows the change in the items' own tag arrays at once (under the library lock): the
        unbound tags leave each item, the bound ones are appended where missing. */
    void applyLocally() const;
};

/**
    The library panel's tag and tempo binding: when the tags panel closes in edit mode the
    change shows in the tree at once and goes to the service on the "BINDTHREAD" worker.

    One worker runs the bindings in the order they were made, one after the other; a binding
    whose server calls failed ends with a re-sync of the library, so the tree shows what the
    server holds. The destructor waits for every queued binding, so none is lost.
*/
class KVTagBinder
{
public:
    /** `usedTagsChanged` runs on the message thread after each local change (the panel's
        updateUsedTags). */
    explicit KVTagBinder (std::function<void()> usedTagsChanged,
                          KVTagBindingService& service = KVTagBindingService::library());
    ~KVTagBinder();

    /** The header bar's tagsPanelWasHide: nothing outside edit mode; otherwise the local
        change, then the job is queued. */
    void tagsPanelWasHide (KVTagsPanel* panel);

    /** Queues a job for the worker (started on first use). */
    void enqueue (KVTagBindingJob job);

    /** The job itself, on the worker: binds, unbinds, sets the tempo; false when a call failed. */
    static bool bindUnbind (const KVTagBindingJob& job, KVTagBindingService& service);

    /** Waits until every queued job has run (tests, and the panel's destruction). */
    bool waitUntilIdle (int timeoutMs);
    int getNumPending() const;

private:
    class Worker;

    std::function<void()> usedTagsChanged;
    KVTagBindingService& service;
    std::unique_ptr<Worker> worker;
};
