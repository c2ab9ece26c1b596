#pragma once

// The preset browser panel: the catalogue entries of one content kind (presets of one hosted
// plug-in, kits, sampler instruments or channel presets) in one of four modes (factory, own,
// shared by others, favourites), narrowed by the tags panel, a search field, a minimum rating, a
// sub-bank choice and a local/cloud filter, sorted by name, rating, size or date. A click on a
// row loads the entry into whatever the panel belongs to. "Loading Sound library" covers the
// list until the catalogue is ready. Catalogue notices only mark the panel stale; a 500 ms timer
// on the message thread rebuilds it.

#include "plugin/presets/PresetsTracker.h"
#include "plugin/presets/browser/PresetListComboBox.h"
#include "plugin/presets/browser/PresetListSkins.h"
#include "plugin/presets/browser/PresetTreeView.h"
#include "plugin/presets/browser/SearchModel.h"
#include "plugin/presets/ui/tags/TagsPanel.h"
#include "plugin/presets/ui/widgets/IconedTextEditor.h"
#include "plugin/ui/editor/skins/VirorovLinearSkins.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <memory>

class FilterGraph;
class KVSoundLibraryPlayerBar;
class KVViewForEmptyScreenComponent;
class PluginListBoxModel;
class PluginPresetManager;
class PresetComponent;

