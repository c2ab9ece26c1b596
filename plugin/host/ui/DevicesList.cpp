/*
 * Shows the chain's slots as buttons and unfolds the generic editor of one plug-in beneath its
 * button. A click only changes the visibility kept in the tree; the property callback then builds
 * or destroys the editor and lays the rows out again. shownUid ties the open editor to its slot by
 * uid rather than by row, so the editor follows its slot when the chain is reordered. The
 * processor comes from the graph shown by the parent document, and without that graph no editor
 * opens.
 */
#include "plugin/host/ui/DevicesList.h"

#include "plugin/host/FXTree.h"
#include "plugin/host/FilterGraph.h"
#include "plugin/host/ui/ChannelsList.h"
#include "plugin/host/ui/GraphDocumentComponent.h"
#include "plugin/host/ui/canvas/GraphEditorPanelConsts.h"

//==============================================================================
void DevicesButtonLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& background,
                                                     bool isMouseOver, bool isButtonDown)
{
    const int w = button.getWidth(), h = button.getHeight();
    const auto fw = (float) w, fh = (float) h;

    g.setColour (ChannelsButtonLookAndFeel::baseColourFor (button, background, isMouseOver, isButtonDown));
    g.fillAll();

    g.setColour (DevicesList::COLOUR_DEVICES_BUTTON_BORDER_LIGHT);
    g.drawLine (0.0f, 0.0f, fw, 0.0f, 1.0f);
    g.drawLine (0.0f, fh - 1.0f, fw, fh - 1.0f, 1.0f);
    g.setColour (DevicesList::COLOUR_DEVICES_BUTTON_BORDER);
    g.drawLine (0.0f, fh, fw, fh, 1.0f);

    ChannelsButtonLookAndFeel::drawGrip (g, h, DevicesList::COLOUR_DEVICES_BUTTON_SMALL_RECT_BG);

    // The integer division keeps the cross on a whole pixel: a row 30 high gives c = 14. Both
    // strokes are 10 long and cross at 14 pixels from the right edge.
    const auto c = (float) ((h - 1) / 2);
    g.setColour (DevicesList::COLOUR_DEVICES_BUTTON_CROSS);
    g.drawLine (fw - 19.0f, c, fw - 9.0f, c, 2.0f);
    g.drawLine (fw - 14.0f, c - 5.0f, fw - 14.0f, c + 5.0f, 2.0f);
}

void DevicesButtonLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    g.setFont (DevicesList::FONT_DEVICES_BUTTON());
    g.setColour (DevicesList::COLOUR_DEVICES_BUTTON_TEXT);
    g.drawFittedText (button.getButtonText(), 15, 0, (int) (0.6 * button.getWidth()), button.getHeight(),
                      juce::Justification::centredLeft, 1, 0.8f);
}

//==============================================================================
juce::Font DevicesList::FONT_DEVICES_BUTTON()
{
    return juce::Font (GraphEditorPanelConsts::FONT_NAME_ARIAL, 14.0f, juce::Font::plain);
}

DevicesList::DevicesList (juce::ValueTree tree, int w, int rowH, bool)
    : chainTree (std::move (tree)), width (w), rowHeight (rowH)
{
    for (int i = 0; i < 5; ++i)
        addSlot();

    listViewport.setViewedComponent (&content, false);
    listViewport.setScrollBarThickness (10);
    listViewport.setScrollBarsShown (true, false);
    listViewport.setSize (width, 5 * rowHeight);
    addAndMakeVisible (listViewport);

    setSize (width, 5 * rowHeight);
    refreshFromTree();
    chainTree.addListener (this);
}

DevicesList::~DevicesList()
{
    chainTree.removeListener (this);
    // The editor goes while the content component that holds its viewport is still complete, and
    // the buttons are released before the skin they refer to.
    closeEditor();
    listViewport.setViewedComponent (nullptr, false);
    ChannelsList::releaseSlotButtons (buttons, *this);
}

juce::TextButton* DevicesList::addSlot()
{
    return ChannelsList::appendSlotButton (content, buttons, *this, COLOUR_DEVICES_BUTTON_BG, skin);
}

void DevicesList::refreshFromTree()
{
    while (buttons.size() < chainTree.getNumChildren())
        addSlot();

    for (int i = 0; i < chainTree.getNumChildren(); ++i)
        buttons[i]->setButtonText (ChannelsList::nameForSlot (chainTree.getChild (i)));

    resized();
}

void DevicesList::paint (juce::Graphics& g)
{
    g.fillAll (COLOUR_DEVICE_LIST_BG);
}

void DevicesList::resized()
{
    // Stacks the rows from the top and leaves a gap below the button whose editor is open; extra
    // carries that gap into the content height, so the list can scroll over it.
    int y = 0, extra = 0;

    for (int i = 0; i < buttons.size(); ++i)
    {
        buttons[i]->setBounds (0, y, width, rowHeight);
        y += rowHeight;

        const auto slot = chainTree.getChild (i);

        if (slot.getChildWithName (FX::Ids::plugin).isValid() && genericViewport != nullptr && genericEditor != nullptr
            && genericEditor->isVisible() && (int) slot.getProperty (FX::Ids::uid, -1) == shownUid)
        {
            // The viewport is turned about (width / 2, width / 2): an unturned top-left at
            // (y, 0) puts it right under this button on screen.
            genericViewport->setTopLeftPosition (y, 0);
            // The quarter turn swaps the sides, so the viewport's width is its height on screen.
            // With width 200, a button ending at y = 60 and a viewport 150 wide, the corner (60,
            // 0) lands at (200, 60) and (210, 200) at (0, 210); the next button starts at 210.
            extra = genericViewport->getWidth();
            y += extra;
        }
    }

    content.setSize (width, buttons.size() * rowHeight + extra);
    listViewport.setSize (width, getHeight());
}

