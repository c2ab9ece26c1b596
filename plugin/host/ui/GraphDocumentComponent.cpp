/*
 * Builds the host editor's panes around one graph and one chain tree, lays them out, paints what
 * lies behind and over them, and answers their buttons. The constructor must finish before the
 * document gets a size, because layout and painting read the panes without null checks. The
 * channel pane's own size fixes the bottom row, and the other panes take what is left. Menu clicks
 * return at once, and the choice arrives later in a static callback that flips a pane or opens a
 * window. Hiding the canvas or the bottom panes saves the old size, and showing them again
 * restores it.
 */
#include "plugin/host/ui/GraphDocumentComponent.h"

#include "plugin/host/FXTree.h"
#include "plugin/host/FilterGraph.h"
#include "plugin/host/NewPluginListComponent.h"
#include "plugin/host/PluginsManager.h"
#include "plugin/host/ui/ChannelsList.h"
#include "plugin/host/ui/DevicesList.h"
#include "plugin/host/ui/MixerList.h"
#include "plugin/host/ui/PresetManager.h"
#include "plugin/host/ui/RoutingDocumentWindow.h"
#include "plugin/host/ui/canvas/GraphEditorPanel.h"
#include "plugin/host/ui/canvas/RoutingImages.h"
#include "plugin/presets/ChannelPresetList.h"
#include "plugin/presets/PresetFileMenu.h"

using namespace GraphEditorPanelConsts;

namespace
{
    /** The plug-ins list: closing it only hides it. */
    class PluginsListWindow : public juce::DocumentWindow
    {
    public:
        PluginsListWindow()
            : juce::DocumentWindow ("Plug-Ins List", juce::Colours::black,
                                    juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton)
        {
        }

        void closeButtonPressed() override      { setVisible (false); }
    };
}

//==============================================================================
GraphDocumentComponent::GraphDocumentComponent (FilterGraph* g, juce::ValueTree& tree, juce::MidiKeyboardState& keyboardState)
    : backgroundImage (RoutingImages::routing_window_background_png()),
      arrowImage (GraphDocumentImages::presets_menu_dropdown_arrow_white_png()),
      searchImage (GraphDocumentImages::presets_search_icon_white_png()),
      channelsHeaderSkin (arrowImage, searchImage),
      devicesHeaderSkin (arrowImage),
      keyboard (keyboardState, juce::MidiKeyboardComponent::verticalKeyboardFacingRight),
      chainTree (tree),
      graph (g)
{
    // The graph must not be null. It gets this pointer before any pane exists, so a call coming
    // back through it may find presetBar still empty.
    graph->setGraphComponent (this);

    auto* manager = PluginsManager::getInstance();
    const auto presetFolder = manager != nullptr ? manager->getChannelPresetsFolder() : juce::String();
    presetBar = std::make_unique<PresetManager> (*graph, FX::getPresetList (presetFolder));
    addAndMakeVisible (*presetBar);

    canvas = std::make_unique<GraphEditorPanel> (*graph, chainTree);
    addAndMakeVisible (*canvas);

    addAndMakeVisible (keyboard);

    // Shared by the three headers. setLookAndFeel stores a pointer without taking ownership, so
    // each skin is a member and the destructor unhooks it. Triggering on mouse down makes the
    // click act on press, not on release.
    const auto setUpHeader = [this] (juce::TextButton& header, juce::Colour colour, juce::LookAndFeel& skin)
    {
        header.setTriggeredOnMouseDown (true);
        header.addListener (this);
        header.setColour (juce::TextButton::buttonColourId, colour);
        header.setLookAndFeel (&skin);
    };

    setUpHeader (channelsHeader, COLOUR_CHANNELS_HEADER_BG, channelsHeaderSkin);
    addAndMakeVisible (channelsHeader);
    channelsList = std::make_unique<ChannelsList> (chainTree, 199, 32, false);
    addAndMakeVisible (*channelsList);

    channelPresetList = std::make_unique<ChannelPresetList> (graph);
    addAndMakeVisible (*channelPresetList);

    // The height the channel pane has after construction sets the height of the whole bottom row.
    // The devices pane takes it as its width, because resized() turns that pane by a quarter and
    // its width becomes its height on screen.
    const int ch = channelsList->getHeight();

    setUpHeader (devicesHeader, COLOUR_DEVICES_HEADER_BG, devicesHeaderSkin);
    addAndMakeVisible (devicesHeader);
    devicesList = std::make_unique<DevicesList> (chainTree, ch, 32, false);
    addAndMakeVisible (*devicesList);

    setUpHeader (mixerHeader, COLOUR_DEVICES_HEADER_BG, devicesHeaderSkin);
    // Added without being made visible, so the document starts with the devices pane, and
    // buttonClicked() swaps the two pairs from there.
    addChildComponent (mixerHeader);
    mixerList = std::make_unique<MixerList> (chainTree, 80, ch, false);
    addChildComponent (*mixerList);

    for (auto* button : { &windowButton, &optionsButton })
    {
        button->setTriggeredOnMouseDown (true);
        // Marking both sides as connected makes PopupButtonLookAndFeel use its narrower text
        // indents, which leaves more room for the caption.
        button->setConnectedEdges (juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight);
        button->setColour (juce::TextButton::buttonColourId, COLOUR_POPUP_BUTTON_BG);
        button->setColour (juce::TextButton::textColourOffId, juce::Colours::white);
        button->setLookAndFeel (&popupButtonSkin);
        button->addListener (this);
        addAndMakeVisible (button);
    }

    optionsButton.setColour (juce::TextButton::buttonOnColourId, COLOUR_POPUP_BUTTON_BG);
}

