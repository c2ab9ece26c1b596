#pragma once

// The host editor document: the whole face of the effects-chain host. The preset bar and the
// "Window" and "Options" menu buttons along the top, a vertical MIDI keyboard and the routing
// canvas in the middle, the channel-preset column on the right, and along the bottom the
// CHANNEL pane beside either the DEVICES or the MIXER pane, each under its header button.
//
// The host processor creates and owns the document; the document attaches itself to its graph
// (FilterGraph::setGraphComponent), through which the graph reaches the preset bar and shows the
// document in its routing window. The window shows the document without owning it.

#include "plugin/host/GraphDocumentView.h"
#include "plugin/host/ui/GraphDocumentSkins.h"

#include <juce_audio_utils/juce_audio_utils.h>

#include <memory>

class FilterGraph;
class GraphEditorPanel;
class ChannelsList;
class DevicesList;
class MixerList;
class PresetManager;
class ChannelPresetList;

class GraphDocumentComponent : public juce::Component,
                               public juce::Button::Listener,
                               public GraphDocumentView
{
public:
    enum WindowMenuItem { routingItem = 1, devicesItem = 2, keyboardItem = 3 };
    enum OptionsMenuItem { pluginsListItem = 1, automationItem = 2 };

    static constexpr int topBarHeight = 32;
    static constexpr int columnWidth = 240;
    static constexpr int headerHeight = 36;
    static constexpr int keyboardWidth = 55;

    GraphDocumentComponent (FilterGraph* graph, juce::ValueTree& chainTree, juce::MidiKeyboardState& keyboardState);
    ~GraphDocumentComponent() override;

    FilterGraph* getFilterGraph() const noexcept                { return graph; }

    /** The graph shown on the canvas, for the panes; null without a canvas. */
    FilterGraph* getGraphShownOnCanvas() const noexcept;

    juce::PopupMenu getWindowPopupMenu();
    juce::PopupMenu getOptionsPopupMenu();
    static void windowMenuInvocationCallback (int result, GraphDocumentComponent* document);
    static void optionMenuInvocationCallback (int result, GraphDocumentComponent* document);

    void toggleRoutingVisibility();
    void toggleDevicesVisibility();
    void showPluginsListWindow();

    /** Asks for the number of automation parameters (1..1000); returns the dialog shown. */
    static juce::AlertWindow* showAutomationSettings();

    /** What the automation dialog's answer does ("Ok" is 1). */
    static void applyAutomationSettings (int result, const juce::String& text);

    //==============================================================================
    GraphEditorPanel* getGraphEditorPanel() const noexcept      { return canvas.get(); }
    PresetManager* getPresetBar() const noexcept                { return presetBar.get(); }
    ChannelsList* getChannelsList() const noexcept              { return channelsList.get(); }
    DevicesList* getDevicesList() const noexcept                { return devicesList.get(); }
    MixerList* getMixerList() const noexcept                    { return mixerList.get(); }
    ChannelPresetList* getChannelPresetList() const noexcept    { return channelPresetList.get(); }
    juce::MidiKeyboardComponent& getKeyboard() noexcept         { return keyboard; }
    juce::TextButton& getChannelsHeader() noexcept              { return channelsHeader; }
    juce::TextButton& getDevicesHeader() noexcept               { return devicesHeader; }
    juce::TextButton& getMixerHeader() noexcept                 { return mixerHeader; }
    juce::TextButton& getWindowButton() noexcept                { return windowButton; }
    juce::TextButton& getOptionsButton() noexcept               { return optionsButton; }
    juce::DocumentWindow* getPluginsListWindow() const noexcept { return pluginsListWindow.get(); }

    // GraphDocumentView
    void presetFileLoaded() override;
    std::unique_ptr<juce::DocumentWindow> createRoutingWindow (const juce::ValueTree& chainTree) override;

    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;

private:
    std::unique_ptr<juce::Component> pluginListComponent;
    std::unique_ptr<juce::DocumentWindow> pluginsListWindow;

    juce::Image backgroundImage, arrowImage, searchImage;
    ChannelsHeaderButtonLookAndFeel channelsHeaderSkin;
    DevicesHeaderButtonLookAndFeel devicesHeaderSkin;
    PopupButtonLookAndFeel popupButtonSkin;

    std::unique_ptr<ChannelPresetList> channelPresetList;
    std::unique_ptr<PresetManager> presetBar;
    juce::TextButton channelsHeader { "CHANNEL" };
    std::unique_ptr<ChannelsList> channelsList;
    juce::TextButton devicesHeader { "DEVICES" };
    std::unique_ptr<DevicesList> devicesList;
    juce::TextButton mixerHeader { "MIXER" };
    std::unique_ptr<MixerList> mixerList;
    std::unique_ptr<GraphEditorPanel> canvas;
    juce::MidiKeyboardComponent keyboard;
    juce::TextButton windowButton { "Window" }, optionsButton { "Options" };

    juce::ValueTree chainTree;
    FilterGraph* graph;

    bool keyboardWasVisible = true;
    int savedWidth = 0, savedHeight = 0;
    bool devicesPaneWasShown = true;

    JUCE_DECLARE_WEAK_REFERENCEABLE (GraphDocumentComponent)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GraphDocumentComponent)
};
