/*
 * Creates, finds and deletes the floating editor windows of effect-chain nodes, and keeps each
 * window's position and open state in both the node's properties and the chain tree. The
 * constructor enters a window in the shared list and the destructor takes it out, so the static
 * functions work on that list alone. Closing by the user only changes the stored state; the
 * deletion comes from outside in answer to it.
 */
#include "plugin/host/PluginUIWindow.h"

#include "plugin/host/FXTree.h"
#include "plugin/host/FilterGraphIds.h"
#include "plugin/host/MixerNodeProcessor.h"

juce::Array<PluginUIWindow*> PluginUIWindow::activePluginUIWindows;
bool PluginUIWindow::windowsEnabled = true;
const juce::Colour PluginUIWindow::BACKGROUND_COLOUR (84, 87, 89);

// The key is node plus editor kind, so one node can have its own editor and the generic one open
// side by side. A new window is held only by the shared list until something deletes it.
PluginUIWindow* PluginUIWindow::getWindowFor (Node* node, const juce::ValueTree& fxTree, bool useGenericEditor)
{
    if (node == nullptr)
        return nullptr;

    for (int i = activePluginUIWindows.size(); --i >= 0;)
        if (auto* w = activePluginUIWindows.getUnchecked (i); w->getNode() == node && w->useGenericEditor == useGenericEditor)
            return w;

    return new PluginUIWindow (node, fxTree, useGenericEditor);
}

void PluginUIWindow::closeCurrentlyOpenWindowsFor (Node* node)
{
    // Each delete shortens this list through the destructor. Walking backwards keeps the remaining
    // indices valid, and operator[] gives null for an index past the end, should a deletion take
    // out more than one window.
    for (int i = activePluginUIWindows.size(); --i >= 0;)
        if (auto* w = activePluginUIWindows[i]; w != nullptr && w->getNode() == node)
            delete w;
}

void PluginUIWindow::closeAllCurrentlyOpenWindows (juce::AudioProcessorGraph* graph)
{
    if (graph == nullptr)
        return;

    for (int i = 0; i < graph->getNumNodes(); ++i)
        closeCurrentlyOpenWindowsFor (graph->getNode (i).get());
}

//==============================================================================
PluginUIWindow::PluginUIWindow (Node* n, const juce::ValueTree& tree, bool generic)
    : juce::DocumentWindow ({}, BACKGROUND_COLOUR, juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton, true),
      node (n), fxTree (tree), useGenericEditor (generic)
{
    setTitleBarHeight (20);

    // The skin puts the title-bar buttons at the left; the window keeps the title clear of them.
    setTitleBarButtonsRequired (juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton, true);

    auto& props = node->properties;
    auto* processor = MixerNodeProcessor::getPluginProcessor (node->getProcessor());
    content = new PluginUIWindowContent (processor, props[GraphIds::pluginFormat].toString(),
                                         props[GraphIds::pluginManufacturer].toString(),
                                         props[GraphIds::pluginName].toString(), fxTree, useGenericEditor);
    // The window owns the content from here on, and content is only a plain pointer to it. The
    // true makes the window take the content's size, which the centring below depends on.
    setContentOwned (content, true);

    // Lets a drag on the editor's own background move the window. With false, clicks on the
    // editor's child controls are not passed on, so turning a knob does not drag it.
    if (auto* editor = content->getEditor())
        editor->addMouseListener (this, false);

    setAlwaysOnTop (true);
    setResizeLimits (100, 30, 10000, 10000);
    setName (props[GraphIds::pluginName].toString());
    setLookAndFeel (&lookAndFeel.get());

    // A window that was never moved (a fresh slot keeps 0, 0) opens in the middle of the
    // main display.
    const int x = props[FX::Ids::uiLastX], y = props[FX::Ids::uiLastY];

    // Missing properties read as 0. A window left at exactly 0, 0 also counts as never moved and
    // opens centred.
    if (props.contains (FX::Ids::uiLastX) && props.contains (FX::Ids::uiLastY) && (x != 0 || y != 0))
    {
        setTopLeftPosition (x, y);
    }
    else if (auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
    {
        const auto area = display->userArea;
        // In a 1920 x 1040 area at 0, 0, a 600 x 400 window goes to 660, 320.
        setTopLeftPosition (area.getCentreX() - getWidth() / 2, area.getCentreY() - getHeight() / 2);
    }

    setVisible (false);
    // Appended at the end, so list order is creation order and the backward searches meet the
    // newest window first.
    activePluginUIWindows.add (this);
}

PluginUIWindow::~PluginUIWindow()
{
    // Leaves the list first, so no lookup during the teardown can return a half-destroyed window.
    activePluginUIWindows.removeFirstMatchingValue (this);

    if (content != nullptr)
        if (auto* editor = content->getEditor())
            editor->removeMouseListener (this);

    // Deletes the content and its editor, which is why the mouse listener had to be removed
    // before.
    clearContentComponent();
    content = nullptr;
    setLookAndFeel (nullptr);
}

void PluginUIWindow::mouseDown (const juce::MouseEvent& e)
{
    // Events may come from the window or from the editor; the conversion gives the dragger window
    // coordinates in both cases.
    dragger.startDraggingComponent (this, e.getEventRelativeTo (this));
}

void PluginUIWindow::mouseDrag (const juce::MouseEvent& e)
{
    dragger.dragComponent (this, e.getEventRelativeTo (this), nullptr);
}

void PluginUIWindow::visibilityChanged()
{
    juce::DocumentWindow::visibilityChanged();
    resized();
}

void PluginUIWindow::moved()
{
    juce::DocumentWindow::moved();

    node->properties.set (FX::Ids::uiLastX, getX());
    node->properties.set (FX::Ids::uiLastY, getY());
    // The tree gets text where the node gets integers, and no undo manager, so moving a window is
    // not an undo step.
    fxTree.setProperty (FX::Ids::uiLastX, juce::String (getX()), nullptr);
    fxTree.setProperty (FX::Ids::uiLastY, juce::String (getY()), nullptr);
}

void PluginUIWindow::closeButtonPressed()
{
    // The graph deletes this window when it sees the tree change; that must not happen inside
    // the close button's own click, so the change is made once the click has returned.
    juce::MessageManager::callAsync ([safeThis = juce::Component::SafePointer<PluginUIWindow> (this)]
    {
        if (safeThis == nullptr)
            return;

        // A second handle to the same tree data. Setting the property can delete the window during
        // the call, and the handle held here stays valid through that.
        auto tree = safeThis->fxTree;
        safeThis->node->properties.set (FX::Ids::editorVisible, false);
        // The node is set first and its value is written to the tree as text, "0" for closed.
        tree.setProperty (FX::Ids::editorVisible, safeThis->node->properties[FX::Ids::editorVisible].toString(), nullptr);
    });
}
