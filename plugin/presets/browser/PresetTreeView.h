#pragma once

// The list of a preset browser panel: a flat tree whose rows are the catalogue records of one
// mode and content kind, filtered by the panel's search model and sorted by the panel's order.

#include "plugin/presets/PresetsTracker.h"
#include "plugin/presets/browser/SearchModel.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

class PresetList;
class PresetComponent;
class DoubleClickTimeouterThread;

class CPresetTreeView : public juce::TreeView
{
public:
    /** The hidden root; it holds the rows. */
    class CPresetTreeViewItemRoot : public juce::TreeViewItem
    {
    public:
        bool mightContainSubItems() override    { return true; }
    };

    /** One row's item: 20 high, 120 when extended. */
    class CPresetTreeViewItem : public juce::TreeViewItem
    {
    public:
        CPresetTreeViewItem (PresetsTracker::Record record, PresetList* panel, PresetsTracker::TypeOfContent content);

        bool mightContainSubItems() override    { return false; }
        int getItemHeight() const override      { return extended ? 120 : 20; }
        std::unique_ptr<juce::Component> createItemComponent() override;
        bool customComponentUsesTreeViewMouseHandler() const override { return false; }

        void SetExtendedMode (bool extended);
        bool isExtended() const noexcept        { return extended; }
        const PresetsTracker::Record& getRecord() const noexcept { return record; }
        PresetComponent* getRow() const noexcept;

    private:
        PresetsTracker::Record record;
        PresetList* panel;
        juce::Component::SafePointer<PresetComponent> row;
        PresetsTracker::TypeOfContent content;
        bool extended = false;
    };

    CPresetTreeView();
    ~CPresetTreeView() override;

    void SetDataAndReload (PresetList* list, PresetsTracker::PresetOwnership mode, PresetsTracker::TypeOfContent content,
                           const juce::PluginDescription* description, SearchModel::Ptr model);
    void reload();

    void sortByName();
    void sortByRating();
    void sortBySize();
    void sortByDate();

    /** The records the rows show, in row order. */
    const PresetsTracker::Records& getFilesToShow() const noexcept { return filesToShow; }
    int getNumRows() const;
    CPresetTreeViewItem* getRowItem (int index) const;

    void PresetComponentExtendedModeChanged (PresetComponent& row);

    /** The load thread of the most recently built row. */
    void setLastLoadThread (juce::ReferenceCountedObjectPtr<DoubleClickTimeouterThread> thread);

    PresetsTracker::PresetOwnership getMode() const noexcept    { return mode; }
    PresetsTracker::TypeOfContent getContent() const noexcept   { return content; }
    /** The panel the rows belong to; null when there is none or it has gone. */
    PresetList* getPresetList() const noexcept;

    bool keyPressed (const juce::KeyPress&) override;

private:
    void sortWith (int order);
    /** The root, made again when someone deleted it through the framework's deleteRootItem. */
    juce::TreeViewItem& rootItem();

    juce::ReferenceCountedObjectPtr<DoubleClickTimeouterThread> lastLoadThread;
    PresetsTracker::PresetOwnership mode = PresetsTracker::own;
    PresetsTracker::Records filesToShow;
    juce::Component::SafePointer<PresetList> panel;
    PresetsTracker::TypeOfContent content = PresetsTracker::pluginPresets;
    const juce::PluginDescription* description = nullptr;
    SearchModel::Ptr model;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CPresetTreeView)
};
