/*
 * Shows an effect chain as a list, one row for each child of a shared value tree; a row is a slot
 * that may be empty. Where a click lands decides what it does: the left strip toggles bypass, the
 * right button opens the row's menu, and the part between offers effects for an empty slot. Menus
 * and clicks write to the tree, whose callbacks then ask for a repaint, so the tree remains the
 * one source of what is drawn. Listeners hear of effects added or removed through the menus and of
 * selection changes. Dragging a row reorders the tree's children.
 */
#include "plugin/ui/editor/FxListBox.h"

#include "plugin/host/FXTree.h"
#include "plugin/host/KorvanthellPluginFormat.h"
#include "plugin/presets/PresetsTracker.h"

namespace
{
    // Marks a drag as one of these rows; the row number follows it, as in DragFxListBoxRow2.
    const juce::String dragPrefix ("DragFxListBoxRow");
}

FxListBox::FxListBox (juce::ValueTree fxChain) : juce::ListBox ("FxListBox"), tree (std::move (fxChain))
{
    setColour (selectedRowFillColourId, juce::Colour (44, 44, 44));
    setColour (rowFillColourId, juce::Colour (44, 44, 44));
    setColour (selectedRowOutlineColourId, juce::Colour (46, 46, 46));
    setColour (rowOutlineColourId, juce::Colour (64, 64, 64));
    setColour (selectedRowTextColourId, juce::Colour (255, 255, 255));
    setColour (rowTextColourId, juce::Colour (187, 187, 187));

    setModel (this);
    setOutlineThickness (0);
    // Both scroll bars are hidden, but scrolling without them stays allowed in both directions.
    getViewport()->setScrollBarsShown (false, false, true, true);
    // A value tree is a handle to shared data, so changes made to the chain through other handles
    // are heard here too.
    tree.addListener (this);
}

FxListBox::~FxListBox()
{
    // The list is its own model and listens to the tree; both ties are cut before its members go.
    tree.removeListener (this);
    setModel (nullptr);
}

void FxListBox::setFont (const juce::Font& f)
{
    if (f != font)
    {
        font = f;
        repaint();
    }
}

void FxListBox::setBypassButtonImages (const juce::Image& bypassed, const juce::Image& active)
{
    if (bypassed != bypassedImage || active != activeImage)
    {
        bypassedImage = bypassed;
        activeImage = active;
        repaint();
    }
}

void FxListBox::setFxButtonImage (const juce::Image& image)
{
    if (image != fxButtonImage)
    {
        fxButtonImage = image;
        repaint();
    }
}

void FxListBox::addListener (Listener* listener)
{
    // Null is ignored, and a listener added twice is still told once.
    if (listener != nullptr)
        listeners.addIfNotAlreadyThere (listener);
}

void FxListBox::setFxContainerBypassed (bool bypassed)
{
    containerBypassed = bypassed;
    repaint();
}

bool FxListBox::hasFx (int row) const
{
    // A row out of range gives an invalid child, and looking inside that gives another, so the
    // answer is simply false.
    return tree.getChild (row).getChildWithName (FX::Ids::plugin).isValid();
}

bool FxListBox::isFxBypassed (int row) const
{
    return hasFx (row) && FX::getBypassed (tree.getChild (row));
}

juce::String FxListBox::getFxName (int row) const
{
    // A slot whose plug-in is not installed here keeps it in the preset; the row names it.
    if (! hasFx (row))
    {
        const auto missing = FX::getMissingPluginName (tree.getChild (row));
        return missing.isNotEmpty() ? missing + " (not installed)" : juce::String();
    }

    // Both endings are six characters long: Reverb64.qbx loses 64.qbx and is shown as Reverb.qbx.
    auto name = tree.getChild (row).getChildWithName (FX::Ids::plugin)[FX::Ids::name].toString();
    // The maker's own bundles carry their word size in the file name; the list leaves it out.
    for (auto* bits : { "32.qbx", "64.qbx" })
        if (name.endsWith (bits))
            return name.dropLastCharacters (6) + ".qbx";
    return name;
}

//==============================================================================
int FxListBox::getNumRows()
{
    return tree.getNumChildren();
}

