// The preset bar's work on presets: saving, loading pool entries and library records,
// renaming and removing entries, and the library actions (favourite, share) on the active
// library preset.

#include "plugin/presets/PluginPresetManager.h"

#include "plugin/presets/ContactsManager.h"
#include "plugin/host/PluginsManager.h"
#include "plugin/presets/IpcClient.h"
#include "plugin/presets/PluginPresetFiles.h"
#include "plugin/presets/PresetFileMenu.h"
#include "plugin/presets/PresetsTracker.h"
#include "platform/KVSafeValueTree.h"

void PluginPresetManager::savePreset (const juce::String& name)
{
    // Names are the lookup key for pool entries, so a nameless preset could never be found again.
    if (name.isEmpty())
        return;

    // Without a processor the block stays empty, and the entry is still saved with that empty
    // state.
    juce::MemoryBlock state;

    if (processor != nullptr)
        processor->getStateInformation (state);

    // An entry found by name is overwritten in place; otherwise a new list tree is built around a
    // single new preset.
    auto entry = getPresetWithName (name);
    const bool isNew = ! entry.isValid();
    juce::ValueTree tree;

    if (isNew)
    {
        tree = juce::ValueTree (PluginPresetIds::presetList);

        // A new tree takes its plug-in identity from the pool's first tree. With an empty pool
        // these three properties stay unset.
        if (! pool.isEmpty())
            for (const auto& id : { PluginPresetIds::pluginName, PluginPresetIds::pluginManufacturer, PluginPresetIds::pluginFormat })
                tree.setProperty (id, pool.getReference (0).getProperty (id), nullptr);

        entry = juce::ValueTree (PluginPresetIds::preset);
        entry.setProperty (PluginPresetIds::presetName, name, nullptr);
        tree.appendChild (entry, nullptr);
    }
    else
    {
        tree = entry.getParent();
    }

    // On an existing entry a changed state fires valueTreePropertyChanged, which rebuilds the
    // list. A new tree has no listener yet, so the block at the end rebuilds it explicitly.
    entry.setProperty (PluginPresetIds::presetData, state, nullptr);

    // Before the desktop link has named the library's folders the entry lives in this bar
    // only; a write into a known folder that fails is reported.
    if (! PluginPresetFiles::writePresetListToDisk (tree, isNew) && PluginPresetFiles::getPluginPresetFolder() != juce::File())
        PluginDialogs::showError ("Error", "The preset \"" + name + "\" could not be written to the \"Plugin Presets\" folder.");

    // The notification is asynchronous, so whoever reacts to the new text runs after the tree has
    // joined the pool below.
    presetBox.setText (name, juce::sendNotificationAsync);

    if (isNew)
    {
        pool.add (tree);
        // A JUCE listener belongs to one ValueTree object, not to the shared node. The pool's own
        // element is therefore observed, not the local tree, which ends with this method.
        observe (pool.getReference (pool.size() - 1));
        updatePresetPool();
    }
}

void PluginPresetManager::applyState (const juce::MemoryBlock& state)
{
    if (processor == nullptr)
        return;

    // The audio thread sees either the old state or the new one, never a half-applied one.
    processor->suspendProcessing (true);
    processor->setStateInformation (state.getData(), (int) state.getSize());
    processor->suspendProcessing (false);
    // Called after processing has resumed, so the host re-reads parameters and program details
    // from the new state.
    processor->updateHostDisplay();
}

bool PluginPresetManager::loadPreset (const juce::String& name)
{
    const auto entry = getPresetWithName (name);

    if (! entry.isValid())
        return false;

    // An entry whose data is not binary leaves the plug-in's state alone, yet the method still
    // returns true because the entry was found.
    if (auto* block = entry.getProperty (PluginPresetIds::presetData).getBinaryData())
        applyState (*block);

    // A library record of the same name becomes the active one, so rating, favourite and share
    // show its values. The tracker is only asked if it already exists.
    if (auto* tracker = PresetsTracker::getInstanceWithoutCreating())
        if (auto record = tracker->getPresetWithName (name))
            SetActivePreset (record, true);

    return true;
}