GraphDocumentComponent::~GraphDocumentComponent()
{
    // The window only points at the list component, so it lets go of it first. Then the window is
    // deleted, and the component after it.
    if (pluginsListWindow != nullptr)
        pluginsListWindow->clearContentComponent();

    pluginsListWindow.reset();
    pluginListComponent.reset();
    // Detached before any pane is torn down, so the graph no longer holds a pointer to a document
    // that is half destroyed.
    graph->setGraphComponent (nullptr);

    // The buttons hold plain pointers to skins that are members here, and a skin must not be
    // destroyed while a component still uses it.
    for (auto* button : { &channelsHeader, &devicesHeader, &mixerHeader, &windowButton, &optionsButton })
        button->setLookAndFeel (nullptr);

    // The panes and the canvas go before the graph's tree and keyboard they listen to.
    mixerList.reset();
    devicesList.reset();
    channelsList.reset();
    // The canvas goes after the three bottom panes, so getGraphShownOnCanvas() can still answer
    // while they are being destroyed.
    canvas.reset();
    presetBar.reset();
    channelPresetList.reset();
}

FilterGraph* GraphDocumentComponent::getGraphShownOnCanvas() const noexcept
{
    // Null before the constructor has made the canvas and after the destructor has dropped it. The
    // bottom panes live entirely between those two points.
    return canvas != nullptr ? &canvas->getGraph() : nullptr;
}

