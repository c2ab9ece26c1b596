#pragma once

#include "plugin/host/PluginUIWindowContent.h"
#include "plugin/ui/kit/PluginUIWindowLookAndFeel.h"

#include <juce_audio_processors/juce_audio_processors.h>

/**
    A floating window that shows the editor of one effect-chain node's plug-in, with the preset
    bar. The node's "editorVisible" in the chain tree opens and closes it (the graph calls
    FilterGraph::togglePluginUI); the close button only writes "editorVisible" back, and the
    graph then deletes the window. The window remembers its place in the node ("uiLastX",
    "uiLastY") and, as text, in the chain tree, which is saved with the chain.

    Every window is listed in activePluginUIWindows while it exists. Message thread only.
*/
class PluginUIWindow : public juce::DocumentWindow
{
public:
    using Node = juce::AudioProcessorGraph::Node;

    /** The newest window of the node with that editor kind, or a new (hidden) one. */
    static PluginUIWindow* getWindowFor (Node* node, const juce::ValueTree& fxTree, bool useGenericEditor);

    /** Deletes every window of the node, newest first. */
    static void closeCurrentlyOpenWindowsFor (Node* node);

    /** Deletes the windows of every node of the graph. */
    static void closeAllCurrentlyOpenWindows (juce::AudioProcessorGraph* graph);

    static int getNumActiveWindows()                                { return activePluginUIWindows.size(); }
    static PluginUIWindow* getActiveWindow (int index)              { return activePluginUIWindows[index]; }

    /** Windows open only where they may: the preview renderer never shows editors. */
    static void setWindowsEnabled (bool enabled) noexcept           { windowsEnabled = enabled; }
    static bool areWindowsEnabled() noexcept                        { return windowsEnabled; }

    PluginUIWindow (Node* node, const juce::ValueTree& fxTree, bool useGenericEditor);
    ~PluginUIWindow() override;

    Node* getNode() const noexcept                                  { return node.get(); }
    bool usesGenericEditor() const noexcept                         { return useGenericEditor; }
    PluginUIWindowContent* getContent() const noexcept              { return content; }

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void visibilityChanged() override;
    void moved() override;
    void closeButtonPressed() override;

    static const juce::Colour BACKGROUND_COLOUR;

private:
    static juce::Array<PluginUIWindow*> activePluginUIWindows;
    static bool windowsEnabled;

    juce::ComponentDragger dragger;
    Node::Ptr node;
    juce::ValueTree fxTree;
    const bool useGenericEditor;
    juce::SharedResourcePointer<PluginUIWindowLookAndFeel> lookAndFeel;
    PluginUIWindowContent* content = nullptr;     // owned as the window's content

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginUIWindow)
};
