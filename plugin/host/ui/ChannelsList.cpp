/*
 * Draws the chain's slot buttons and turns mouse gestures on them into edits of the chain tree. A
 * press records the row, a drag slides the other rows aside, and the release either acts as a
 * click or moves the child in the tree. The tree's callbacks lead back to refreshFromTree(), which
 * rewrites the texts and lays out the rows, so button i must stand for child i whenever a callback
 * arrives. The static functions touch no pane state, which lets other panes build their buttons
 * and menus with them.
 */
#include "plugin/host/ui/ChannelsList.h"

#include "plugin/host/FXTree.h"
#include "plugin/host/KorvanthellPluginFormat.h"
#include "plugin/host/PluginsManager.h"
#include "plugin/host/ui/MixerSoloMute.h"
#include "plugin/host/ui/canvas/GraphEditorPanelConsts.h"
#include "plugin/host/ui/canvas/RoutingImages.h"
#include "plugin/presets/PresetsTracker.h"

//==============================================================================
ChannelsButtonLookAndFeel::ChannelsButtonLookAndFeel()
    : deleteImage (routing_window_fx_delete_png())
{
}

juce::Image ChannelsButtonLookAndFeel::routing_window_fx_delete_png()
{
    return RoutingImages::cachedPicture ("routing_window_fx_delete_png", 13, 13, [] (juce::Graphics& g)
    {
        g.setColour (juce::Colour (168, 168, 168));
        g.drawEllipse (0.5f, 0.5f, 12.0f, 12.0f, 1.0f);
        g.drawLine (4.0f, 4.0f, 9.0f, 9.0f, 1.5f);
        g.drawLine (9.0f, 4.0f, 4.0f, 9.0f, 1.5f);
    });
}

juce::Colour ChannelsButtonLookAndFeel::baseColourFor (juce::Button& button, juce::Colour background,
                                                       bool isMouseOver, bool isButtonDown)
{
    auto base = background.withMultipliedSaturation (button.hasKeyboardFocus (true) ? 1.3f : 1.0f)
                          .withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.5f);

    // Pressed wins over hover: a button held down under the pointer gets the 0.15 contrast, not
    // 0.08.
    if (isButtonDown || isMouseOver)
        base = base.contrasting (isButtonDown ? 0.15f : 0.08f);

    return base;
}

void ChannelsButtonLookAndFeel::drawGrip (juce::Graphics& g, int height, juce::Colour colour)
{
    g.setColour (colour);

    // Three bars of 2 pixels, 4 apart, span 10 pixels, hence height - 10: in a row 30 high they
    // start at y = 10, 14 and 18.
    for (int i = 0; i < 3; ++i)
        g.fillRect (2, (height - 10) / 2 + 4 * i, 4, 2);
}

void ChannelsButtonLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& background,
                                                      bool isMouseOver, bool isButtonDown)
{
    const int w = button.getWidth(), h = button.getHeight();

    g.setColour (baseColourFor (button, background, isMouseOver, isButtonDown));
    g.fillAll();

    drawGrip (g, h, ChannelsList::COLOUR_CHANNELS_BUTTON_SMALL_RECT_BG);

    g.setColour (ChannelsList::COLOUR_CHANNELS_BUTTON_BORDER);
    g.drawLine (0.0f, (float) h, (float) w, (float) h, 1.0f);

    // The picture and the hit test in clickedOn() share deleteMarkWidth; with separate values the
    // drawn mark and the strip that deletes would drift apart.
    g.drawImageAt (deleteImage, w - ChannelsList::deleteMarkWidth, (h - deleteImage.getHeight()) / 2);
}

void ChannelsButtonLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    const auto text = button.getButtonText();
    const int w = button.getWidth(), h = button.getHeight();

    g.setFont (ChannelsList::FONT_CHANNELS_BUTTON());
    g.setColour (ChannelsList::COLOUR_CHANNELS_BUTTON_TEXT);
    // Splits the text that textForSlot() joined. In a button 200 wide the format column runs from
    // 120 to 180, ending just before the delete mark at 182. A text without the separator counts
    // wholly as the name, and no format is drawn.
    g.drawFittedText (text.upToFirstOccurrenceOf ("||", false, false), 15, 0, (int) (0.6 * w), h,
                      juce::Justification::centredLeft, 1, 0.8f);

    if (text.contains ("||"))
        g.drawFittedText (text.fromFirstOccurrenceOf ("||", false, false), (int) (0.6 * w), 0, (int) (0.3 * w), h,
                          juce::Justification::centred, 1, 0.8f);
}

