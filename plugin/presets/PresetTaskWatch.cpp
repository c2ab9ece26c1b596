#include "plugin/presets/PresetTaskWatch.h"

#include "plugin/presets/PresetFile.h"

#include <algorithm>

PresetTaskWatch& PresetTaskWatch::get()
{
    // Never deleted: records may start and end tasks until the process ends, and the timer
    // is stopped whenever nothing is watched.
    static auto* watch = new PresetTaskWatch();
    return *watch;
}

void PresetTaskWatch::watch (std::weak_ptr<PresetFile> record)
{
    if (record.expired())
        return;

    auto& w = get();
    {
        const std::lock_guard<std::mutex> guard (w.lock);
        const auto known = std::find_if (w.records.begin(), w.records.end(), [&] (const std::weak_ptr<PresetFile>& r)
        {
            return ! r.owner_before (record) && ! record.owner_before (r);
        });

        if (known == w.records.end())
            w.records.push_back (std::move (record));
    }

    // A few looks within the bound: a task ends at most a quarter of it late.
    w.startTimer (juce::jlimit (10, 1000, PresetFile::getTaskBound() / 4));
}

bool PresetTaskWatch::isWatching()
{
    return get().isTimerRunning();
}

void PresetTaskWatch::timerCallback()
{
    std::vector<std::weak_ptr<PresetFile>> now;
    {
        const std::lock_guard<std::mutex> guard (lock);
        now = records;
    }

    // No lock is held while a record ends its task: its rows and notices run meanwhile, and a
    // row may start another task.
    std::vector<std::weak_ptr<PresetFile>> over;
    for (const auto& weak : now)
    {
        const auto record = weak.lock();
        if (record == nullptr || ! record->endTaskIfSilent())
            over.push_back (weak);
    }

    const std::lock_guard<std::mutex> guard (lock);
    for (const auto& gone : over)
    {
        records.erase (std::remove_if (records.begin(), records.end(), [&] (const std::weak_ptr<PresetFile>& r)
        {
            if (! r.owner_before (gone) && ! gone.owner_before (r))
            {
                // A task started again meanwhile stays watched.
                const auto record = r.lock();
                return record == nullptr || ! record->isTaskUnderWay();
            }
            return false;
        }), records.end());
    }

    if (records.empty())
        stopTimer();
}
