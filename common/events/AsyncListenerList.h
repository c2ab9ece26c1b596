#pragma once

// A list of listeners with its own lock, called either on the calling thread or by a message
// posted to the message thread, from any thread (the link's socket thread, worker threads).
//
// A pass goes from the last listener added to the first. Before each call the number of
// listeners is read again under the lock; when it has dropped below the current position the
// pass goes on from the new end, so a listener removed during the pass is not called and one
// added during the pass is not called either. A listener may add or remove listeners.
//
// A posted call holds only a weak reference to the list: when the list has gone before the
// message arrives, the call reaches nobody. A list destroyed while a posted call is being
// delivered on another thread waits for that delivery; destroyed by one of its listeners, it
// ends the pass.
//
// Two forms of call: with a callback taking the listener (call ([&] (Listener& l) { ... })),
// or with a member function and its arguments (call (&Listener::changed, value)).

#include <juce_events/juce_events.h>

#include <memory>
#include <tuple>
#include <type_traits>
#include <utility>

template <typename ListenerClass,
          typename ArrayType = juce::Array<ListenerClass*>>
class AsyncListenerList
{
    template <typename Callback>
    static constexpr bool isCallback = ! std::is_member_function_pointer_v<std::decay_t<Callback>>;

public:
    AsyncListenerList() : shared (std::make_shared<Shared>()) { shared->list = this; }

    ~AsyncListenerList()
    {
        // Detach first: calls still queued, or being delivered on another thread, find no list.
        const juce::ScopedLock sl (shared->lifeLock);
        shared->list = nullptr;
    }

    /** Appends the listener unless it is null or already registered. */
    void add (ListenerClass* listener)
    {
        const juce::ScopedLock sl (lock);

        if (listener != nullptr && ! listeners.contains (listener))
            listeners.add (listener);
    }

    /** Takes the listener out; a call already posted does not reach it any more. */
    void remove (ListenerClass* listener)
    {
        const juce::ScopedLock sl (lock);
        listeners.removeAllInstancesOf (listener);
    }

    int size() const                                { const juce::ScopedLock sl (lock); return listeners.size(); }
    bool contains (ListenerClass* listener) const   { const juce::ScopedLock sl (lock); return listeners.contains (listener); }

    /** Calls the callback with every listener now, on this thread. The lock is not held while
        a listener runs. */
    template <typename Callback, std::enable_if_t<isCallback<Callback>, int> = 0>
    void call (Callback&& callback) const
    {
        deliver (*this, callback);
    }

    /** Calls the callback with every listener on the message thread, unless the list has gone
        by then. */
    template <typename Callback, std::enable_if_t<isCallback<Callback>, int> = 0>
    void callAsync (Callback callback) const
    {
        post ([callback] (ListenerClass& l) mutable { callback (l); });
    }

    /** Calls the method on every listener now, on this thread. The call without arguments
        keeps the list locked for the whole pass. */
    template <typename... MethodArgs, typename... Args>
    void call (void (ListenerClass::*method) (MethodArgs...), Args&&... args)
    {
        if constexpr (sizeof... (MethodArgs) == 0)
        {
            const juce::ScopedLock sl (lock);
            deliver (*this, [method] (ListenerClass& l) { (l.*method)(); });
        }
        else
        {
            deliver (*this, [&] (ListenerClass& l) { (l.*method) (args...); });
        }
    }

    /** Posts the call to the message thread and returns at once. Arguments are copied now;
        a non-const reference parameter is carried as a pointer, so its object must outlive
        the delivery. */
    template <typename... MethodArgs, typename... Args>
    void callAsync (void (ListenerClass::*method) (MethodArgs...), Args&&... args)
    {
        static_assert (sizeof... (MethodArgs) == sizeof... (Args), "one argument per parameter");

        auto stored = std::make_tuple (Carried<MethodArgs>::take (std::forward<Args> (args))...);

        post ([method, stored] (ListenerClass& l) mutable
        {
            std::apply ([&] (auto&... values) { (l.*method) (Carried<MethodArgs>::give (values)...); },
                        stored);
        });
    }

private:
    struct Shared
    {
        juce::CriticalSection lifeLock;   // held while a posted call is delivered
        AsyncListenerList* list = nullptr;
    };

    // How an argument travels inside a posted call: by value, or as a pointer for a
    // non-const reference parameter.
    template <typename Param>
    struct Carried
    {
        using Type = std::decay_t<Param>;
        template <typename Arg> static Type take (Arg&& a)  { return Type (std::forward<Arg> (a)); }
        static const Type& give (const Type& v)             { return v; }
    };

    template <typename T>
    struct Carried<T&>
    {
        using Type = std::conditional_t<std::is_const_v<T>, std::decay_t<T>, T*>;

        static Type take (T& a)
        {
            if constexpr (std::is_const_v<T>) return a;
            else                              return &a;
        }

        static T& give (Type& v)
        {
            if constexpr (std::is_const_v<T>) return v;
            else                              return *v;
        }
    };

    template <typename Fn>
    void post (Fn fn) const
    {
        std::weak_ptr<Shared> target = shared;

        juce::MessageManager::callAsync ([target, fn]() mutable
        {
            const auto s = target.lock();

            if (s == nullptr)
                return;

            const juce::ScopedLock life (s->lifeLock);

            if (s->list == nullptr)
                return;

            deliver (*s->list, fn, s.get());
        });
    }

    /** From the last listener to the first; a listener removed during the pass is skipped,
        one added during the pass is not called. Stops when a listener destroys the list. */
    template <typename Fn>
    static void deliver (const AsyncListenerList& list, Fn&& fn, Shared* life = nullptr)
    {
        int i;
        {
            const juce::ScopedLock sl (list.lock);
            i = list.listeners.size();
        }

        for (;;)
        {
            if (i < 1)
                return;

            ListenerClass* listener = nullptr;
            {
                const juce::ScopedLock sl (list.lock);
                const int m = list.listeners.size();
                --i;

                if (i >= m)
                {
                    i = m - 1;
                    if (i < 0)
                        return;
                }

                listener = list.listeners.getUnchecked (i);
            }

            fn (*listener);

            if (life != nullptr && life->list == nullptr)
                return;
        }
    }

    std::shared_ptr<Shared> shared;
    ArrayType listeners;
    juce::CriticalSection lock;

    JUCE_DECLARE_NON_COPYABLE (AsyncListenerList)
};