//==============================================================================
juce::Font ChannelsList::FONT_CHANNELS_BUTTON()
{
    return juce::Font (GraphEditorPanelConsts::FONT_NAME_ARIAL, 14.0f, juce::Font::plain);
}

ChannelsList::ChannelsList (juce::ValueTree tree, int w, int rowH, bool instruments)
    : chainTree (std::move (tree)), instrumentSwitch (instruments), width (w), rowHeight (rowH)
{
    // Five rows exist even for a shorter chain. A row past the chain's slots has no child behind
    // it, so code that goes from a row to the tree must cope with an invalid slot.
    for (int i = 0; i < 5; ++i)
        addSlot();

    setSize (width, 5 * rowHeight);
    refreshFromTree();

    viewport.setViewedComponent (&content, false);
    viewport.setScrollBarThickness (10);
    viewport.setScrollBarsShown (true, false);
    viewport.setSize (width, 5 * rowHeight);
    addAndMakeVisible (viewport);

    // Listening starts last, so no callback can reach a pane that is only partly set up.
    chainTree.addListener (this);
}

ChannelsList::~ChannelsList()
{
    // Callbacks stop before anything is taken down. The buttons are released by hand because skin
    // is declared after them and so is destroyed first; they would otherwise still refer to it.
    chainTree.removeListener (this);
    menuTarget.reset();
    viewport.setViewedComponent (nullptr, false);
    releaseSlotButtons (buttons, *this);
}

juce::TextButton* ChannelsList::appendSlotButton (juce::Component& content, juce::OwnedArray<juce::TextButton>& buttons,
                                                  juce::MouseListener& listener, juce::Colour colour, juce::LookAndFeel& skin)
{
    auto* button = new juce::TextButton();
    content.addAndMakeVisible (button);
    button->setConnectedEdges (juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight);
    button->addMouseListener (&listener, false);
    buttons.add (button);
    // The button is already in the array, so names count from 1. Reordering moves the button but
    // keeps its name, so a name must not be read as a row index.
    button->setName (juce::String (buttons.size()));
    button->setColour (juce::TextButton::buttonColourId, colour);
    button->setLookAndFeel (&skin);
    return button;
}

void ChannelsList::releaseSlotButtons (juce::OwnedArray<juce::TextButton>& buttons, juce::MouseListener& listener)
{
    for (auto* button : buttons)
    {
        button->removeMouseListener (&listener);
        button->setLookAndFeel (nullptr);
    }

    buttons.clear();
}

juce::TextButton* ChannelsList::addSlot()
{
    return appendSlotButton (content, buttons, *this, COLOUR_CHANNELS_BUTTON_BG, skin);
}

juce::String ChannelsList::nameForSlot (const juce::ValueTree& slot)
{
    const auto plugin = slot.getChildWithName (FX::Ids::plugin);

    if (! plugin.isValid())
        return {};

    const auto name = plugin.getProperty (FX::Ids::name).toString();
    return FX::getBypassed (slot) ? "*" + name + "*" : name;
}

juce::String ChannelsList::textForSlot (const juce::ValueTree& slot)
{
    const auto plugin = slot.getChildWithName (FX::Ids::plugin);

    if (! plugin.isValid())
        return {};

    return nameForSlot (slot) + "||" + plugin.getProperty ("format").toString();
}

void ChannelsList::refreshFromTree()
{
    // Buttons are added but not removed here, which keeps the spare rows of a short chain on show.
    while (buttons.size() < chainTree.getNumChildren())
        addSlot();

    for (int i = 0; i < chainTree.getNumChildren(); ++i)
        buttons[i]->setButtonText (textForSlot (chainTree.getChild (i)));

    resized();
}

void ChannelsList::resized()
{
    // Keeping the full width on screen leaves no room for sideways movement. Vertically, half a
    // row may leave the content: with rows of 20 the top stops at -10, so the button's centre,
    // which picks the drop row, stays at 0 or below it on screen.
    constrainer.setMinimumOnscreenAmounts (rowHeight / 2, width, rowHeight / 2, width);

    for (int i = 0; i < buttons.size(); ++i)
        buttons[i]->setBounds (0, i * rowHeight, width, rowHeight);

    content.setSize (width, rowHeight * buttons.size());
}

//==============================================================================
void ChannelsList::mouseDown (const juce::MouseEvent& e)
{
    // The pane gets its own mouse events here too. For those the cast yields null and the index is
    // -1, so only events from a slot button pass.
    const int index = buttons.indexOf (dynamic_cast<juce::TextButton*> (e.eventComponent));

    if (index < 0)
        return;

    dragStartIndex = dropIndex = index;
    buttons[index]->toFront (false);
    dragger.startDraggingComponent (buttons[index], e.getEventRelativeTo (buttons[index]));
}