void FxListBox::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    // With the whole container bypassed, a selected row loses its highlighted fill and outline,
    // though its text keeps the selected colour.
    const bool hot = selected && ! containerBypassed;
    const auto area = juce::Rectangle<int> (width, height).toFloat();

    g.setColour (findColour (hot ? selectedRowFillColourId : rowFillColourId));
    g.fillRect (area);
    g.setColour (findColour (hot ? selectedRowOutlineColourId : rowOutlineColourId));
    g.drawRoundedRectangle (area, 3.0f, 1.0f);

    if (hasFx (row))
    {
        // A bypassed container shows the bypassed picture on filled rows without touching the
        // slots' own flags.
        const auto& image = (isFxBypassed (row) || containerBypassed) ? bypassedImage : activeImage;
        g.drawImageAt (image, 2, (height - image.getHeight()) / 2);
    }

    g.setFont (font);
    g.setColour (findColour (selected ? selectedRowTextColourId : rowTextColourId));
    // The 8 is a 4-pixel gap on each side. With a row 200 wide and both pictures 16 wide, the text
    // runs from 20 to 180, just where the right button starts.
    g.drawText (getFxName (row), bypassedImage.getWidth() + 4, 0,
                width - 8 - fxButtonImage.getWidth() - bypassedImage.getWidth(), height,
                juce::Justification::centredLeft, true);

    g.drawImageAt (fxButtonImage, width - fxButtonImage.getWidth() - 4, (height - fxButtonImage.getHeight()) / 2);
}

juce::PopupMenu FxListBox::buildRowMenu (int row) const
{
    juce::PopupMenu menu;
    menu.addItem (bypassItem, "Bypass fx", true, isFxBypassed (row));
    menu.addItem (deleteItem, "Delete fx", true, false);
    menu.addItem (showUiItem, "Show fx UI", true, false);
    return menu;
}

void FxListBox::handleRowMenuResult (int row, int result)
{
    // The menu answers later, and the slot may have gone by then.
    auto slot = tree.getChild (row);
    if (! slot.isValid())
        return;

    if (result == bypassItem)
    {
        FX::setBypassed (slot, ! FX::getBypassed (slot));
    }
    else if (result == deleteItem)
    {
        // The effect goes, the slot keeps its place.
        slot.removeAllChildren (nullptr);
        // Told after the slot has been emptied, so a listener that looks at the row finds no
        // effect there.
        for (auto* l : listeners)
            l->fxListPluginRemoved (row);
    }
    else if (result == showUiItem)
    {
        FX::setEditorVisible (slot, true);
    }
}

juce::OwnedArray<juce::PluginDescription> FxListBox::listBuiltInEffects()
{
    juce::OwnedArray<juce::PluginDescription> effects;
    KorvanthellPluginFormat format (true);
    format.findAllTypesForFile (effects, {});
    return effects;
}

juce::PopupMenu FxListBox::buildPluginMenu (const juce::OwnedArray<juce::PluginDescription>& effects) const
{
    juce::PopupMenu menu;
    // Building a menu does not bring the tracker into being; without one, the names are listed in
    // the normal colour.
    auto* tracker = PresetsTracker::getInstanceWithoutCreating();
    for (int i = 0; i < effects.size(); ++i)
    {
        const auto& name = effects[i]->name;
        // Effects that others have shared presets for stand out.
        if (tracker != nullptr && ! tracker->accessPresets (false, name).empty())
            menu.addColouredItem (firstPluginItem + i, name, juce::Colour (59, 200, 100));
        else
            menu.addItem (firstPluginItem + i, name);
    }
    return menu;
}

void FxListBox::handlePluginMenuResult (int row, int result, const juce::OwnedArray<juce::PluginDescription>& effects)
{
    // Undoes the numbering of buildPluginMenu(), so the effects must be the same array in the same
    // order. A dismissed menu returns 0 and is turned away by the check below.
    const auto index = result - firstPluginItem;
    if (result < firstPluginItem || ! juce::isPositiveAndBelow (index, effects.size()))
        return;

    if (auto xml = effects[index]->createXml())
    {
        // If the chain does not take the effect, listeners are not told of an addition.
        if (! FX::addFxToChain (tree, *xml, row, true, true).isValid())
            return;
        for (auto* l : listeners)
            l->fxListPluginAdded (row);
    }
}

void FxListBox::showMenuAt (juce::PopupMenu menu, int x, int y, std::function<void (int)> done)
{
    // A one-pixel strip at the click, as wide as the rows, for the menu to open under.
    menuTarget = std::make_unique<juce::Component>();
    addAndMakeVisible (*menuTarget);
    menuTarget->setBounds (x, y, getVisibleContentWidth(), 1);

    // The list can be deleted while the menu is open. The callbacks passed in hold a bare this, so
    // they may run only after this reference has been checked.
    juce::WeakReference<FxListBox> self (this);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (menuTarget.get()),
                        [self, done] (int result)
                        {
                            if (self == nullptr)
                                return;
                            self->menuTarget.reset();
                            done (result);
                        });
}

