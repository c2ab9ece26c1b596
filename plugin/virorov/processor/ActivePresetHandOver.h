#pragma once

#include "plugin/virorov/model/Preset.h"

#include <atomic>
#include <memory>
#include <vector>

namespace KVVirorov
{
    /**
        The sampler's active preset, handed from the message thread to the audio thread.

        The message thread owns every preset it publishes. The audio thread (and a host's
        parameter calls, which may come on it) reads the active one through a Reader: a plain
        atomic pointer, with a count of the readers in progress, so reading takes no lock and
        allocates nothing. (The standard library's atomic access to a shared pointer takes a
        mutex, which the audio thread must not wait for.)

        A replaced preset is retired, not freed: the message thread lets it go only once no
        reader is in progress (a reader that starts after the replacement sees the new preset)
        and no other copy of it is held, so its last release never happens on the audio thread.
    */
    class ActivePresetHandOver
    {
    public:
        ActivePresetHandOver() = default;
        ~ActivePresetHandOver();

        /** Any thread but the audio thread: a copy that keeps the preset alive while it is used. */
        std::shared_ptr<Preset> get() const;

        /** Message thread: makes next the active preset (null for none) and retires the one
            it replaces. */
        void publish (std::shared_ptr<Preset> next);

        /** Message thread: lets go of the retired presets that nothing can reach any more. */
        void releaseRetired();

        size_t getNumRetired() const noexcept       { return retired.size(); }

        /** The active preset for as long as the reader lives; null when there is none. No
            lock, no allocation: for the audio thread. */
        class Reader
        {
        public:
            explicit Reader (const ActivePresetHandOver& handOver) noexcept;
            ~Reader();

            Preset* get() const noexcept             { return preset; }
            Preset* operator->() const noexcept      { return preset; }
            explicit operator bool() const noexcept  { return preset != nullptr; }

        private:
            const ActivePresetHandOver& owner;
            Preset* preset;

            JUCE_DECLARE_NON_COPYABLE (Reader)
        };

    private:
        // Written only on the message thread. The shared pointer is reached through the
        // standard atomic functions by the message thread and the host's other threads; the
        // raw pointer is what readers see.
        std::shared_ptr<Preset> owned;
        std::atomic<Preset*> current { nullptr };
        mutable std::atomic<int> readers { 0 };
        std::vector<std::shared_ptr<Preset>> retired;

        JUCE_DECLARE_NON_COPYABLE (ActivePresetHandOver)
    };
}
