#pragma once

// The plug-in's process-wide catalogue of the user's library (plug-in presets, channel presets,
// instruments) and the queue of instruments to download automatically.
//
// A host may restore a sampler whose instrument file is not on this computer; the sampler then
// queues a record for the file here. The queue is looked at by a timer on the message thread:
// once the desktop link has delivered its library, a queued file that has appeared is reported
// as downloaded (the sampler loads it), and the rest are asked of the desktop application.
//
// Records are shared pointers: the catalogue keeps its records for the life of the process, and
// a queued record stays valid whoever else lets go of it.

#include "plugin/presets/PresetFile.h"

#include <juce_events/juce_events.h>

#include <memory>
#include <vector>

class PresetsTracker : private juce::DeletedAtShutdown
{
public:
    using Record = std::shared_ptr<PresetFile>;

    /** The catalogue, created on first use (from any thread). */
    static PresetsTracker* getInstance();

    /** Deletes the catalogue; the next getInstance() builds an empty one. */
    static void deleteInstance();

    ~PresetsTracker() override;

    //==============================================================================
    /** Files a record made from a file on disk, by the folder that holds it ("Channel
        Presets", an ".sound" file in or below "Instruments", otherwise a plug-in preset).
        When the catalogue already has a record with the same valid id or the same file, that
        record goes into existing and the answer is false; otherwise the new one is filed, goes
        into existing, and the answer is true. */
    bool addPreset (Record record, Record* existing);

    /** The first instrument whose file is the given file, or null. */
    Record getInstrumentAtPath (const juce::File& file) const;

    int getNumInstruments() const;

    //==============================================================================
    // Automatic download.

    /** Queues a missing instrument and (re)starts the download timer (500 ms). Any thread. */
    void addFileToAutoPull (Record record);

    /** Stops the download timer; the queue stays. */
    void stopAutoPullTimer();
    bool isAutoPullTimerRunning() const;

    /** The desktop link's library has arrived: from now on the timer's pulls act, the first
        1500 ms from now. */
    void markPresetsReceived();

    /** The timer's work (message thread). Before the library has arrived nothing happens and
        the queue waits. Then every queued file that exists is reported as a finished download
        to the plug-in manager's listeners and leaves the queue; while the link is connected
        the rest are asked of the desktop application. */
    void pullAutoPullFiles();

    std::vector<Record> getAutoPullQueue() const;

private:
    PresetsTracker();

    enum class Kind { pluginPreset, channelPreset, instrument };
    static Kind classify (const juce::File& file);
    std::vector<Record>& listFor (Kind);

    struct AutoPullTimer : public juce::Timer
    {
        void timerCallback() override;
    };

    mutable juce::CriticalSection listLock;
    std::vector<Record> pluginPresets, channelPresets, instruments;

    mutable juce::CriticalSection autoPullLock;
    std::vector<Record> autoPullQueue;
    AutoPullTimer autoPullTimer;
    bool presetsReceived = false;

    static PresetsTracker* instance;
    static juce::CriticalSection instanceLock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetsTracker)
};
