/*
 * Shows an adapter's items as list rows inside a call-out box. launch() creates the menu, which is
 * its own list model: JUCE calls back into it for the row count, the row components and the
 * painting, and it passes those questions to the adapter. The adapter is held weakly, and
 * getNumRows() answers 0 once it has gone, so the row checks built on that count also guard each
 * use of the pointer.
 */
#include "plugin/ui/kit/ListBoxMenu.h"

ListBoxMenu::CComponentWrapper::CComponentWrapper (juce::Component& c) : item (&c)
{
    addAndMakeVisible (c);
}

void ListBoxMenu::CComponentWrapper::resized()
{
    // The wrapper does not own the item, so the pointer turns null if the adapter deletes it
    // first.
    if (item != nullptr)
        item->setBounds (getLocalBounds().withTrimmedLeft (5).withTrimmedRight (5));
}

void ListBoxMenu::ListBoxMenuLookAndFeel::drawImageButton (juce::Graphics& g, juce::Image* image, int, int, int imageW, int imageH,
                                                           const juce::Colour& overlayColour, float imageOpacity,
                                                           juce::ImageButton& button)
{
    g.fillAll (juce::Colours::transparentBlack);

    if (image == nullptr)
        return;

    // The position passed in is ignored: the image is placed flush right. A 16-pixel image in a
    // 24-pixel button starts at y = 4.
    const juce::Rectangle<int> area (button.getWidth() - imageW, std::abs (button.getHeight() - imageH) / 2, imageW, imageH);
    const auto placement = juce::RectanglePlacement::xRight | juce::RectanglePlacement::yMid;

    // An opaque overlay would cover the image completely, so the image itself is drawn only under
    // a see-through one.
    if (! overlayColour.isOpaque())
    {
        g.setOpacity (button.isEnabled() ? imageOpacity : 0.3f * imageOpacity);
        g.drawImageWithin (*image, area.getX(), area.getY(), area.getWidth(), area.getHeight(), placement, false);
    }

    if (! overlayColour.isTransparent())
    {
        g.setColour (overlayColour);
        // The last argument uses the image's alpha as a mask, so the overlay colour tints the
        // shape and not its surroundings.
        g.drawImageWithin (*image, area.getX(), area.getY(), area.getWidth(), area.getHeight(), placement, true);
    }
}

ListBoxMenu::ListBoxMenu (Adapter& a) : juce::ListBox ({}, nullptr), adapter (&a)
{
    setModel (this);
    setColour (juce::ListBox::backgroundColourId, background);
    setColour (juce::ListBox::textColourId, textColour);
    setLookAndFeel (&skin);
    setRowHeight (itemHeight + itemOffset);
    updateSize();
}

ListBoxMenu::~ListBoxMenu()
{
    // The skin is a member and dies before the base component does, so it must be detached first.
    setLookAndFeel (nullptr);
}

void ListBoxMenu::setMenuItemHeight (int height)
{
    if (height < 1 || height == itemHeight)
        return;

    itemHeight = height;
    setRowHeight (itemHeight + itemOffset);
    updateSize();
}

void ListBoxMenu::setMenuItemOffset (int offset)
{
    if (offset <= 0 || offset == itemOffset)
        return;

    itemOffset = offset;
    setRowHeight (itemHeight + itemOffset);
    updateSize();
}

void ListBoxMenu::updateSize()
{
    // Three rows at the default 23 + 1 pixels make the menu 130 x 72. The rows are counted here,
    // not when the adapter's items change later.
    setSize (menuWidth, getNumRows() * (itemHeight + itemOffset));
}

int ListBoxMenu::getNumRows()
{
    return adapter != nullptr ? adapter->getNumMenuItems() : 0;
}

juce::Component* ListBoxMenu::refreshComponentForRow (int row, bool, juce::Component* existing)
{
    // A row past the end (the owner has gone) keeps no component of the owner's.
    if (row >= getNumRows())
    {
        // JUCE hands over ownership of the existing component, so one that is not returned must be
        // deleted. Deleting the wrapper leaves the adapter's item alive.
        delete existing;
        return nullptr;
    }

    if (existing != nullptr)
        return existing;

    if (auto* item = adapter->getMenuItemComponent (row))
        return new CComponentWrapper (*item);

    return nullptr;
}

void ListBoxMenu::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool)
{
    const auto rows = getNumRows();
    if (row >= rows)
        return;

    g.fillAll (background);

    const auto text = adapter->getMenuItemText (row);
    g.setColour (textColour);
    // The text area is exactly as wide as the string, so despite the centring the text starts 8
    // pixels from the left.
    g.drawText (text, 8, 0, g.getCurrentFont().getStringWidth (text), height, juce::Justification::centred, true);

    // The line separates rows, so the last row gets none.
    if (row < rows - 1)
    {
        g.setColour (juce::Colour (72, 74, 75));
        g.drawHorizontalLine (height - 1, 0.0f, (float) width);
    }
}

juce::CallOutBox& ListBoxMenu::launch (Adapter& adapter, juce::Component& control)
{
    // With no parent component given, the box opens on the desktop, which is why the control's
    // bounds are in screen coordinates.
    auto& box = juce::CallOutBox::launchAsynchronously (std::make_unique<ListBoxMenu> (adapter),
                                                        control.getScreenBounds(), nullptr);
    box.setArrowSize (10.0f);
    box.repaint();
    return box;
}
