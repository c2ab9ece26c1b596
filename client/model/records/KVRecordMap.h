#pragma once

#include <juce_core/juce_core.h>

#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

/**
    A process-wide map from id to record, shared by loader threads that fill it and readers on
    every other thread.

    Each insertion, lookup and walk holds the map's lock. A stored record is never changed in
    place: a later record for the same id replaces the entry, and the one it replaces is kept
    alive until the program ends, so a reference handed out earlier never dangles and never
    shows a record half overwritten.
*/
template <typename Record, template <typename...> class Map>
class KVRecordMap
{
public:
    /** Stores a copy of the record under the id, replacing an earlier entry. */
    void set (juce::int64 id, const Record& record)
    {
        auto stored = std::make_shared<Record> (record);
        std::lock_guard<std::mutex> guard (lock);
        auto& slot = entries[id];
        if (slot != nullptr)
            retired.push_back (std::move (slot));
        slot = std::move (stored);
    }

    /** The record of an id, or null; the record stays valid for the program's life. */
    Record* find (juce::int64 id) const
    {
        std::lock_guard<std::mutex> guard (lock);
        const auto found = entries.find (id);
        return found != entries.end() ? found->second.get() : nullptr;
    }

    bool contains (juce::int64 id) const  { return find (id) != nullptr; }

    size_t size() const
    {
        std::lock_guard<std::mutex> guard (lock);
        return entries.size();
    }

    /** The entries in the map's own order, taken under the lock. */
    std::vector<std::pair<juce::int64, Record*>> snapshot() const
    {
        std::lock_guard<std::mutex> guard (lock);
        std::vector<std::pair<juce::int64, Record*>> copy;
        copy.reserve (entries.size());
        for (const auto& entry : entries)
            copy.emplace_back (entry.first, entry.second.get());
        return copy;
    }

    /** Empties the map; the records stay alive for references handed out before. */
    void clear()
    {
        std::lock_guard<std::mutex> guard (lock);
        for (auto& entry : entries)
            retired.push_back (std::move (entry.second));
        entries.clear();
    }

private:
    mutable std::mutex lock;
    Map<juce::int64, std::shared_ptr<Record>> entries;
    std::vector<std::shared_ptr<Record>> retired;
};