void ChannelsList::mouseDrag (const juce::MouseEvent& e)
{
    auto* button = dynamic_cast<juce::TextButton*> (e.eventComponent);

    if (! buttons.contains (button))
        return;

    dragger.dragComponent (button, e.getEventRelativeTo (button), &constrainer);
    dropIndex = getNewIndexFromDrag (button->getY() + button->getHeight() / 2);
}

void ChannelsList::mouseUp (const juce::MouseEvent& e)
{
    const int index = buttons.indexOf (dynamic_cast<juce::TextButton*> (e.eventComponent));

    if (index < 0)
        return;

    if (e.mouseWasClicked())
    {
        clickedOn (index, e);
        return;
    }

    // The end of a drag: the slot moves to the row it was dropped on. Rows past the chain's
    // slots hold no slot, so a drop there lands on the last slot.
    const int numSlots = chainTree.getNumChildren();
    // Fetched before the array is reordered below; afterwards this index holds another button.
    auto* dragged = buttons[dragStartIndex];

    // With three slots and five rows, a drop on row 4 becomes slot 2. A button from a spare row
    // has no child to move, so its index is left as it is and the tree stays untouched.
    if (dragStartIndex < numSlots)
        dropIndex = juce::jlimit (0, numSlots - 1, dropIndex);

    juce::Desktop::getInstance().getAnimator().animateComponent (dragged, { 0, rowHeight * dropIndex, width, rowHeight },
                                                                 1.0f, 100, false, 1.0, 1.0);

    if (dragStartIndex < numSlots && dropIndex != dragStartIndex)
    {
        // The buttons follow first, so the tree's callbacks already find them in their rows.
        buttons.move (dragStartIndex, dropIndex);
        chainTree.moveChild (dragStartIndex, dropIndex, nullptr);
    }

    // Needed even when nothing moved: the drag may have slid other rows aside, and the layout done
    // by this call puts them back in their places.
    refreshFromTree();
}

void ChannelsList::clickedOn (int index, const juce::MouseEvent& e)
{
    auto* button = buttons[index];
    const int x = e.getEventRelativeTo (button).x;
    auto slot = chainTree.getChild (index);

    if (x > width - deleteMarkWidth)
    {
        // Only the slot's children go. The slot itself stays in the chain, so the following slots
        // keep their indices.
        if (slot.isValid())
            slot.removeAllChildren (nullptr);

        return;
    }

    // This test comes before the plug-in test so that a command-click opens the menu on a filled
    // slot as well. An invalid slot has no children and also ends up here.
    if (slot.getNumChildren() == 0 || e.mods.isCommandDown())
    {
        showPluginMenu (button);
        return;
    }

    if (slot.getChildWithName (FX::Ids::plugin).isValid())
    {
        if (e.mods.isAltDown())
            MixerSoloMute::setUserBypassed (slot, ! MixerSoloMute::isUserBypassed (slot));
        else
            FX::setEditorVisible (slot, ! FX::getEditorVisible (slot));
    }
}

// Walks the rows from the top with r as the next free one, leaving a gap where y lies and sliding
// every other button into the rows around it. With rows of 20, button 0 dragged to y = 50 sends
// buttons 1 and 2 to rows 0 and 1; then r covers 40 to 60, so the result is 2 and buttons 3 and 4
// stay in rows 3 and 4.
int ChannelsList::getNewIndexFromDrag (int y)
{
    juce::Rectangle<int> r (0, 0, width, rowHeight);
    int result = -1;

    for (int i = 0; i < buttons.size(); ++i)
    {
        if (r.contains (0, y))
        {
            result = r.getY() / juce::jmax (rowHeight, 1);
            r.translate (0, rowHeight);
        }

        if (i != dragStartIndex)
        {
            juce::Desktop::getInstance().getAnimator().animateComponent (buttons[i], r, 1.0f, 100, false, 1.0, 1.0);
            r.translate (0, rowHeight);
        }
    }

    // No row matched when the centre lies below the rows passed so far, as when the first button
    // is dragged to the bottom; the free row is then the last one.
    return result >= 0 ? result : buttons.size() - 1;
}

