#include "plugin/presets/PresetsTracker.h"

#include "plugin/presets/IpcClient.h"

PresetsTracker* PresetsTracker::instance = nullptr;
juce::CriticalSection PresetsTracker::instanceLock;

PresetsTracker* PresetsTracker::getInstance()
{
    const juce::ScopedLock sl (instanceLock);

    if (instance == nullptr)
        instance = new PresetsTracker();

    return instance;
}

void PresetsTracker::deleteInstance()
{
    const juce::ScopedLock sl (instanceLock);
    delete instance;
}

PresetsTracker::PresetsTracker() = default;

PresetsTracker::~PresetsTracker()
{
    autoPullTimer.stopTimer();

    const juce::ScopedLock sl (instanceLock);

    if (instance == this)
        instance = nullptr;
}

//==============================================================================
PresetsTracker::Kind PresetsTracker::classify (const juce::File& file)
{
    const auto parent = file.getParentDirectory();

    if (parent.getFileName() == "Channel Presets")
        return Kind::channelPreset;

    if (file.hasFileExtension (".sound")
        && (parent.getFileName() == "Instruments" || parent.getParentDirectory().getFileName() == "Instruments"))
        return Kind::instrument;

    return Kind::pluginPreset;
}

std::vector<PresetsTracker::Record>& PresetsTracker::listFor (Kind kind)
{
    switch (kind)
    {
        case Kind::channelPreset:   return channelPresets;
        case Kind::instrument:      return instruments;
        case Kind::pluginPreset:    break;
    }

    return pluginPresets;
}

bool PresetsTracker::addPreset (Record record, Record* existing)
{
    if (record == nullptr)
        return false;

    const auto kind = classify (record->GetItemAsFile (false));
    const juce::ScopedLock sl (listLock);
    auto& list = listFor (kind);

    for (auto& known : list)
    {
        // A plug-in preset that is still being added is no match yet.
        if (kind == Kind::pluginPreset && known->isBeingAdded())
            continue;

        if ((record->isValidID() && known->getID() == record->getID())
            || known->GetItemAsFile (false) == record->GetItemAsFile (false))
        {
            if (existing != nullptr)
                *existing = known;

            return false;
        }
    }

    list.push_back (record);

    if (existing != nullptr)
        *existing = std::move (record);

    return true;
}

PresetsTracker::Record PresetsTracker::getInstrumentAtPath (const juce::File& file) const
{
    const juce::ScopedLock sl (listLock);

    for (const auto& record : instruments)
        if (record->GetItemAsFile (false) == file)
            return record;

    return {};
}

int PresetsTracker::getNumInstruments() const
{
    const juce::ScopedLock sl (listLock);
    return (int) instruments.size();
}

//==============================================================================
void PresetsTracker::addFileToAutoPull (Record record)
{
    if (record == nullptr)
        return;

    const juce::ScopedLock sl (autoPullLock);
    autoPullQueue.push_back (std::move (record));
    autoPullTimer.startTimer (500);
}

void PresetsTracker::stopAutoPullTimer()
{
    autoPullTimer.stopTimer();
}

bool PresetsTracker::isAutoPullTimerRunning() const
{
    return autoPullTimer.isTimerRunning();
}

void PresetsTracker::markPresetsReceived()
{
    const juce::ScopedLock sl (autoPullLock);
    presetsReceived = true;
    autoPullTimer.startTimer (1500);
}

std::vector<PresetsTracker::Record> PresetsTracker::getAutoPullQueue() const
{
    const juce::ScopedLock sl (autoPullLock);
    return autoPullQueue;
}

void PresetsTracker::pullAutoPullFiles()
{
    const juce::ScopedLock sl (autoPullLock);
    autoPullTimer.stopTimer();

    // Until the library has arrived the queued items may still turn up under another path.
    if (! presetsReceived)
        return;

    auto* manager = PluginsManager::getInstanceWithoutCreating();

    for (auto i = (int) autoPullQueue.size(); --i >= 0;)
    {
        const auto record = autoPullQueue[(size_t) i];

        if (record->GetItemAsFile (false).existsAsFile())
        {
            if (manager != nullptr)
                manager->callDownloadFinishedListeners (record->getID());

            autoPullQueue.erase (autoPullQueue.begin() + i);
        }
    }

    if (autoPullQueue.empty() || manager == nullptr || ! manager->isClientOnline())
        return;

    // The records stay queued: they leave at a later pull, once their files exist.
    for (auto i = (int) autoPullQueue.size(); --i >= 0;)
        autoPullQueue[(size_t) i]->downloadPreset();
}

void PresetsTracker::AutoPullTimer::timerCallback()
{
    PresetsTracker::getInstance()->pullAutoPullFiles();
}
