#pragma once

#include <juce_events/juce_events.h>

#include <memory>

/**
    A list of listeners with its own lock, called either directly on the calling thread or by a
    message posted to the message thread.

    Both passes go from the last listener added to the first. Before each call the number of
    listeners is read again under the lock; when it has dropped below the current position the
    pass goes on from the new end, so a listener removed during the pass is not called. The
    lock is never held while a listener runs, so a listener may add or remove listeners.

    A posted call holds only a weak reference to the list: when the list has gone before the
    message arrives, the call is dropped.
*/
template <class ListenerClass>
class AsyncListenerList
{
public:
    AsyncListenerList() : state (std::make_shared<State>()) {}

    ~AsyncListenerList()
    {
        const juce::ScopedLock guard (state->lock);
        state->listeners.clear();
    }

    /** Appends the listener; null and one already present are ignored. */
    void add (ListenerClass* listener)
    {
        if (listener == nullptr)
            return;

        const juce::ScopedLock guard (state->lock);
        state->listeners.addIfNotAlreadyThere (listener);
    }

    void remove (ListenerClass* listener)
    {
        const juce::ScopedLock guard (state->lock);
        state->listeners.removeAllInstancesOf (listener);
    }

    int size() const
    {
        const juce::ScopedLock guard (state->lock);
        return state->listeners.size();
    }

    /** Calls every listener on this thread, last added first. */
    template <typename Callback>
    void call (Callback&& callback) const
    {
        callOn (*state, callback);
    }

    /** Calls every listener on the message thread, unless the list has gone by then. */
    template <typename Callback>
    void callAsync (Callback callback) const
    {
        std::weak_ptr<State> weak = state;

        juce::MessageManager::callAsync ([weak, callback]() mutable
        {
            if (auto alive = weak.lock())
                callOn (*alive, callback);
        });
    }

private:
    struct State
    {
        juce::CriticalSection lock;
        juce::Array<ListenerClass*> listeners;
    };

    template <typename Callback>
    static void callOn (State& list, Callback& callback)
    {
        int position;
        {
            const juce::ScopedLock guard (list.lock);
            position = list.listeners.size();
        }

        for (;;)
        {
            ListenerClass* listener = nullptr;
            {
                const juce::ScopedLock guard (list.lock);
                position = juce::jmin (position, list.listeners.size()) - 1;
                if (position < 0)
                    return;
                listener = list.listeners.getUnchecked (position);
            }

            callback (*listener);
        }
    }

    std::shared_ptr<State> state;

    JUCE_DECLARE_NON_COPYABLE (AsyncListenerList)
};