// The result tells whether loading got under way, not whether it finished: the state arrives
// later, in the task's completion. A record whose file is missing is remembered and its download
// requested instead.
bool PluginPresetManager::loadPreset (std::shared_ptr<PresetFile> record)
{
    if (record == nullptr)
        return false;

    const auto file = record->GetItemAsFile (false);

    if (! file.existsAsFile())
    {
        presetAwaitingDownload = record;
        return record->downloadPreset();
    }

    // Owner and nick are read before the task starts and captured by value, so the task's thread
    // never touches the manager. Without a manager no record counts as foreign.
    auto* manager = PluginsManager::getInstanceWithoutCreating();
    const bool foreign = manager != nullptr && record->getOwnerID() != manager->getUserId();
    const auto nick = manager != nullptr ? manager->getUserNick() : juce::String();

    // Carries the result from the task's thread to the completion. It has no lock and relies on
    // the completion running after the worker has returned. hasState tells a file without a state
    // from one whose state is empty.
    struct Parsed
    {
        juce::MemoryBlock state;
        bool hasState = false;
        juce::String shownName;
    };

    auto parsed = std::make_shared<Parsed>();

    // Outside a plug-in window there is nothing to freeze, and the task gets a null component.
    auto* window = findParentComponentOfClass<PluginsManager::UIWindow>();
    loadingTask.setComponentToFreeze (window != nullptr ? window->getWindowComponent() : nullptr);

    // The file is read and parsed on the task's thread; the plug-in gets its state on the
    // message thread, where the host expects state changes.
    return loadingTask.runTask ("Loading " + file.getFullPathName(),
        [file, parsed, foreign, nick]
        {
            // The file may have vanished since the check above. Returning false makes the
            // completion leave state, active preset and shown name as they were.
            if (! file.existsAsFile())
                return false;

            // Preset files are shared between users: read as outside input.
            const auto tree = KVSafeValueTree::readFromFile (file);
            const auto entry = tree.getChildWithName (PluginPresetIds::preset);

            // A missing preset child gives an invalid tree and so a null block. The task still
            // succeeds: the completion then skips applyState but activates the record.
            if (auto* block = entry.getProperty (PluginPresetIds::presetData).getBinaryData())
            {
                parsed->state = *block;
                parsed->hasState = true;
            }

            parsed->shownName = entry.getProperty (PluginPresetIds::presetName).toString() + (foreign ? nick : juce::String());
            return true;
        },
        [safeThis = juce::Component::SafePointer<PluginPresetManager> (this), record, parsed] (bool ok)
        {
            // The bar may have been deleted while the file was being read; SafePointer is then
            // null.
            if (safeThis == nullptr || ! ok)
                return;

            if (parsed->hasState)
                safeThis->applyState (parsed->state);

            safeThis->SetActivePreset (record, true);
            safeThis->presetBox.setText (parsed->shownName, juce::sendNotificationAsync);

            // Focus is taken in a later message, by which time the bar may be deleted or hidden,
            // so both are tested again.
            juce::MessageManager::callAsync ([safeThis]
            {
                if (safeThis != nullptr && safeThis->isShowing())
                    safeThis->grabKeyboardFocus();
            });
        });
}

void PluginPresetManager::SetActivePreset (std::shared_ptr<PresetFile> record, bool show)
{
    // With show false only the record changes and the controls keep their values. Nothing is sent
    // when they are set, so showing a record cannot act like a click by the user.
    activePreset = std::move (record);

    if (activePreset != nullptr && show)
    {
        // The cast drops the fraction: a rating of 3.7 is passed on as 3.
        rating.setRating ((int) activePreset->getRating(), juce::dontSendNotification);
        rating.repaint();
        favouriteButton.setToggleState (activePreset->isFaved(), juce::dontSendNotification);
        shareButton.setToggleState (activePreset->isShared(), juce::dontSendNotification);
    }
}

bool PluginPresetManager::renameShownPreset (const juce::String& newName)
{
    const auto shown = presetBox.getText();

    // A name already in the pool is refused, because lookups by name could no longer tell the two
    // entries apart.
    if (newName.isEmpty() || newName == shown || getPresetWithName (newName).isValid())
        return false;

    auto entry = getPresetWithName (shown);
    // The box can show text that belongs to no pool entry, such as the name of a loaded library
    // record; there is nothing to rename then.
    if (! entry.isValid())
        return false;

    // The pool's listener rebuilds the list and loads the entry under its new name.
    entry.setProperty (PluginPresetIds::presetName, newName, nullptr);
    return true;
}

