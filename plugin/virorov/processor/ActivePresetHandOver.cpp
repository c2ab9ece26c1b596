#include "plugin/virorov/processor/ActivePresetHandOver.h"

#include <algorithm>

namespace KVVirorov
{
    ActivePresetHandOver::~ActivePresetHandOver()
    {
        // No audio runs any more: everything goes at once.
        current.store (nullptr);
        std::atomic_store (&owned, std::shared_ptr<Preset>());
        retired.clear();
    }

    std::shared_ptr<Preset> ActivePresetHandOver::get() const
    {
        return std::atomic_load (&owned);
    }

    void ActivePresetHandOver::publish (std::shared_ptr<Preset> next)
    {
        // The readers see the new preset first; the shared pointer follows. Readers that began
        // before this still use the previous one, which therefore only retires here.
        current.store (next.get());

        if (auto previous = std::atomic_exchange (&owned, std::move (next)))
            retired.push_back (std::move (previous));
    }

    void ActivePresetHandOver::releaseRetired()
    {
        // A reader in progress may hold any preset retired before it began; one that starts
        // now finds only the current preset. So with no reader in progress, no retired preset
        // is reachable through a reader any more.
        if (readers.load() != 0)
            return;

        // Only presets no other copy holds: their last release is this one.
        retired.erase (std::remove_if (retired.begin(), retired.end(),
                                       [] (const std::shared_ptr<Preset>& p) { return p.use_count() == 1; }),
                       retired.end());
    }

    //==============================================================================
    ActivePresetHandOver::Reader::Reader (const ActivePresetHandOver& handOver) noexcept
        : owner (handOver)
    {
        // Counted before the pointer is read: the message thread, seeing no reader after it
        // published, knows that every later reader reads the new pointer.
        owner.readers.fetch_add (1);
        preset = owner.current.load();
    }

    ActivePresetHandOver::Reader::~Reader()
    {
        owner.readers.fetch_sub (1);
    }
}
