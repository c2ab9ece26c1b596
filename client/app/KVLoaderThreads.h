#pragma once

#include <juce_events/juce_events.h>

/**
    The one-shot loaders that fill the client's reference data after the login: styles,
    skills, music programs (also written to the local database) and contacts. Each tells the
    client by a text message that its data is ready and then hands itself to the thread reaper,
    which joins and deletes it.

    At most one of each kind runs; Initialize starts it, forceStopThread (at shutdown) asks a
    running one to exit, waits for its server call to return and deletes it. A loader told to
    exit sends neither its data message nor its end message.
*/
class KVLoaderThread : public juce::Thread,
                       public juce::ActionBroadcaster
{
public:
    ~KVLoaderThread() override;

protected:
    KVLoaderThread (const juce::String& name, KVLoaderThread*& instancePointer);

    /** Fills the data; false when the loader was told to exit before it had any. */
    virtual bool load() = 0;
    /** Sends the data message through the service its views listen to. */
    virtual void announceLoaded() = 0;

    /** Creates and starts a loader of the kind, remembered in its instance pointer. */
    static void start (KVLoaderThread* loader);
    /** Stops and deletes the running loader of the kind, if any. */
    static void stop (KVLoaderThread*& instancePointer);

private:
    void run() override;

    KVLoaderThread*& instancePointer;
};

class LoadStylesThread : public KVLoaderThread
{
public:
    static void Initialize();
    static void forceStopThread();
    static KVLoaderThread* loadStylesThread;

private:
    LoadStylesThread() : KVLoaderThread ("LoadStylesThread", loadStylesThread) {}
    bool load() override;
    void announceLoaded() override;
};

class LoadSkillsThread : public KVLoaderThread
{
public:
    static void Initialize();
    static void forceStopThread();
    static KVLoaderThread* loadSkillThread;

private:
    LoadSkillsThread() : KVLoaderThread ("LoadSkillsThread", loadSkillThread) {}
    bool load() override;
    void announceLoaded() override;
};

class LoadSoftwaresThread : public KVLoaderThread
{
public:
    static void Initialize();
    static void forceStopThread();
    static KVLoaderThread* loadSoftwaresThread;

    /** How long the loader waits between looks at the online state (2000 ms). */
    static void setOnlinePollMs (int milliseconds);

private:
    LoadSoftwaresThread() : KVLoaderThread ("LoadSoftwaresThread", loadSoftwaresThread) {}
    bool load() override;
    void announceLoaded() override;
};

class ContactsLoadThread : public KVLoaderThread
{
public:
    static void Initialize();
    static void forceStopThread();
    static KVLoaderThread* loadContactsThread;

private:
    ContactsLoadThread() : KVLoaderThread ("ContactsLoadThread", loadContactsThread) {}
    bool load() override;
    void announceLoaded() override;
};
