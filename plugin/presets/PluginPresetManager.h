#pragma once

#include "plugin/host/PluginsManager.h"
#include "plugin/presets/PresetFile.h"
#include "plugin/ui/kit/EditorBars.h"
#include "plugin/ui/kit/PluginUIWindowLookAndFeel.h"
#include "plugin/ui/kit/Task.h"

#include <juce_audio_processors/juce_audio_processors.h>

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
    named presets in a drop-down list, saving the plug-in's state under a name, bypass, the link
    state, and a side list of the presets that the browse button shows and hides.

    The bar's height follows the editor's width (getTopBarHeight, getBottomBarHeight); the
    window content sizes itself from them. Showing the side list moves every other child of the
    bar's parent 215 pixels to the right and tells the button listener with the browse button
    ("showHidePresetsImageButton"). Message thread only.
*/
class PluginPresetManager : public juce::Component,
                            private juce::Button::Listener,
                            private juce::ComboBox::Listener,
                            private PluginsManager::Listener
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

    const juce::Array<juce::ValueTree>& getPresetPool() const noexcept { return pool; }
    juce::ComboBox& getPresetBox() noexcept                         { return presetBox; }
    juce::Button& getBrowseButton() noexcept                        { return browseButton; }
    juce::Button& getBypassButton() noexcept                        { return bypassButton; }
    juce::Button& getSaveButton() noexcept                          { return saveButton; }
    bool isBottomBarShown() const                                   { return bottomBar.isVisible(); }
    const Task& getLoadingTask() const noexcept                     { return loadingTask; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    class PluginTopBar;
    class PresetListView;

    void buttonClicked (juce::Button*) override;
    void comboBoxChanged (juce::ComboBox*) override;
    void downloadFinished (int id) override;
    bool isSmall() const noexcept                                   { return editorWidth < 200; }

    juce::AudioProcessor* processor;
    juce::Array<juce::ValueTree> pool;
    const int editorWidth;
    juce::Button::Listener* buttonListener;
    std::shared_ptr<PresetFile> activePreset, presetAwaitingDownload;

    juce::SharedResourcePointer<PluginUIWindowLookAndFeel> skin;
    BottomBar bottomBar;
    juce::ComboBox presetBox { "PresetPool" };
    juce::ImageButton bypassButton { "b_image_button" }, saveButton { "save_image_button" },
                      browseButton { "showHidePresetsImageButton" };
    std::unique_ptr<PluginTopBar> topBar;
    std::unique_ptr<PresetListView> presetList;
    Task loadingTask { "PluginPresetManagerIOTask", 1000, nullptr };

    JUCE_DECLARE_WEAK_REFERENCEABLE (PluginPresetManager)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginPresetManager)
};