class PresetList : public juce::Component,
                   public juce::Timer,
                   public juce::Button::Listener,
                   public juce::ComboBox::Listener,
                   public TagsPanel::Listener,
                   public juce::TextEditor::Listener,
                   public PresetsTracker::Listener
{
public:
    /** The panel's component name; rows find their panel (and the player its rows) by it. */
    static constexpr const char* componentName = "PresetList";

    PresetList (const juce::PluginDescription* description, bool sideButtons, PresetsTracker::TypeOfContent content);
    ~PresetList() override;

    //==============================================================================
    // Modes.
    void forceToShowFactory();
    void forceToShowMy();
    void forceToShowFavorites();
    /** Shared presets of another plug-in (this reload only; later reloads use the panel's own). */
    void forceToShowShared (const juce::PluginDescription* other);
    /** The same for a description the panel keeps until the next shared choice (the plug-in
        chooser's rows hand over the copies that the plug-in manager gives). */
    void showSharedOf (std::unique_ptr<juce::PluginDescription> other);
    void showPresets();

    PresetsTracker::PresetOwnership getMode() const noexcept    { return mode; }
    PresetsTracker::TypeOfContent getContent() const noexcept   { return content; }

    //==============================================================================
    /** Rebuilds the list from the catalogue with the current filters, then sorts it. */
    void selectionChanged() override;
    /** Sorts the rows by the sort order (1 name, 2 rating, 3 size, 4 date). */
    virtual void sort();
    int getSortOrder() const noexcept                           { return sortOrder; }
    bool isLocalOnly() const noexcept                           { return localOnly; }
    bool isCloudOnly() const noexcept                           { return cloudOnly; }

    void updateSubBankLabel (const juce::Array<KVMediaLibTag*>& tags);
    const juce::AttributedString& getSubBankText() const noexcept { return subBankText; }
    void updateUsedSubBank (const PresetsTracker::Records& files);
    void updateUsedTag (const PresetsTracker::Records& files);

    //==============================================================================
    // What the rows and the owners ask of the panel.
    /** The most recently built row (null once it is gone). */
    void setPresetComponent (PresetComponent* row) noexcept;
    PresetComponent* getPresetComponent() const noexcept;
    juce::AudioProcessor* getAudioProcessor() const noexcept    { return audioProcessor; }
    FilterGraph* getFilterGraph() const noexcept                { return filterGraph; }
    PluginPresetManager* getPresetManager() const noexcept      { return presetManager; }
    void setPresetManager (PluginPresetManager* manager) noexcept { presetManager = manager; }
    const juce::PluginDescription* getDescription() const noexcept { return description; }
    int getNumSelectedTags() const;
    /** The context menu's tag binding for a record. */
    void bindUnbindTags (KVMediaLibFile* file);

    //==============================================================================
    // Children, for the owners and the tests.
    CPresetTreeView& getTree() noexcept                         { return tree; }
    TagsPanel& getTagsPanel() noexcept                          { return *tagsPanel; }
    IconedTextEditor& getSearchField() noexcept                 { return *searchField; }
    juce::Label& getModeLabel() noexcept                        { return *modeLabel; }
    PresetListComboBox& getModeComboBox() noexcept              { return *modeComboBox; }
    juce::ImageButton& getSortFilterButton() noexcept           { return *sortFilterButton; }
    juce::TextButton& getTagsScopeButton() noexcept             { return *tagsScopeButton; }
    juce::TextButton& getPresetsScopeButton() noexcept          { return *presetsScopeButton; }
    juce::ImageButton* getTagPanelToggle() noexcept             { return tagPanelToggle.get(); }
    juce::ImageButton* getPluginButton() noexcept               { return pluginButton.get(); }
    juce::ListBox& getPluginChooser() noexcept                  { return *pluginChooser; }
    juce::Label& getSubBankLabel() noexcept                     { return *subBankLabel; }
    KVViewForEmptyScreenComponent& getPlaceholder() noexcept    { return *placeholder; }
    KVSoundLibraryPlayerBar& getPlayerBar() noexcept            { return *playerBar; }
    bool isTagsPanelShown() const noexcept                      { return tagsPanelShown; }
    bool isPluginChooserShown() const noexcept                  { return pluginChooserShown; }

    //==============================================================================
    // The sort and filter menu's choice (its ids), as a click in the menu makes it.
    void sortFilterMenuChosen (int itemId);
    // The sub-bank menu's choice (item id = position in the used sub-bank tags + 1).
    void subBankMenuChosen (int itemId);
    bool isSubBankMenuOpen() const noexcept                     { return subBankMenuOpen; }
    /** The sub-bank tags chosen for a mode (at most one). */
    juce::Array<KVMediaLibTag*> getSubBankChoice (PresetsTracker::PresetOwnership forMode) const;
    /** The pending catalogue notices, for the owners and the tests. */
    bool arePresetsChangesPending() const noexcept              { return presetsChangedPending.load(); }
    bool areTagsChangesPending() const noexcept                 { return tagsChangedPending.load(); }

    //==============================================================================
    void buttonClicked (juce::Button*) override;
    void comboBoxChanged (juce::ComboBox*) override;
    void tagPanelEditModeChanged (TagsPanel&) override;
    void TagPanelMoreLessStateChanged (TagsPanel&) override;
    void textEditorTextChanged (juce::TextEditor&) override;
    void actionCallback() override {}
    void presetsTrackerTagsChanged() override;
    void presetsTrackerPresetsChanged() override;
    void timerCallback() override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void visibilityChanged() override;
    void parentHierarchyChanged() override {}
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;

protected:
    // Set by the derived lists.
    juce::AudioProcessor* audioProcessor = nullptr;   // VirorovInstrumentList
    FilterGraph* filterGraph = nullptr;                // ChannelPresetList

    PluginPresetManager* presetManager = nullptr;
    PresetsTracker::PresetOwnership mode;
    const bool sideButtons;
    bool tagsPanelShown, savedTagsPanelShown;
    bool pluginChooserShown = false;
    bool localOnly = false, cloudOnly = false;
    std::atomic<bool> presetsChangedPending { false }, tagsChangedPending { false };
    bool subBankMenuOpen = false;
    int sortOrder = SearchModel::byName;
    PresetsTracker::TypeOfContent content;
    juce::Component::SafePointer<PresetComponent> currentRow;   // rows go with every reload
    CPresetTreeView tree;
    const juce::PluginDescription* description;
    juce::String savedModeLabelText;
    TagPresetsButtonsLookAndFeel tagPresetsButtonsSkin;

    std::unique_ptr<juce::Label> modeLabel;
    std::unique_ptr<PresetListComboBox> modeComboBox;
    std::unique_ptr<juce::ImageButton> sortFilterButton;
    std::unique_ptr<TagsPanel> tagsPanel;
    std::unique_ptr<juce::ImageButton> searchIcon;
    std::unique_ptr<juce::TextButton> tagsScopeButton, presetsScopeButton;
    std::unique_ptr<IconedTextEditor> searchField;
    std::unique_ptr<juce::ImageButton> tagPanelToggle, pluginButton;
    std::unique_ptr<juce::ListBox> pluginChooser;
    std::unique_ptr<PluginListBoxModel> pluginChooserModel;
    std::unique_ptr<juce::Label> subBankLabel;

    juce::AttributedString subBankText;
    juce::SharedResourcePointer<PresetsListLookAndFeel> presetsListSkin;
    std::map<int, juce::Array<KVMediaLibTag*>> subBankChoice;   // by mode; tags not owned
    juce::Rectangle<float> headerArea, backgroundArea, subBankArea, arrowArea;
    juce::Image logo;
    std::unique_ptr<PresetListScrollBarLookAndFeel> scrollBarSkin;
    std::unique_ptr<KVViewForEmptyScreenComponent> placeholder;
    std::unique_ptr<KVSoundLibraryPlayerBar> playerBar;
    juce::SharedResourcePointer<VirorovPopupMenuLookAndFeel> popupMenuSkin;
    std::unique_ptr<juce::PluginDescription> sharedDescription;   // the chooser's choice

    /** Header (with the control that fills it), sub-bank strip, search field and scope buttons. */
    void layOutTop (juce::Component& headerControl, int width);
    /** The tree's area while the tags panel is shown: it lays out the tags panel first. */
    void layOutTagsAndTree (int width, int height);
    /** Background and arrow strip from the tree's place; the sub-bank label and placeholder. */
    void layOutBackground();
    void paintBackgroundAndHeader (juce::Graphics&);
    void paintSubBank (juce::Graphics&);
    void setModeLabelText (PresetsTracker::PresetOwnership forMode);
    static juce::String labelTextFor (PresetsTracker::PresetOwnership forMode);

private:
    void showSortFilterMenu();
    void showSubBankMenu();
    void applySubBankChoice (KVMediaLibTag* tag);
    void forceToShow (PresetsTracker::PresetOwnership newMode);
    void updateSortFilterButtonText();
    void cycleModeFromLabel();

    JUCE_DECLARE_WEAK_REFERENCEABLE (PresetList)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetList)
};
