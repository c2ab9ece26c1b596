#include "platform/KVGLibLoop.h"

#if __has_include(<glib.h>)
#include <glib.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

struct KVGLibLoop::Impl
{
    GMainContext* context = g_main_context_new();
    GMainLoop* loop = g_main_loop_new (context, FALSE);
    std::thread thread;
    std::thread::id threadId;

    // The work itself waits here, under our own lock: GLib only tells the loop that there is
    // some. The hand-over is then one the program's own locks order, in the order posted.
    std::mutex queueLock;
    std::deque<std::function<void()>> queue;

    static gboolean runWork (gpointer data)
    {
        auto& self = *static_cast<Impl*> (data);
        std::function<void()> work;

        {
            const std::lock_guard<std::mutex> guard (self.queueLock);
            if (self.queue.empty())
                return G_SOURCE_REMOVE;

            work = std::move (self.queue.front());
            self.queue.pop_front();
        }

        work();
        return G_SOURCE_REMOVE;
    }
};

KVGLibLoop::KVGLibLoop() : impl (std::make_unique<Impl>())
{
    std::mutex startLock;
    std::condition_variable started;
    bool running = false;

    impl->thread = std::thread ([this, &startLock, &started, &running]
    {
        // Replies and signals of proxies made on this thread are dispatched to this context.
        g_main_context_push_thread_default (impl->context);
        {
            // Told under the lock: the waiting constructor returns only after it is released.
            std::lock_guard<std::mutex> guard (startLock);
            impl->threadId = std::this_thread::get_id();
            running = true;
            started.notify_all();
        }
        g_main_loop_run (impl->loop);
        g_main_context_pop_thread_default (impl->context);
    });

    std::unique_lock<std::mutex> guard (startLock);
    started.wait (guard, [&] { return running; });
}

KVGLibLoop::~KVGLibLoop()
{
    post ([this] { g_main_loop_quit (impl->loop); });
    impl->thread.join();
    g_main_loop_unref (impl->loop);
    g_main_context_unref (impl->context);
}

bool KVGLibLoop::isLoopThread() const
{
    return std::this_thread::get_id() == impl->threadId;
}

void KVGLibLoop::post (std::function<void()> work)
{
    {
        const std::lock_guard<std::mutex> guard (impl->queueLock);
        impl->queue.push_back (std::move (work));
    }

    // One wake-up per piece of work, each taking the oldest: the order stays the posting order.
    g_main_context_invoke_full (impl->context, G_PRIORITY_DEFAULT, &Impl::runWork, impl.get(), nullptr);
}

void KVGLibLoop::call (std::function<void()> work)
{
    if (isLoopThread())
    {
        work();
        return;
    }

    std::mutex doneLock;
    std::condition_variable doneSignal;
    bool done = false;

    post ([&]
    {
        work();
        std::lock_guard<std::mutex> guard (doneLock);
        done = true;
        doneSignal.notify_all();
    });

    std::unique_lock<std::mutex> guard (doneLock);
    doneSignal.wait (guard, [&] { return done; });
}

#else

// Without GLib there is no desktop service to drive: the work runs on the caller's thread.
struct KVGLibLoop::Impl {};
KVGLibLoop::KVGLibLoop() : impl (std::make_unique<Impl>()) {}
KVGLibLoop::~KVGLibLoop() = default;
void KVGLibLoop::post (std::function<void()> work) { work(); }
void KVGLibLoop::call (std::function<void()> work) { work(); }
bool KVGLibLoop::isLoopThread() const { return true; }

#endif