//==============================================================================
void GraphDocumentComponent::resized()
{
    const int W = getWidth(), H = getHeight();
    const int cw = channelsList->getWidth(), ch = channelsList->getHeight();
    // What remains between the channel pane and the preset column. With W 1200 and cw 200 it is
    // 1200 - 200 - 240 = 760.
    const int paneWidth = W - cw - columnWidth;

    windowButton.setBounds (9, 5, 62, 22);
    optionsButton.setBounds (windowButton.getRight() + 5, 5, 62, 22);

    channelsHeader.setBounds (0, H - ch - headerHeight, cw, headerHeight);
    channelsList->setTopLeftPosition (0, H - ch);

    mixerHeader.setBounds (cw, channelsHeader.getY(), paneWidth, headerHeight);
    mixerList->setBounds (cw, H - ch, paneWidth, ch);

    // The devices pane is laid out as a column and turned a quarter turn anticlockwise about
    // the mixer's top-left corner, so it covers the mixer's place with its rows side by side.
    devicesHeader.setBounds (cw, channelsHeader.getY(), paneWidth, headerHeight);
    devicesList->setTransform ({});
    // These are the bounds before rotation, with the top-right corner on the pivot (cw, H - ch).
    // With cw 200, ch 200, H 800 and paneWidth 760 they are (0, 600, 200, 760), and the turn maps
    // them to (200, 600, 760, 200). The top of the column lands on the left, so the rows read from
    // left to right. The pivot and the bounds must change together.
    devicesList->setBounds (cw - ch, H - ch, ch, paneWidth);
    devicesList->setTransform (juce::AffineTransform::rotation (-juce::MathConstants<float>::halfPi, (float) cw, (float) (H - ch)));

    channelPresetList->setBounds (W - columnWidth, topBarHeight, columnWidth, H);
    // 68 is topBarHeight plus headerHeight (32 + 36), so the keyboard and the canvas end exactly
    // where the pane headers begin. Changing either constant means changing this number too.
    keyboard.setBounds (0, topBarHeight, keyboardWidth, H - ch - 68);
    canvas->setBounds (keyboard.getRight(), topBarHeight, W - keyboard.getRight() - columnWidth, H - ch - 68);
    presetBar->setBounds (optionsButton.getRight() + 5, 0, W - columnWidth, topBarHeight);
}

void GraphDocumentComponent::paint (juce::Graphics& g)
{
    const int W = getWidth();

    g.setTiledImageFill (backgroundImage, 0, 0, 1.0f);
    g.fillAll();

    // The gradient starts 22 pixels above the bar, so the top edge is already 22 / 54, about 41
    // percent, of the way to the end colour.
    g.setGradientFill (juce::ColourGradient (COLOUR_TOP_BAR_GRADIENT_START, 0.0f, -22.0f,
                                             COLOUR_TOP_BAR_GRADIENT_END, 0.0f, (float) topBarHeight, false));
    g.fillRect (0, 0, W, topBarHeight);

    if (devicesList->isVisible())
    {
        // getX(), getY() and getHeight() give the bounds before rotation, so the fill starts at cw
        // - ch and is paneWidth tall, and the document's lower edge clips the excess. The jmin
        // keeps the width from going negative.
        const int x = juce::jmin (W, devicesList->getX());
        g.setColour (COLOUR_DEVICES_BG);
        g.fillRect (x, devicesList->getY(), W - x, devicesList->getHeight());
    }

    g.setColour (COLOUR_POPUP_BUTTON_BG);
    g.fillRoundedRectangle (windowButton.getBounds().toFloat(), 2.0f);
    g.fillRoundedRectangle (optionsButton.getBounds().toFloat(), 2.0f);
}

void GraphDocumentComponent::paintOverChildren (juce::Graphics& g)
{
    // The line lies on the last pixel row of the pane header, which would hide it if it were drawn
    // in paint(). The mixer supplies x because it has no transform, so its getX() is the real left
    // edge even while it is hidden.
    const int ch = channelsList->getHeight();
    const int x = mixerList->getX();

    g.setColour (COLOUR_BORDER_SECTIONS);
    g.fillRect (x, getHeight() - ch - 1, getWidth() - x - columnWidth, 1);
}

//==============================================================================
void GraphDocumentComponent::buttonClicked (juce::Button* button)
{
    // The menus are asynchronous, so the document may be deleted while one is open. The weak
    // reference then yields null and the callback does nothing.
    juce::WeakReference<GraphDocumentComponent> self (this);

    if (button == &windowButton)
    {
        getWindowPopupMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&windowButton),
                                            [self] (int result) { windowMenuInvocationCallback (result, self.get()); });
    }
    else if (button == &optionsButton)
    {
        getOptionsPopupMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&optionsButton),
                                             [self] (int result) { optionMenuInvocationCallback (result, self.get()); });
    }
    else if (button == &devicesHeader || button == &mixerHeader)
    {
        // Only the header of the visible pane can be clicked, so either header means "show the
        // other one". The repaint is needed because paint() fills the background only while the
        // devices pane is visible.
        const bool devicesShown = devicesList->isVisible();
        devicesHeader.setVisible (! devicesShown);
        devicesList->setVisible (! devicesShown);
        mixerHeader.setVisible (devicesShown);
        mixerList->setVisible (devicesShown);
        repaint();
    }
}