void DevicesList::mouseDown (const juce::MouseEvent& e)
{
    if (auto* button = dynamic_cast<juce::TextButton*> (e.eventComponent); buttons.contains (button))
        button->toFront (false);
}

void DevicesList::mouseUp (const juce::MouseEvent& e)
{
    auto* button = dynamic_cast<juce::TextButton*> (e.eventComponent);
    const int index = buttons.indexOf (button);

    if (index < 0 || ! e.mouseWasClicked())
        return;

    auto slot = chainTree.getChild (index);
    const int x = e.getEventRelativeTo (button).x;

    // Only a plain click on a filled slot, left of the right-hand strip, toggles the editor.
    if (x > width - ChannelsList::deleteMarkWidth || e.mods.isCommandDown() || slot.getNumChildren() == 0
        || ! slot.getChildWithName (FX::Ids::plugin).isValid())
        return;

    // The slot shown so far is switched off in the tree first, so two slots are not left marked
    // visible when only one editor can be open.
    if ((int) slot.getProperty (FX::Ids::uid, -1) != shownUid)
    {
        for (auto other : chainTree)
            if ((int) other.getProperty (FX::Ids::uid, -1) == shownUid && other != slot)
                FX::setGenericVisible (other, false);
    }

    FX::setGenericVisible (slot, ! FX::getGenericVisible (slot));
}

FilterGraph* DevicesList::getShownGraph() const
{
    // Looks at the direct parent only: placed inside any other component, the pane finds no graph.
    if (auto* document = dynamic_cast<GraphDocumentComponent*> (getParentComponent()))
        return document->getGraphShownOnCanvas();

    return nullptr;
}

void DevicesList::closeEditor()
{
    // The viewport does not own the editor it shows, so it lets go of it before either is deleted.
    if (genericViewport != nullptr)
        genericViewport->setViewedComponent (nullptr, false);

    genericViewport.reset();
    genericEditor.reset();
}

// Expects closeEditor() to have run. When there is no processor for uid, or the node is a special
// one, nothing is built and shownUid keeps the -1 set by the caller.
void DevicesList::openEditorFor (int uid)
{
    auto* graph = getShownGraph();
    auto* processor = graph != nullptr ? graph->getProcessorForNode (uid) : nullptr;

    if (processor == nullptr || FilterGraph::isSpecialFilter ((juce::uint32) uid))
        return;

    genericEditor = std::make_unique<PluginAudioProcessorEditor> (processor, 3, width, 10, graph->midiLearn);
    content.addAndMakeVisible (*genericEditor);

    // A narrow editor is widened to the minimum; a wider one keeps its size and scrolls within the
    // viewport, whose size is capped at that same minimum.
    if (genericEditor->getWidth() <= minimumEditorWidth - 1)
        genericEditor->setSize (minimumEditorWidth, genericEditor->getHeight());

    genericViewport = std::make_unique<juce::Viewport> ("Plugin generic viewport");
    genericViewport->setViewedComponent (genericEditor.get(), false);
    genericViewport->setScrollBarThickness (10);
    // The horizontal bar is the one enabled because, after the turn, it runs down the screen.
    genericViewport->setScrollBarsShown (false, true);
    const auto c = (float) (width / 2);
    genericViewport->setTransform (juce::AffineTransform::rotation (juce::MathConstants<float>::halfPi, c, c));
    genericViewport->setSize (juce::jmin (genericEditor->getWidth(), minimumEditorWidth), width);
    content.addAndMakeVisible (*genericViewport);

    shownUid = uid;
}

void DevicesList::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // Other changes, such as a new name or bypass state, affect only the button texts. Visibility
    // changes are taken from a slot or from its plug-in child.
    if (property != FX::Ids::genericVisible || ! (tree.hasType (FX::Ids::fx) || tree.hasType (FX::Ids::plugin)))
    {
        refreshFromTree();
        return;
    }

    const bool visible = tree.getProperty (FX::Ids::genericVisible, false);

    if (getShownGraph() == nullptr)
        return;

    const int uid = tree.getProperty (FX::Ids::uid, -1);

    if (! visible)
    {
        // Hiding a slot whose editor is not the open one must leave the open editor alone, hence
        // the uid check.
        if (genericEditor != nullptr && uid == shownUid)
        {
            closeEditor();
            shownUid = -1;
            resized();
        }

        return;
    }

    // The old editor is closed before the new one is looked up, so a failed opening leaves no
    // editor and no stale uid; the layout then closes the gap.
    closeEditor();
    shownUid = -1;
    openEditorFor (uid);
    resized();
}

void DevicesList::valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&)
{
    refreshFromTree();
    // When several panes listen to one chain, the first one called appends the empty slot and the
    // others find it there. Their refreshFromTree() adds the missing button.
    ChannelsList::keepOneEmptySlot (chainTree, [this] { addSlot(); });
    resized();
}
