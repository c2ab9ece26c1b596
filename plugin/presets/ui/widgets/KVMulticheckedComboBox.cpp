/*
 * Keeps items, separators included, in one list and derives the shown text, the selected ids and
 * the menu from it on demand. A mouse press builds the menu and opens it without blocking; the
 * chosen item's id comes back to popupMenuFinishedCallback, which updates the ticks by group and
 * then tells the listeners. The menuActive flag spans the time between opening and that callback,
 * so a second menu can't open meanwhile.
 */
#include "plugin/presets/ui/widgets/KVMulticheckedComboBox.h"

KVMulticheckedComboBox::KVMulticheckedComboBox (const juce::String& name)
    : juce::Component (name)
{
    // The border colour in paint depends on the mouse being over the box, so entering and leaving
    // must repaint it.
    setRepaintsOnMouseActivity (true);
}

KVMulticheckedComboBox::~KVMulticheckedComboBox() = default;

void KVMulticheckedComboBox::addItem (const juce::String& text, int id, int group)
{
    // Id 0 is refused because the menu returns 0 when it is dismissed.
    if (id == 0 || text.isEmpty())
        return;

    // The separator is added only together with the item after it, so none ends the list and
    // repeated addSeparator calls give just one. Adding to the vector can invalidate item pointers
    // handed out earlier.
    if (separatorPending)
    {
        separatorPending = false;
        items.push_back ({});
    }

    ItemInfo item;
    item.text = text;
    item.id = id;
    item.group = group;
    items.push_back (item);
    repaint();
}

void KVMulticheckedComboBox::addSeparator()
{
    separatorPending = ! items.empty();
}

int KVMulticheckedComboBox::getNumItems() const
{
    int n = 0;
    for (const auto& item : items)
        if (item.isRealItem())
            ++n;
    return n;
}

KVMulticheckedComboBox::ItemInfo* KVMulticheckedComboBox::getItemForIndex (int n)
{
    for (auto& item : items)
        if (item.isRealItem() && n-- == 0)
            return &item;
    return nullptr;
}

juce::Array<KVMulticheckedComboBox::ItemInfo*> KVMulticheckedComboBox::getItemsForGroup (int group)
{
    juce::Array<ItemInfo*> found;
    // Separators have group 0 as well, so asking for group 0 returns them along with the ungrouped
    // items.
    for (auto& item : items)
        if (item.group == group)
            found.add (&item);
    return found;
}

bool KVMulticheckedComboBox::selectIfEnabled (int n)
{
    auto* item = getItemForIndex (n);
    if (item == nullptr || ! item->enabled)
        return false;

    // Only this item changes: clearing the rest of its group and calling the listeners belong to
    // popupMenuFinishedCallback.
    item->ticked = ! item->ticked;
    repaint();
    return true;
}

void KVMulticheckedComboBox::setTextWhenNothingSelected (const juce::String& text)
{
    nothingSelectedText = text;
    repaint();
}

juce::Array<int> KVMulticheckedComboBox::getSelectedIds() const
{
    juce::Array<int> ids;
    for (const auto& item : items)
        if (item.isRealItem() && item.ticked)
            ids.add (item.id);
    return ids;
}

juce::String KVMulticheckedComboBox::getShownText() const
{
    juce::StringArray texts;
    for (const auto& item : items)
        if (item.isRealItem() && item.ticked)
            texts.add (item.text);
    return texts.isEmpty() ? nothingSelectedText : texts.joinIntoString (", ");
}

juce::PopupMenu KVMulticheckedComboBox::buildMenu() const
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (&getLookAndFeel());
    for (const auto& item : items)
    {
        if (item.isSeparator())
            menu.addSeparator();
        else if (item.heading)
            menu.addSectionHeader (item.text);
        else
            menu.addItem (item.id, item.text, item.enabled, item.ticked);
    }
    return menu;
}

void KVMulticheckedComboBox::showPopup()
{
    if (menuActive)
        return;

    menuActive = true;
    // forComponent watches the box and passes null to the callback if the box was deleted while
    // the menu was open.
    buildMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this)
                                                         .withMinimumWidth (getWidth())
                                                         .withStandardItemHeight (juce::jmax (16, getHeight())),
                               juce::ModalCallbackFunction::forComponent (popupMenuFinishedCallback, this));
}

void KVMulticheckedComboBox::popupMenuFinishedCallback (int result, KVMulticheckedComboBox* box)
{
    if (box == nullptr)
        return;

    // Cleared before the check for a dismissed menu; otherwise one dismissal would keep the box
    // from opening again.
    box->menuActive = false;
    if (result == 0)
        return;

    ItemInfo* chosen = nullptr;
    for (auto& item : box->items)
        if (item.id == result)
            chosen = &item;

    if (chosen == nullptr || ! chosen->enabled)
        return;

    if (chosen->group != 0)
    {
        // Read before the loop, which unticks the chosen item along with its group. In group 3,
        // choosing a ticked item leaves the group empty; in group -3 it stays ticked.
        const bool wasTicked = chosen->ticked;
        for (auto* member : box->getItemsForGroup (chosen->group))
            member->ticked = false;
        // A negative group always keeps the chosen item; a positive one lets it go again.
        chosen->ticked = chosen->group < 0 ? true : ! wasTicked;
    }
    else
    {
        chosen->ticked = ! chosen->ticked;
    }

    box->handleAsyncUpdate();
}

// Runs at once, within the caller's call, despite its name. The repaint comes first because a
// listener may delete the box; the checker then ends the loop without touching it again.
void KVMulticheckedComboBox::handleAsyncUpdate()
{
    repaint();
    juce::Component::BailOutChecker checker (this);
    listeners.callChecked (checker, [this] (Listener& l) { l.comboBoxChanged (this); });
}

void KVMulticheckedComboBox::paint (juce::Graphics& g)
{
    auto area = getLocalBounds();
    g.fillAll (juce::Colours::white);
    g.setColour (isMouseOver (true) ? juce::Colour (0xff3fa3ce) : juce::Colour (0xffd8d8d8));
    g.drawRect (area, 1);

    juce::Font font (15.0f);
    if (auto* skin = dynamic_cast<KVMulticheckedComboBoxLookAndFeel*> (&getLookAndFeel()))
        font = skin->getPopupMenuFont();

    const bool nothing = getSelectedIds().isEmpty();
    g.setFont (font);
    g.setColour (nothing ? juce::Colour (185, 185, 185) : juce::Colour (51, 51, 51));
    // The arrow takes a square at the right end, at most 20 pixels wide, and the text gives up
    // that width. At height 28 the triangle is 20 - 2 * 6 = 8 pixels wide.
    const int arrowWidth = juce::jmin (20, area.getHeight());
    g.drawFittedText (getShownText(), area.reduced (5, 0).withTrimmedRight (arrowWidth), juce::Justification::centredLeft, 1);

    juce::Path arrow;
    const auto arrowArea = area.removeFromRight (arrowWidth).toFloat().reduced (6.0f, (float) area.getHeight() * 0.38f);
    arrow.addTriangle (arrowArea.getX(), arrowArea.getY(), arrowArea.getRight(), arrowArea.getY(),
                       arrowArea.getCentreX(), arrowArea.getBottom());
    g.setColour (juce::Colour (120, 120, 120));
    g.fillPath (arrow);
}

void KVMulticheckedComboBox::mouseDown (const juce::MouseEvent&)
{
    if (isEnabled())
        showPopup();
}
