#pragma once

#include "plugin/host/PluginsManager.h"
#include "plugin/presets/PresetFile.h"
#include "plugin/presets/PresetRatingComponent.h"
#include "plugin/ui/kit/EditorBars.h"
#include "plugin/ui/kit/PluginUIWindowLookAndFeel.h"
#include "plugin/ui/kit/Task.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

/** The identifiers of a hosted plug-in's preset tree (one preset file). Not "Preset::Ids": a
    namespace "Preset" would hide the sampler's preset class where KVVirorov is used. */
namespace PluginPresetIds
{
    inline const juce::Identifier presetList { "PRESETS" };
    inline const juce::Identifier pluginName { "pluginName" };
    inline const juce::Identifier pluginManufacturer { "pluginManufacturer" };
    inline const juce::Identifier pluginFormat { "pluginFormat" };
    inline const juce::Identifier preset { "PRESET" };
    inline const juce::Identifier presetName { "presetName" };
    inline const juce::Identifier presetData { "presetData" };
}

/**
    The preset bar above (and, for wide editors, below) a hosted plug-in's editor: the plug-in's
    named presets in a drop-down list, saving the plug-in's state under a typed name, renaming
    and removing entries (the drop-down's context menu), bypass, the link state, the rating,
    favourite and share buttons of the library preset that is active, and a side list of the
    presets that the browse button shows and hides. Editors narrower than 200 pixels (the
    hybrid reverb's bar has width 0) get the small bar: the drop-down and a menu button whose
    call-out lists the other controls.

    The bar's height follows the editor's width (getTopBarHeight, getBottomBarHeight); the
    window content sizes itself from them. Showing the side list moves every other child of the
    bar's parent 215 pixels to the right and tells the button listener with the browse button
    ("showHidePresetsImageButton"). Message thread only; a library preset's file is read on
    the loading task's thread and its state applied on the message thread with the plug-in's
    processing suspended. The name editor and the menus run asynchronously.
*/
class PluginPresetManager : public juce::Component,
                            private juce::Button::Listener,
                            private juce::ComboBox::Listener,
                            private juce::TextEditor::Listener,
                            private juce::ValueTree::Listener,
                            private PluginsManager::Listener,
                            public ListBoxMenu::Adapter
{
public:
    static constexpr int listOffset = 215;
    static constexpr int listWidth = 211;
    static const juce::Colour BAR_BACKGROUND, TOPBAR_BACKGROUND, TITLES_COLOUR, V_LINES_COLOUR;

    PluginPresetManager (juce::AudioProcessor* processor, const juce::Array<juce::ValueTree>& presets,
                         const juce::String& pluginName, juce::Button::Listener* buttonListener, bool unused,
                         int editorWidth, juce::ValueTree* stateTree);
    ~PluginPresetManager() override;

    /** 77 for editors 201..399 wide, 41 for other widths up to 500, 51 above. */
    static int topBarHeightFor (int editorWidth) noexcept;
    /** 0 for editors up to 500 wide, 53 above. */
    static int bottomBarHeightFor (int editorWidth) noexcept;

    int getTopBarHeight() const noexcept                            { return topBarHeightFor (editorWidth); }
    int getBottomBarHeight() const noexcept                         { return bottomBarHeightFor (editorWidth); }

    /** The context menu's items. */
    enum ContextMenuItem { renameItem = 1, removeItem = 2 };

    void presetListSetVisible (bool visible);
    bool isListVisible() const;

    /** Saves the processor's state under the name (a new pool entry for a new name). */
    void savePreset (const juce::String& name);

    /** Restores the pool entry of that name into the processor; false when there is none. */
    bool loadPreset (const juce::String& name);

    /** Loads a library record's file into the processor on the loading task (asking for its
        download first when the file is missing); false when nothing was started. */
    bool loadPreset (std::shared_ptr<PresetFile> record);

    /** The pool's "PRESET" child of that name, or an invalid tree. */
    juce::ValueTree getPresetWithName (const juce::String& name) const;

    /** Rebuilds the drop-down list from the pool, keeping the shown name selected. */
    void updatePresetPool();

    /** Opens the name editor over the drop-down with the text; the answer is the typed name
        made a legal single file name, or empty text when the editor was left with Escape or
        by losing the focus. */
    void getNameForPreset (const juce::String& text, std::function<void (const juce::String&)> answer);
    juce::TextEditor* getNameEditor() const noexcept;

    /** Gives the entry shown in the drop-down the new name (the file keeps its own) and shows
        it under that name; false when the name is empty, unchanged or taken, or nothing is
        shown. */
    bool renameShownPreset (const juce::String& newName);
    /** Takes the entry shown in the drop-down out of the pool (its file stays on disk). */
    bool removeShownPreset();

    /** The completion of the context menu; nothing when the bar has gone meanwhile. */
    static void onContextMenuClicked (int result, juce::Component::SafePointer<PluginPresetManager> bar);

    /** The library record whose rating, favourite and shared flags the bar shows. */
    void SetActivePreset (std::shared_ptr<PresetFile> record, bool show);
    PresetFile* getCurrentPreset() const noexcept                   { return activePreset.get(); }
    std::shared_ptr<PresetFile> getActivePresetRecord() const       { return activePreset; }

    /** The plug-in's description, looked up by its name when the bar was made (may be null). */
    const juce::PluginDescription* getCurrentPluginDescription() const noexcept { return description.get(); }

    // The small bar's menu.
    int getNumMenuItems() const override                            { return 6; }
    juce::String getMenuItemText (int index) const override;
    juce::Component* getMenuItemComponent (int index) override;

    /** The preset browser panel of the plug-in's library presets (made hidden; the browse
        button shows it). */
    juce::Component* getPresetList() const noexcept                 { return presetList.get(); }

    const juce::Array<juce::ValueTree>& getPresetPool() const noexcept { return pool; }
    juce::ComboBox& getPresetBox() noexcept                         { return presetBox; }
    juce::Button& getBrowseButton() noexcept                        { return browseButton; }
    juce::Button& getBypassButton() noexcept                        { return bypassButton; }
    juce::Button& getSaveButton() noexcept                          { return saveButton; }
    juce::Button& getShareButton() noexcept                         { return shareButton; }
    juce::Button& getFavouriteButton() noexcept                     { return favouriteButton; }
    juce::Button& getSmallMenuButton() noexcept                     { return smallMenuButton; }
    PresetRatingComponent& getRatingComponent() noexcept            { return rating; }
    bool isSmall() const noexcept                                   { return editorWidth < 200; }
    bool isBottomBarShown() const                                   { return bottomBar.isVisible(); }
    const Task& getLoadingTask() const noexcept                     { return loadingTask; }

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;

private:
    class PluginTopBar;
    class NameEditor;

    void buttonClicked (juce::Button*) override;
    void comboBoxChanged (juce::ComboBox*) override;
    void downloadFinished (int id) override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void textEditorEscapeKeyPressed (juce::TextEditor&) override;
    void textEditorFocusLost (juce::TextEditor&) override;
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override          { updatePresetPool(); }
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override   { updatePresetPool(); }
    void observe (juce::ValueTree& tree)                            { tree.addListener (this); }
    void endNameEditor (int result);
    void favouriteClicked();
    void shareClicked();
    /** Puts the plug-in state into the processor with its processing suspended. */
    void applyState (const juce::MemoryBlock& state);

    juce::AudioProcessor* processor;
    juce::Array<juce::ValueTree> pool;
    const int editorWidth;
    juce::Button::Listener* buttonListener;
    std::shared_ptr<PresetFile> activePreset, presetAwaitingDownload;
    std::unique_ptr<juce::PluginDescription> description;

    juce::SharedResourcePointer<PluginUIWindowLookAndFeel> skin;
    BottomBar bottomBar;
    juce::ComboBox presetBox { "PresetPool" };
    juce::ImageButton bypassButton { "b_image_button" }, saveButton { "save_image_button" },
                      browseButton { "showHidePresetsImageButton" }, shareButton { "share_button" },
                      favouriteButton { "Favourite button" }, smallMenuButton { "showSmallMenuPopup" };
    PresetRatingComponent rating;
    std::unique_ptr<NameEditor> nameEditor;
    std::function<void (const juce::String&)> nameAnswer;
    std::unique_ptr<PluginTopBar> topBar;
    /** Makes the browser panel for the bar, with the bar as its preset manager. */
    static std::unique_ptr<juce::Component> createPresetList (PluginPresetManager&);

    std::unique_ptr<juce::Component> presetList;
    Task loadingTask { "PluginPresetManagerIOTask", 1000, nullptr };

    JUCE_DECLARE_WEAK_REFERENCEABLE (PluginPresetManager)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginPresetManager)
};