void FxListBox::listBoxItemClicked (int row, const juce::MouseEvent& event)
{
    // The event arrives in the row's coordinates; the zones and the menu position need the list's
    // own.
    const auto e = event.getEventRelativeTo (this);
    const auto x = e.x;
    const auto y = e.y;

    // With content 200 wide and a 16-pixel button, the zone starts beyond x = 182. On an empty row
    // the click falls through to the effect menu below.
    if (hasFx (row) && x > getVisibleContentWidth() - fxButtonImage.getWidth() - 2)
    {
        showMenuAt (buildRowMenu (row), x, y, [this, row] (int result) { handleRowMenuResult (row, result); });
        return;
    }

    // Right of the bypass strip, an empty slot opens the effect menu, while a filled one reacts
    // only to a click with Alt, which toggles bypass.
    if (x >= bypassedImage.getWidth() + 2)
    {
        if (! hasFx (row))
        {
            auto effects = std::make_shared<juce::OwnedArray<juce::PluginDescription>> (listBuiltInEffects());
            // Shared with the callback, because the menu outlives this call and its result is an
            // index into this very array.
            showMenuAt (buildPluginMenu (*effects), 0, y,
                        [this, row, effects] (int result) { handlePluginMenuResult (row, result, *effects); });
        }
        else if (event.mods.isAltDown())
        {
            auto slot = tree.getChild (row);
            FX::setBypassed (slot, ! FX::getBypassed (slot));
        }
        return;
    }

    if (hasFx (row))
    {
        auto slot = tree.getChild (row);
        FX::setBypassed (slot, ! FX::getBypassed (slot));
    }
}

void FxListBox::listBoxItemDoubleClicked (int row, const juce::MouseEvent& event)
{
    // Clicks on the right button already open the row's menu, so a double click there leaves the
    // effect's window alone.
    if (event.getEventRelativeTo (this).x > getVisibleContentWidth() - fxButtonImage.getWidth() - 2)
        return;

    if (hasFx (row))
    {
        auto slot = tree.getChild (row);
        FX::setEditorVisible (slot, ! FX::getEditorVisible (slot));
    }
}

void FxListBox::selectedRowsChanged (int lastRowSelected)
{
    for (auto* l : listeners)
        l->fxListSelectedRowsChanged (lastRowSelected);
}

juce::var FxListBox::getDragSourceDescription (const juce::SparseSet<int>& rows)
{
    // Only the first selected row is carried, so a drag moves one slot.
    return dragPrefix + juce::String (rows.isEmpty() ? 0 : rows[0]);
}

bool FxListBox::isInterestedInDragSource (const SourceDetails& details)
{
    return details.description.isString() && details.description.toString().startsWith (dragPrefix);
}

void FxListBox::moveRow (int source, int target)
{
    // The source was parsed from the drag's text, of which only the prefix has been checked.
    if (! juce::isPositiveAndBelow (source, tree.getNumChildren()))
        return;
    // An insertion index past the moved row's own place lands one further once it is out.
    auto destination = target > source ? target - 1 : target;
    // With four rows, dragging row 0 to the end gives target 4 and destination 3; dragging row 1
    // to target 2 gives 1, its own place, and nothing moves. A target of -1, from a drop outside
    // the rows, becomes 0.
    destination = juce::jlimit (0, tree.getNumChildren() - 1, destination);
    if (destination != source)
        tree.moveChild (source, destination, nullptr);
    repaint();
}

void FxListBox::itemDropped (const SourceDetails& details)
{
    const auto source = details.description.toString().getTrailingIntValue();
    const auto target = getInsertionIndexForPosition (details.localPosition.x, details.localPosition.y);
    moveRow (source, target);
}

void FxListBox::postRepaint()
{
    // The repaint runs from the message queue after the tree change has returned; the safe pointer
    // skips it if the list has been deleted meanwhile.
    juce::Component::SafePointer<FxListBox> self (this);
    juce::MessageManager::callAsync ([self] { if (self != nullptr) self->repaint(); });
}

void FxListBox::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& property)
{
    if (property == FX::Ids::isBypassed)
        postRepaint();
}

void FxListBox::valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&)
{
    // The tree also reports changes below its direct children, so an effect put into an existing
    // slot arrives here as well as a new slot.
    postRepaint();
}

void FxListBox::valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int)
{
    postRepaint();
}
