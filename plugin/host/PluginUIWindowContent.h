#pragma once

#include "plugin/host/PluginsManager.h"
#include "plugin/presets/PluginPresetManager.h"
#include "plugin/ui/kit/GrayOverlay.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

/**
    The content of a plug-in window: the plug-in's editor with the preset bar of hosted
    plug-ins above it (and below it for wide editors), and the grey overlay that freezes the
    window while a download or the desktop link's connect attempts run. The content follows the
    editor's size plus the bar's heights, and the width of the bar's preset list while it
    shows. While it exists the content is registered with the plug-in manager, which freezes
    and unfreezes every open window at once.

    The sampler's editor sits at the top-left corner with no preset bar.

    Message thread only.
*/
class PluginUIWindowContent : public juce::Component,
                              public PluginsManager::UIWindow,
                              private juce::ComponentListener,
                              private juce::Button::Listener
{
public:
    /** The width that the preset bar's list adds to the window while it shows. */
    static constexpr int presetListExtraWidth = 219;

    /** Shows the processor's own editor (made here), or the framework's generic editor when the
        processor has none or when asked. */
    PluginUIWindowContent (juce::AudioProcessor* processor, const juce::String& formatName,
                           const juce::String& manufacturerName, const juce::String& pluginName,
                           juce::ValueTree& tree, bool useGenericEditor);

    /** Wraps an editor made elsewhere, and owns it from now on. */
    PluginUIWindowContent (juce::AudioProcessorEditor* editor, juce::AudioProcessor* processor,
                           const juce::String& formatName, const juce::String& manufacturerName,
                           const juce::String& pluginName, const juce::ValueTree& tree);
    ~PluginUIWindowContent() override;

    juce::AudioProcessorEditor* getEditor() const noexcept          { return editor.get(); }
    juce::AudioProcessor* getProcessor() const noexcept             { return processor; }
    const juce::String& getPluginName() const noexcept              { return pluginName; }
    bool holdsSampler() const noexcept                              { return isSampler; }
    PluginPresetManager* getPresetBar() const noexcept              { return presetBar.get(); }

    /** Shows or hides the preset bar's list (nothing without a bar). */
    void setPresetSideBarListVisible (bool visible);

    /** Covers the content with the overlay, the message and the progress, or uncovers it. */
    void setFreezContent (bool freeze, const juce::String& message, double progress);

    /** Covers the window with the overlay, its text and the progress (a value outside 0..1
        shows the indeterminate bar). */
    void freezeWindow (const juce::String& text, double progress) override;
    void unfreezeWindow() override;
    juce::Component* getWindowComponent() override                 { return this; }
    bool isFrozen() const noexcept                                  { return overlay.isFrozen(); }
    const GrayOverlay& getOverlay() const noexcept                  { return overlay; }

    void resized() override;
    void paint (juce::Graphics&) override;

private:
    void init (bool presetBarFlag);
    void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;
    void buttonClicked (juce::Button*) override;
    void fitToEditor();

    std::unique_ptr<PluginPresetManager> presetBar;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    juce::AudioProcessor* processor;
    juce::String formatName, manufacturerName, pluginName;
    juce::ValueTree tree;
    const bool isSampler;
    double progressShown = -1.0;
    GrayOverlay overlay;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginUIWindowContent)
};