bool PluginPresetManager::removeShownPreset()
{
    const auto shown = presetBox.getText();

    for (const auto& tree : pool)
    {
        if (tree.getChildWithName (PluginPresetIds::preset).getProperty (PluginPresetIds::presetName).toString() != shown)
            continue;

        // The loop variable refers into the pool and dangles once the element is removed. The copy
        // keeps the node alive, and returning straight away avoids stepping through the changed
        // array.
        auto removed = tree;
        removed.removeListener (this);
        pool.removeAllInstancesOf (removed);
        updatePresetPool();
        return true;
    }

    return false;
}

void PluginPresetManager::onContextMenuClicked (int result, juce::Component::SafePointer<PluginPresetManager> bar)
{
    // The menu answers asynchronously, possibly after the bar is gone. JUCE reports 0 for a
    // dismissed menu, so both item ids have to be non-zero.
    if (bar == nullptr)
        return;

    if (result == renameItem)
    {
        bar->getNameForPreset (bar->presetBox.getText(), [bar] (const juce::String& name)
        {
            // Tested again because the name is also delivered through a callback, when the bar may
            // no longer exist.
            if (bar != nullptr)
                bar->renameShownPreset (name);
        });
    }
    else if (result == removeItem)
    {
        bar->removeShownPreset();
    }
}

void PluginPresetManager::mouseDown (const juce::MouseEvent& e)
{
    // A click may land on a child of the box, such as its text label, so children count as well.
    const bool onPresetBox = e.eventComponent == &presetBox || presetBox.isParentOf (e.eventComponent);

    if (! onPresetBox || ! (e.mods.isPopupMenu() || e.mods.isCtrlDown()) || presetBox.getText().isEmpty())
        return;

    juce::PopupMenu menu;
    menu.addItem (removeItem, "Remove");
    menu.addItem (renameItem, "Rename...");
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&presetBox),
                        [bar = juce::Component::SafePointer<PluginPresetManager> (this)] (int result)
                        {
                            onContextMenuClicked (result, bar);
                        });
}

//==============================================================================
void PluginPresetManager::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    updatePresetPool();

    // Tested after the rebuild: only a box that is empty by then takes the changed name, and other
    // text in it stays.
    if (property == PluginPresetIds::presetName && presetBox.getText().isEmpty())
        presetBox.setText (tree.getProperty (PluginPresetIds::presetName).toString(), juce::sendNotificationAsync);
}

//==============================================================================
void PluginPresetManager::favouriteClicked()
{
    auto* client = PluginsManager::getOnlineClient();

    if (activePreset == nullptr || client == nullptr || ! activePreset->isValidID())
    {
        // The click may already have flipped the button, so it is set back to what the record
        // says.
        favouriteButton.setToggleState (activePreset != nullptr && activePreset->isFaved(), juce::dontSendNotification);
        PluginDialogs::showError ("Error", "You cannot favorite non-cloud preset");
        return;
    }

    // The new value is worked out before Like changes the record; the record, the client and the
    // button then all get the same one.
    const bool liked = ! activePreset->isFaved();
    activePreset->Like (liked);
    client->likePreset (activePreset->getID(), liked);
    favouriteButton.setToggleState (liked, juce::dontSendNotification);
}

void PluginPresetManager::shareClicked()
{
    // Puts the button back to the record's state, since the click may have flipped it although
    // nothing was shared.
    const auto restore = [this] { shareButton.setToggleState (activePreset != nullptr && activePreset->isShared(), juce::dontSendNotification); };

    if (activePreset == nullptr || PluginsManager::getOnlineClient() == nullptr || ! activePreset->isValidID())
    {
        restore();
        PluginDialogs::showError ("Error", "You cannot share non-cloud preset");
        return;
    }

    auto* manager = PluginsManager::getInstanceWithoutCreating();
    // Only the owner may share. Without a manager ownership cannot be checked, so that counts as a
    // refusal too.
    if (manager == nullptr || activePreset->getOwnerID() != manager->getUserId())
    {
        restore();
        PluginDialogs::showError ("Error", "You cannot share preset which doesn't belong to you");
        return;
    }

    ContactsManager::getInstance()->sharePreset (activePreset->getID(), &shareButton);
}
