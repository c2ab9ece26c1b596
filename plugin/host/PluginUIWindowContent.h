#pragma once

#include "plugin/host/PluginsManager.h"
#include "plugin/ui/kit/GrayOverlay.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

/**
    The content of a plug-in window: the plug-in's editor, and the grey overlay that freezes the
    window while a download or the desktop link's connect attempts run. The window follows the
    editor's size. While it exists the content is registered with the plug-in manager, which
    freezes and unfreezes every open window at once.

    The sampler's editor sits at the top-left corner with nothing above it; the preset bar that
    other plug-ins' windows carry comes with the hosted plug-in windows.

    Message thread only.
*/
class PluginUIWindowContent : public juce::Component,
                              public PluginsManager::UIWindow,
                              private juce::ComponentListener
{
public:
    /** Wraps an editor made elsewhere, and owns it from now on. */
    PluginUIWindowContent (juce::AudioProcessorEditor* editor, juce::AudioProcessor* processor,
                           const juce::String& formatName, const juce::String& manufacturerName,
                           const juce::String& pluginName, const juce::ValueTree& tree);
    ~PluginUIWindowContent() override;

    juce::AudioProcessorEditor* getEditor() const noexcept          { return editor.get(); }
    juce::AudioProcessor* getProcessor() const noexcept             { return processor; }
    const juce::String& getPluginName() const noexcept              { return pluginName; }
    bool holdsSampler() const noexcept                              { return isSampler; }

    /** Covers the window with the overlay, its text and the progress (a value outside 0..1
        shows the indeterminate bar). */
    void freezeWindow (const juce::String& text, double progress) override;
    void unfreezeWindow() override;
    juce::Component* getWindowComponent() override                 { return this; }
    bool isFrozen() const noexcept                                  { return overlay.isFrozen(); }
    const GrayOverlay& getOverlay() const noexcept                  { return overlay; }

    void resized() override;

private:
    void initialise (bool withPresetList);
    void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;

    std::unique_ptr<juce::AudioProcessorEditor> editor;
    juce::AudioProcessor* processor;
    juce::String formatName, manufacturerName, pluginName;
    juce::ValueTree tree;
    const bool isSampler;
    double progressShown = -1.0;
    GrayOverlay overlay;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginUIWindowContent)
};