juce::PopupMenu GraphDocumentComponent::getWindowPopupMenu()
{
    // Built afresh for each click, so the ticks show the current state. Devices and mixer share
    // one place and therefore one item, ticked when either is visible.
    juce::PopupMenu menu;
    menu.addItem (routingItem, "Routing", true, canvas->isVisible());
    menu.addItem (devicesItem, "Devices", true, devicesList->isVisible() || mixerList->isVisible());
    menu.addItem (keyboardItem, "Keyboard", true, keyboard.isVisible());
    return menu;
}

juce::PopupMenu GraphDocumentComponent::getOptionsPopupMenu()
{
    juce::PopupMenu menu;
    menu.addItem (pluginsListItem, "Plugins List Window");
    menu.addItem (automationItem, "Automation settings");
    return menu;
}

void GraphDocumentComponent::windowMenuInvocationCallback (int result, GraphDocumentComponent* document)
{
    if (document == nullptr)
        return;

    switch (result)
    {
        case routingItem:   document->toggleRoutingVisibility(); break;
        case devicesItem:   document->toggleDevicesVisibility(); break;
        case keyboardItem:  document->keyboard.setVisible (! document->keyboard.isVisible()); break;
        // A menu dismissed without a choice reports 0, which matches no item.
        default: break;
    }
}

void GraphDocumentComponent::optionMenuInvocationCallback (int result, GraphDocumentComponent* document)
{
    if (document == nullptr)
        return;

    if (result == pluginsListItem)
        document->showPluginsListWindow();
    else if (result == automationItem)
        showAutomationSettings();
}

//==============================================================================
void GraphDocumentComponent::toggleRoutingVisibility()
{
    const int oldHeight = getHeight();
    const bool wasVisible = canvas->isVisible();
    canvas->setVisible (! wasVisible);

    // With height 800 and ch 200 the canvas is 532 tall, so hiding it leaves 268: the top bar, the
    // headers and the bottom panes. The constructor shows the canvas, so the hiding branch fills
    // savedHeight before the other branch reads it. The keyboard stands beside the canvas, so it
    // is hidden too and gets its earlier state back.
    if (wasVisible)
    {
        keyboardWasVisible = keyboard.isVisible();
        keyboard.setVisible (false);
        savedHeight = oldHeight;
        setSize (getWidth(), oldHeight - canvas->getHeight());
    }
    else
    {
        keyboard.setVisible (keyboardWasVisible);
        setSize (getWidth(), savedHeight);
    }

    if (auto* parent = getParentComponent())
        parent->setSize (getWidth(), parent->getHeight() + getHeight() - oldHeight);
}

void GraphDocumentComponent::toggleDevicesVisibility()
{
    const int oldWidth = getWidth();

    if (devicesList->isVisible() || mixerHeader.isVisible())
    {
        // Remembers which of the two pairs was showing, so that the other branch brings back that
        // pair alone.
        devicesPaneWasShown = devicesList->isVisible();

        for (juce::Component* c : { (juce::Component*) &devicesHeader, (juce::Component*) devicesList.get(),
                                    (juce::Component*) &mixerHeader, (juce::Component*) mixerList.get() })
            c->setVisible (false);

        savedWidth = oldWidth;
        setSize (oldWidth - devicesList->getWidth(), getHeight());
    }
    else
    {
        devicesHeader.setVisible (devicesPaneWasShown);
        devicesList->setVisible (devicesPaneWasShown);
        mixerHeader.setVisible (! devicesPaneWasShown);
        mixerList->setVisible (! devicesPaneWasShown);
        setSize (savedWidth, getHeight());
    }

    if (auto* parent = getParentComponent())
        parent->setSize (parent->getWidth() + getWidth() - oldWidth, getHeight());
}

