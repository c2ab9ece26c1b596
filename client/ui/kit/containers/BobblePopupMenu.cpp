/*
 * Builds and paints a speech-bubble menu whose items are text buttons. addItem creates, styles and
 * sizes a button but leaves its position to the caller, and paint draws the dividers from wherever
 * the buttons then stand. Clicks go to the one listener the buttons share, while the menu's own
 * buttonClicked does nothing. The menu owns its buttons and the companion component; the anchor is
 * only pointed to.
 */
#include "client/ui/kit/containers/BobblePopupMenu.h"

#include <stdexcept>

namespace
{
    // Called from the initialiser list, so a null anchor ends construction before the
    // constructor's body installs the look.
    juce::Component* checkedAnchor (juce::Component* anchor)
    {
        if (anchor == nullptr)
            throw std::invalid_argument ("BobblePopupMenu needs an anchor component");
        return anchor;
    }
}

BobblePopupMenu::BobblePopupMenu (const juce::String& name, juce::Component* anchorComponent)
    : juce::Component (name),
      companion (std::make_unique<juce::Component>()),
      anchor (checkedAnchor (anchorComponent))
{
    setLookAndFeel (&look);
    setColour (bubbleColourId, juce::Colour (0xFF222222));
    setColour (itemTextColourId, juce::Colour (0xFFB9B9B9));
}

BobblePopupMenu::~BobblePopupMenu()
{
    // The array holds plain pointers and deletes nothing itself, so each button is detached and
    // deleted by hand.
    for (auto* button : buttons)
    {
        removeChildComponent (button);
        delete button;
    }
    buttons.clear();
    companion.reset();
    setLookAndFeel (nullptr);
}

void BobblePopupMenu::addItem (const juce::String& caption, const juce::String& givenId)
{
    for (auto* existing : buttons)
        if (existing->getName() == givenId)
            return;

    // In a menu named "share", the third item added with an empty id becomes "share2".
    const auto id = givenId.isEmpty() ? getName() + juce::String (buttons.size()) : givenId;

    auto* button = new juce::TextButton (id);
    button->setButtonText (caption);
    addAndMakeVisible (button);
    button->setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
    // The colour is read now, so changing itemTextColourId on the menu later does not reach the
    // items it already has.
    button->setColour (juce::TextButton::textColourOffId, findColour (itemTextColourId));
    if (listener != nullptr)
        button->addListener (listener);

    // The height, 28 with the default padding, is set before the width is fitted, because the fit
    // goes by it. The 70 is only a starting width that the fit replaces; the padding is then added
    // on both sides.
    button->setSize (70, 2 * itemPadding + itemTextHeight);
    button->changeWidthToFitText();
    button->setSize (button->getWidth() + 2 * itemPadding, button->getHeight());

    // The new button is not in the array yet, so getLast() is the item above it, or null for the
    // first. Adding to the old flags keeps a middle item joined at its top as well.
    if (auto* last = buttons.getLast())
    {
        last->setConnectedEdges (last->getConnectedEdgeFlags() | juce::Button::ConnectedOnBottom);
        button->setConnectedEdges (juce::Button::ConnectedOnTop);
    }

    buttons.add (button);
}

void BobblePopupMenu::setListener (juce::Button::Listener* newListener)
{
    for (auto* button : buttons)
        button->removeListener (listener);

    // Replaced only after the old listener has been removed, as this field is the only record of
    // it. Items added later pick up the new one in addItem.
    listener = newListener;

    if (listener != nullptr)
        for (auto* button : buttons)
            button->addListener (listener);
}

void BobblePopupMenu::hide()
{
    setVisible (false);
    companion->setVisible (false);
    companion->toBack();
}

void BobblePopupMenu::mouseUp (const juce::MouseEvent&)
{
    hide();
}

float BobblePopupMenu::getArrowX() const
{
    const auto w = getWidth();
    // The value applies before paint turns a flipped bubble round. At width 200 and offset 40 a
    // flipped menu gets 20, which ends up near x = 180; an unflipped one gets 179.
    if (w > arrowOffset)
        return flipped ? (float) arrowOffset * 0.5f : (float) w - (float) arrowOffset * 0.5f - 1.0f;
    return (float) w * 0.5f;
}

void BobblePopupMenu::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth(), h = (float) getHeight(), m = (float) margin;
    if (w <= 2 * m || h <= 5 + 2 * m)
        return;

    // The framework draws no arrow whose tip lies beside the straight part of the edge, so
    // the tip is kept there: with no offset it sits by the corner instead of vanishing.
    const juce::Rectangle<float> bodyArea { m, m + 5.0f, w - 2 * m, h - 5.0f - 2 * m };
    // With no margin and a width of 100 the inset is 8.5, so the tip stays between 8.5 and 91.5.
    // The inner jmax keeps the upper limit from falling below the lower one in a narrow bubble.
    const auto inset = juce::jmin (bodyArea.getWidth() * 0.5f - 1.0f, 5.0f + 3.0f) + 0.5f;
    const auto tipX = juce::jlimit (bodyArea.getX() + inset, juce::jmax (bodyArea.getX() + inset, bodyArea.getRight() - inset),
                                    getArrowX());

    juce::Path bubble;
    // Always built with the arrow on top; the half turn below then maps x, y to about w - x, h -
    // y, which moves the arrow to the bottom.
    bubble.addBubble (bodyArea, { m, m, w - 2 * m, h - 2 * m }, { tipX, m }, 5.0f, 3.0f);

    // Upside down: the arrow hangs at the bottom.
    if (flipped)
        bubble.applyTransform (juce::AffineTransform::rotation (3.14f).translated (w, h));

    const auto body = findColour (bubbleColourId);
    g.setGradientFill (juce::ColourGradient (body.brighter (0.2f).withAlpha ((juce::uint8) 230), 0.0f, 0.0f,
                                             body.darker (0.25f).withAlpha ((juce::uint8) 230), 0.0f, h, false));
    g.fillPath (bubble);

    // Starts at 1 so the first item has no divider. A dark line with a lighter one beneath it
    // makes a groove along the item's top edge.
    for (int i = 1; i < buttons.size(); ++i)
    {
        const auto top = (float) buttons[i]->getY();
        g.setColour (juce::Colour (0xFF222222));
        g.drawLine (m, top - 1.0f, w - m, top - 1.0f);
        g.setColour (juce::Colour (0xFF444444));
        g.drawLine (m, top, w - m, top);
    }

    g.setColour (juce::Colour (0xFF111111));
    g.strokePath (bubble, juce::PathStrokeType (1.0f));
}
