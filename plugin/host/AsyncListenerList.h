#pragma once

// A listener list whose calls can be made from any thread (the link's socket thread, worker
// threads) and are delivered on the message thread. A call posted for a listener that is
// removed before delivery, or while the list is being destroyed, reaches nobody.

#include <juce_events/juce_events.h>

#include <memory>
#include <tuple>
#include <type_traits>
#include <utility>

template <typename ListenerClass,
          typename ArrayType = juce::Array<ListenerClass*>>
class AsyncListenerList
{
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
        listeners.removeFirstMatchingValue (listener);
    }

    int size() const                                { const juce::ScopedLock sl (lock); return listeners.size(); }
    bool contains (ListenerClass* listener) const   { const juce::ScopedLock sl (lock); return listeners.contains (listener); }

    /** Calls the method on every listener now, on this thread, the last registered first. The
        call without arguments keeps the list locked for the whole pass. */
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
        std::weak_ptr<Shared> target = shared;

        juce::MessageManager::callAsync ([target, method, stored]() mutable
        {
            const auto s = target.lock();

            if (s == nullptr)
                return;

            const juce::ScopedLock life (s->lifeLock);

            if (s->list == nullptr)
                return;

            deliver (*s->list, [&] (ListenerClass& l)
            {
                std::apply ([&] (auto&... values) { (l.*method) (Carried<MethodArgs>::give (values)...); },
                            stored);
            }, s.get());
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

    /** From the last listener to the first; a listener removed during the pass is skipped,
        one added during the pass is not called. Stops when a listener destroys the list. */
    template <typename Fn>
    static void deliver (AsyncListenerList& list, Fn&& fn, Shared* life = nullptr)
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
