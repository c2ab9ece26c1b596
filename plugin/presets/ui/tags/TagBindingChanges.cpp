#include "plugin/presets/ui/tags/TagBindingChanges.h"

#include "plugin/host/PluginsManager.h"
#include "plugin/presets/IpcClient.h"

juce::Array<TagBindingChanges::Change> TagBindingChanges::compute (const juce::Array<KVMediaLibTag*>& current,
                                                                   const juce::Array<KVMediaLibTag*>& selected,
                                                                   const juce::Array<KVMediaLibTag*>& offered)
{
    juce::Array<Change> changes;
    for (auto* tag : current)
        if (offered.contains (tag) && ! selected.contains (tag))
            changes.add ({ tag, false });
    for (auto* tag : selected)
        if (! current.contains (tag))
            changes.add ({ tag, true });
    return changes;
}

int TagBindingChanges::send (KVMediaLibFile& file, const juce::Array<KVMediaLibTag*>& selected,
                             const juce::Array<KVMediaLibTag*>& offered)
{
    const auto changes = compute (file.getTags(), selected, offered);
    auto* manager = PluginsManager::getInstance();
    auto* client = manager != nullptr ? manager->getInterProcessConnection() : nullptr;
    if (client == nullptr)
        return 0;

    for (const auto& change : changes)
        client->sendBindTagTask (&file, change.tag, change.bind);
    return changes.size();
}