void GraphDocumentComponent::showPluginsListWindow()
{
    // Built on first use and kept, since closing only hides it. Without a manager nothing is
    // created, and the next call tries again.
    if (pluginsListWindow == nullptr)
    {
        auto* manager = PluginsManager::getInstance();

        if (manager == nullptr)
            return;

        pluginListComponent = NewPluginListComponent::createFor (*manager);
        pluginsListWindow = std::make_unique<PluginsListWindow>();
        pluginsListWindow->centreWithSize (600, 500);
        // The component stays owned by pluginListComponent, and false keeps the window at 600 by
        // 500 instead of fitting it to the content.
        pluginsListWindow->setContentNonOwned (pluginListComponent.get(), false);
        pluginsListWindow->setBackgroundColour (juce::Colours::black);
        // Has to follow setBackgroundColour(), which makes the window opaque again for a solid
        // colour such as black.
        pluginsListWindow->setOpaque (false);
        pluginsListWindow->setUsingNativeTitleBar (false);
        pluginsListWindow->setAlwaysOnTop (true);
    }

    pluginsListWindow->setVisible (true);
}

juce::AlertWindow* GraphDocumentComponent::showAutomationSettings()
{
    auto* manager = PluginsManager::getInstance();
    const int current = manager != nullptr ? manager->getAutoParamsNum() : 1000;

    auto* window = new juce::AlertWindow ("Automation settings...", "Type in the new total automation parameters number:",
                                          juce::MessageBoxIconType::QuestionIcon);
    window->addTextEditor ("TotalNumber", juce::String (current));
    window->addButton ("Ok", 1);
    window->addButton ("Cancel", 0);

    juce::Component::SafePointer<juce::AlertWindow> safe (window);
    // The final true makes the dialog delete itself once dismissed, so callers must not delete the
    // returned pointer or keep it. The callback runs before that deletion, while the text can
    // still be read.
    window->enterModalState (true, juce::ModalCallbackFunction::create ([safe] (int result)
    {
        if (auto* w = safe.getComponent())
            applyAutomationSettings (result, w->getTextEditorContents ("TotalNumber"));
    }), true);

    return window;
}

void GraphDocumentComponent::applyAutomationSettings (int result, const juce::String& text)
{
    if (result != 1 || text.isEmpty())
        return;

    // Text without a leading number gives 0 and is refused below, while "12abc" gives 12 and is
    // accepted.
    const int n = text.getIntValue();

    if (n >= 1 && n <= 1000)
    {
        if (auto* manager = PluginsManager::getInstance())
            manager->setAutoParamsNum (n);

        return;
    }

    PluginDialogs::showError ("Error", "You should enter number between 1 and 1000.\nPreviously saved number will be used.\n"
                                       "Entered number : " + juce::String (n));
}

//==============================================================================
void GraphDocumentComponent::presetFileLoaded()
{
    // The graph knows this document before the preset bar is made, so a call during construction
    // has to be ignored.
    if (presetBar != nullptr)
        presetBar->presetFileLoaded();
}

std::unique_ptr<juce::DocumentWindow> GraphDocumentComponent::createRoutingWindow (const juce::ValueTree& tree)
{
    auto window = std::make_unique<RoutingDocumentWindow> ("Routing Window", tree);

    // The host processor owns the document; the window only shows it, at the document's size.
    window->setContentNonOwned (this, true);
    window->setResizable (true, true);
    window->centreWithSize (window->getWidth(), window->getHeight());
    // The limits also apply at once to the current bounds, so a document smaller than 800 by 600
    // is enlarged with its window.
    window->setResizeLimits (800, 600, 32000, 32000);
    return window;
}
