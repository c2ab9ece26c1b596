/*
 * Keeps a list of tickable items, shows them in an asynchronous popup menu and reports each choice
 * to the listeners. A mouse press or the return key goes through openMenuIfInactive() to
 * showPopup(); the menu's result comes back to popupMenuFinishedCallback(), which changes the
 * ticks and calls handleAsyncUpdate() directly. The caption lives in a label made by the
 * look-and-feel, so until a look with the needed methods is found there is no label and nothing is
 * painted. menuActive spans the time from opening to callback and keeps a second menu from
 * opening.
 */
#include "client/ui/kit/lists/KVMulticheckedComboBox.h"

#include "client/ui/kit/KVAppColours.h"

namespace
{
    juce::Image orangeArrowDown()
    {
        // Drawn once, on first use, at 20 by 12 and scaled down to 11 by 6; later calls share the
        // same picture.
        static const juce::Image image = []
        {
            juce::Image picture (juce::Image::ARGB, 20, 12, true);
            juce::Graphics g (picture);
            juce::Path arrow;
            arrow.addTriangle (0.0f, 0.0f, 20.0f, 0.0f, 10.0f, 12.0f);
            g.setColour (juce::Colour (0xffff9042));
            g.fillPath (arrow);
            return picture.rescaled (11, 6, juce::Graphics::mediumResamplingQuality);
        }();
        return image;
    }
}

KVMulticheckedComboBox::KVMulticheckedComboBox (const juce::String& name)
    : juce::Component (name), noChoicesMessage (TRANS ("(no choices)"))
{
    setRepaintsOnMouseActivity (true);
    // Tries to make the label at once. If the current look lacks the methods, label stays null
    // until a change of look, colour or parent brings a suitable one, so the other methods check
    // it.
    lookAndFeelChanged();
}

KVMulticheckedComboBox::~KVMulticheckedComboBox()
{
    // This closes the application's other open popup menus too. The callback of this box's menu
    // holds a SafePointer, which is null by the time the box is gone.
    if (menuActive)
        juce::PopupMenu::dismissAllActiveMenus();
    label.reset();
}

void KVMulticheckedComboBox::addItem (const juce::String& text, int itemId, int group)
{
    // ID 0 is refused because the menu reports 0 when it closes without a choice; an empty name is
    // refused because it marks a separator.
    if (itemId == 0 || text.isEmpty())
        return;

    // A separator is stored only when another item follows it, so the list never starts or ends
    // with one, and repeated requests give a single line.
    if (separatorPending)
    {
        separatorPending = false;
        items.push_back ({});
    }
    items.push_back ({ text, itemId, false, group });
}

void KVMulticheckedComboBox::addSeparator()
{
    separatorPending = ! items.empty();
}

int KVMulticheckedComboBox::getNumItems() const
{
    return (int) std::count_if (items.begin(), items.end(), [] (const Item& i) { return i.isReal(); });
}

bool KVMulticheckedComboBox::selectIfEnabled (int index)
{
    // The index counts real items only. With A, a separator and B, index 1 means B, since the
    // separator fails isReal() before index is decreased. Listeners are not called.
    for (auto& item : items)
        if (item.isReal() && index-- == 0)
        {
            item.ticked = ! item.ticked;
            return true;
        }
    return false;
}

void KVMulticheckedComboBox::setTextWhenNothingSelected (const juce::String& text)
{
    if (text != textWhenNothingSelected)
    {
        textWhenNothingSelected = text;
        repaint();
    }
}

std::vector<juce::uint64> KVMulticheckedComboBox::getSelectedIds() const
{
    std::vector<juce::uint64> ids;
    for (const auto& item : items)
        if (item.isReal() && item.ticked)
            ids.push_back ((juce::uint64) (juce::int64) item.itemId);
    return ids;
}

void KVMulticheckedComboBox::addListener (Listener* listener)
{
    // Adding a listener twice keeps one entry, so it is called once for each change.
    if (listener != nullptr)
        listeners.addIfNotAlreadyThere (listener);
}

void KVMulticheckedComboBox::removeListener (Listener* listener)
{
    listeners.removeFirstMatchingValue (listener);
}

void KVMulticheckedComboBox::setTooltip (const juce::String& text)
{
    juce::SettableTooltipClient::setTooltip (text);
    if (label != nullptr)
        label->setTooltip (text);
}

juce::String KVMulticheckedComboBox::getTooltip()
{
    return label != nullptr ? label->getTooltip() : juce::SettableTooltipClient::getTooltip();
}

void KVMulticheckedComboBox::addItemsToMenu (juce::PopupMenu& menu) const
{
    for (const auto& item : items)
    {
        if (item.isReal())
            menu.addItem (item.itemId, item.name, true, item.ticked);
        else
            menu.addSeparator();
    }

    // A disabled line stands in for an empty list; as it can't be chosen, its ID never comes back
    // as a result.
    if (items.empty())
        menu.addItem (1, noChoicesMessage, false, false);
}