//==============================================================================
juce::PopupMenu ChannelsList::createPluginMenu (bool instruments, juce::OwnedArray<juce::PluginDescription>& builtIns)
{
    KorvanthellPluginFormat format (instruments);
    format.findAllTypesForFile (builtIns, {});

    juce::PopupMenu menu;
    auto* tracker = PresetsTracker::getInstance();

    for (int i = 0; i < builtIns.size(); ++i)
    {
        // An item's id is its position in builtIns plus the base, so the array must stay unchanged
        // until the choice is resolved in addChosenPlugin().
        const auto& name = builtIns[i]->name;
        const bool othersShared = tracker != nullptr && ! tracker->accessPresets (false, name).empty();

        if (othersShared)
            menu.addColouredItem (firstBuiltInMenuId + i, name, juce::Colour (59, 200, 100));
        else
            menu.addItem (firstBuiltInMenuId + i, name);
    }

    menu.addSeparator();
    menu.addSeparator();

    if (auto* manager = PluginsManager::getInstance())
        manager->add3rdPartyPluginsToMenu (menu);

    return menu;
}

void ChannelsList::addChosenPlugin (juce::ValueTree chain, int slotIndex, int result,
                                    const juce::OwnedArray<juce::PluginDescription>& builtIns)
{
    // 0 is what the menu reports when it is dismissed without a choice.
    if (result == 0 || result == 1)
        return;

    std::unique_ptr<juce::PluginDescription> chosen;

    // With four built-ins the ids 100000 to 100003 belong to them, and 100002 picks builtIns[2].
    // Any other id is looked up by the manager that added the external items.
    if (result >= firstBuiltInMenuId && result < firstBuiltInMenuId + builtIns.size())
        chosen = std::make_unique<juce::PluginDescription> (*builtIns[result - firstBuiltInMenuId]);
    else if (auto* manager = PluginsManager::getInstance())
        chosen = manager->getChosenType (result);

    if (chosen == nullptr)
        return;

    // The slot index counts the chain's own slots, so the plug-in goes into the chain itself
    // (a parent tree, such as a sampler preset, has other children at those indices).
    if (auto xml = chosen->createXml())
        FX::addFxToChain (chain, *xml, slotIndex, false, true);
}

void ChannelsList::showPluginMenuFor (juce::ValueTree chain, int slotIndex, bool instruments, juce::Component* target,
                                      int standardItemHeight, std::function<void()> done)
{
    // The menu is answered after this function has returned, so the callback shares ownership of
    // the descriptions; a local array would be gone by then.
    auto builtIns = std::make_shared<juce::OwnedArray<juce::PluginDescription>>();
    auto menu = createPluginMenu (instruments, *builtIns);

    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (target)
                                                  .withStandardItemHeight (standardItemHeight),
                        [chain, slotIndex, builtIns, done = std::move (done)] (int result)
                        {
                            addChosenPlugin (chain, slotIndex, result, *builtIns);

                            // Runs after a dismissed menu too, so callers can rely on it for
                            // cleaning up.
                            if (done)
                                done();
                        });
}

void ChannelsList::showPluginMenu (juce::Component* button)
{
    if (button == nullptr)
        return;

    const int slotIndex = buttons.indexOf (dynamic_cast<juce::TextButton*> (button));
    const auto area = getLocalArea (button, button->getLocalBounds());

    // The button lies inside the scrolled content, so its area is converted to the pane's
    // coordinates. The menu is aimed at a strip one pixel high at the button's top edge, which
    // lives until the menu closes.
    menuTarget = std::make_unique<juce::Component>();
    menuTarget->setBounds (0, area.getY(), area.getWidth(), 1);
    addAndMakeVisible (*menuTarget);

    // The pane can be deleted while the menu is open. The weak reference then turns null and the
    // cleanup is skipped, while the choice still reaches the chain.
    juce::WeakReference<ChannelsList> self (this);
    showPluginMenuFor (chainTree, slotIndex, instrumentSwitch, menuTarget.get(), button->getHeight(), [self]
    {
        if (auto* pane = self.get())
            pane->menuTarget.reset();
    });
}

//==============================================================================
bool ChannelsList::keepOneEmptySlot (juce::ValueTree& chain, const std::function<void()>& appendElement)
{
    for (const auto& slot : chain)
        if (! slot.getChildWithName (FX::Ids::plugin).isValid())
            return false;

    // The caller's button comes first, so it already exists when appending the slot fires the
    // tree's callbacks. In a chain of five filled slots the new one gets uid 6, set before it
    // joins the chain.
    appendElement();

    auto slot = FX::createDefaultFXTree();
    slot.setProperty (FX::Ids::uid, chain.getNumChildren() + 1, nullptr);
    chain.appendChild (slot, nullptr);
    return true;
}

// Also called when a plug-in is added inside a slot, since a listener hears changes in the whole
// subtree. Appending the fresh slot calls this again from within, and that inner call ends the
// recursion because it finds an empty slot.
void ChannelsList::valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&)
{
    refreshFromTree();

    if (keepOneEmptySlot (chainTree, [this] { addSlot(); }))
        resized();
}