void KVMulticheckedComboBox::showPopup()
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (&getLookAndFeel());
    addItemsToMenu (menu);

    // The menu outlives this call and may outlive the box, so the callback gets a pointer that
    // turns null when the box is deleted.
    juce::Component::SafePointer<KVMulticheckedComboBox> self (this);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this)
                                                  .withMinimumWidth (getWidth())
                                                  .withMaximumNumColumns (1)
                                                  .withStandardItemHeight (label != nullptr ? label->getHeight() : 0),
                        [self] (int result) { popupMenuFinishedCallback (result, self.getComponent()); });
}

void KVMulticheckedComboBox::popupMenuFinishedCallback (int result, KVMulticheckedComboBox* box)
{
    if (box == nullptr)
        return;

    // Cleared before the result is looked at, so that the box can open again after a menu closed
    // without a choice.
    box->menuActive = false;
    if (result == 0)
        return;

    // Searching from the end means that, of items sharing an ID, the last one added is changed.
    auto chosen = std::find_if (box->items.rbegin(), box->items.rend(), [result] (const Item& i) { return i.itemId == result; });
    if (chosen == box->items.rend())
        return;

    const int group = chosen->group;
    // Read before the loop below, which clears the chosen item's tick together with the rest of
    // its group. In group 2, choosing a ticked item leaves the group empty; in group -2 it stays
    // ticked.
    const bool wasTicked = chosen->ticked;
    if (group == 0)
    {
        chosen->ticked = ! wasTicked;
    }
    else
    {
        for (auto& item : box->items)
            if (item.group == group)
                item.ticked = false;
        // Above 0 the chosen item toggles (at most one ticked); below 0 it is ticked (exactly one).
        chosen->ticked = group > 0 ? ! wasTicked : true;
    }

    box->handleAsyncUpdate();
}

void KVMulticheckedComboBox::handleAsyncUpdate()
{
    // A listener may remove listeners or delete the box. Going backwards with a fresh size check
    // copes with a shrinking list, and the weak reference ends the loop before a deleted box is
    // touched.
    juce::WeakReference<KVMulticheckedComboBox> self (this);
    for (int i = listeners.size(); --i >= 0;)
    {
        if (i >= listeners.size())
            continue;
        listeners.getUnchecked (i)->comboBoxChanged (this);
        if (self == nullptr)
            return;
    }
}

void KVMulticheckedComboBox::labelTextChanged (juce::Label*)
{
    // Caption edits are reported later from the message loop, so several quick changes can merge
    // into one call.
    triggerAsyncUpdate();
}

void KVMulticheckedComboBox::enablementChanged()          { repaint(); }
void KVMulticheckedComboBox::focusGained (FocusChangeType) { repaint(); }
void KVMulticheckedComboBox::focusLost (FocusChangeType)   { repaint(); }
void KVMulticheckedComboBox::colourChanged()              { lookAndFeelChanged(); }
void KVMulticheckedComboBox::parentHierarchyChanged()     { lookAndFeelChanged(); }

void KVMulticheckedComboBox::lookAndFeelChanged()
{
    repaint();
    auto* look = dynamic_cast<LookAndFeelMethods*> (&getLookAndFeel());
    // A look without the combo box methods leaves the present label, if there is one, in place.
    if (look == nullptr)
        return;

    std::unique_ptr<juce::Label> fresh (look->createComboBoxTextBox (*this));
    // The new label takes over the caption, tooltip and editing state, or a change of skin would
    // lose them.
    if (label != nullptr)
    {
        fresh->setEditable (label->isEditable());
        fresh->setJustificationType (label->getJustificationType());
        fresh->setTooltip (label->getTooltip());
        fresh->setText (label->getText(), juce::dontSendNotification);
        label->removeListener (this);
        label->removeMouseListener (this);
    }

    label = std::move (fresh);
    addAndMakeVisible (*label);
    // With an editable caption the label's editor takes the keyboard focus, so the box itself must
    // not.
    setWantsKeyboardFocus (! label->isEditable());
    label->addListener (this);
    // Presses on the label reach the box's own mouse methods, with the label as eventComponent.
    label->addMouseListener (this, false);

    label->setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    label->setColour (juce::Label::textColourId, findColour (juce::ComboBox::textColourId));
    label->setColour (juce::TextEditor::textColourId, findColour (juce::ComboBox::textColourId));
    label->setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    label->setColour (juce::TextEditor::highlightColourId, findColour (juce::TextEditor::highlightColourId));
    label->setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    resized();
}

void KVMulticheckedComboBox::resized()
{
    if (getWidth() > 0 && getHeight() > 0 && label != nullptr)
        if (auto* look = dynamic_cast<LookAndFeelMethods*> (&getLookAndFeel()))
            look->positionComboBoxText (*this, *label);
}

void KVMulticheckedComboBox::paint (juce::Graphics& g)
{
    auto* look = dynamic_cast<LookAndFeelMethods*> (&getLookAndFeel());
    if (look == nullptr || label == nullptr)
        return;   // no skin yet: nothing to draw with

    // Everything right of the label is the button area handed to the look.
    const int r = label->getRight();
    look->drawComboBox (g, getWidth(), getHeight(), isButtonDown, r, 0, getWidth() - r, getHeight(), *this);

    if (textWhenNothingSelected.isNotEmpty() && label->getText().isEmpty() && ! label->isBeingEdited())
    {
        const auto font = label->getFont();
        g.setColour (findColour (juce::ComboBox::textColourId).withMultipliedAlpha (0.5f));
        g.setFont (font);
        const auto area = label->getBounds().reduced (juce::jmin (2, label->getWidth() / 2), juce::jmin (1, label->getHeight() / 2));
        // As many lines as fit are allowed, but at least one: a label 40 high with a font 15 high
        // gives two.
        g.drawFittedText (textWhenNothingSelected, area, label->getJustificationType(),
                          juce::jmax (1, (int) ((float) label->getHeight() / font.getHeight())));
    }
}

void KVMulticheckedComboBox::openMenuIfInactive()
{
    if (! menuActive)
    {
        menuActive = true;
        showPopup();
    }
}

bool KVMulticheckedComboBox::keyPressed (const juce::KeyPress& key)
{
    if (key == juce::KeyPress (juce::KeyPress::returnKey))
    {
        openMenuIfInactive();
        return true;
    }
    return false;
}

// Claims the arrow keys while they are held, so that they are not passed on to the parent.
bool KVMulticheckedComboBox::keyStateChanged (bool isKeyDown)
{
    return isKeyDown && (juce::KeyPress::isKeyCurrentlyDown (juce::KeyPress::upKey)
                          || juce::KeyPress::isKeyCurrentlyDown (juce::KeyPress::leftKey)
                          || juce::KeyPress::isKeyCurrentlyDown (juce::KeyPress::downKey)
                          || juce::KeyPress::isKeyCurrentlyDown (juce::KeyPress::rightKey));
}

void KVMulticheckedComboBox::mouseDown (const juce::MouseEvent& e)
{
    // Drag events now repeat while the button is held, first every 300 ms and, once the mouse has
    // really moved, every 50 ms.
    beginDragAutoRepeat (300);
    isButtonDown = isEnabled() && ! e.mods.isPopupMenu();
    // A press on an editable label is left to the label, for editing; on a fixed one it opens the
    // menu.
    if (isButtonDown && (e.eventComponent == this || (label != nullptr && ! label->isEditable())))
        openMenuIfInactive();
}

void KVMulticheckedComboBox::mouseDrag (const juce::MouseEvent& e)
{
    if (! e.mouseWasDraggedSinceMouseDown())
        return;
    beginDragAutoRepeat (50);
    if (isButtonDown)
        openMenuIfInactive();
}

void KVMulticheckedComboBox::mouseUp (const juce::MouseEvent& e)
{
    if (! isButtonDown)
        return;

    isButtonDown = false;
    repaint();
    // The event may come from the label, so its position is first converted to the box's
    // coordinates.
    const auto inBox = getLocalBounds().contains (e.getEventRelativeTo (this).getPosition());
    if (inBox && (e.eventComponent == this || (label != nullptr && ! label->isEditable())))
        openMenuIfInactive();
}

KVMulticheckedComboBoxLookAndFeel::KVMulticheckedComboBoxLookAndFeel (bool arrowImage) : useArrowImage (arrowImage)
{
}

void KVMulticheckedComboBoxLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int bx, int by, int bw, int bh,
                                                      KVMulticheckedComboBox&)
{
    drawSquareBox (g, width, height, bx, by, bw, bh, ! useArrowImage);
    // The picture is 11 by 6, so it ends 10 pixels before the right edge and is centred in height.
    if (useArrowImage)
        g.drawImageAt (orangeArrowDown(), bx + bw - 10 - 11, (bh - 6) / 2);
}

juce::Font KVMulticheckedComboBoxLookAndFeel::getComboBoxFont (KVMulticheckedComboBox&)
{
    return getFont();
}

juce::Label* KVMulticheckedComboBoxLookAndFeel::createComboBoxTextBox (KVMulticheckedComboBox&)
{
    return new juce::Label ({}, {});
}

void KVMulticheckedComboBoxLookAndFeel::positionComboBoxText (KVMulticheckedComboBox& box, juce::Label& label)
{
    // Leaves a nearly square button area at the right: in a box of 200 by 24 the label is 179 wide
    // and ends at 180, leaving 20.
    label.setBounds (1, 1, box.getWidth() - box.getHeight() + 3, box.getHeight() - 2);
    label.setFont (getComboBoxFont (box));
}
