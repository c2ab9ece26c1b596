/*
 * Paints the title bar and links the close button to the chain tree. For each paint the
 * look-and-feel measures name and icon, asks titleSpan where they fit beside the buttons, and
 * draws inside that span. The window holds the look-and-feel as a member and has it attached from
 * constructor to destructor.
 */
#include "plugin/host/ui/RoutingDocumentWindow.h"

#include "plugin/host/FXTree.h"

juce::Range<int> RoutingDocumentWindowLookAndFeel::titleSpan (int w, int textWidth, int iconWidth, int titleSpaceX,
                                                              int titleSpaceW, bool onLeft)
{
    const int titleWidth = juce::jmin (titleSpaceW, textWidth + iconWidth);
    int titleX = onLeft ? titleSpaceX : juce::jmax (titleSpaceX, (w - titleWidth) / 2);

    // Centring uses the whole bar, so the title can run past its free space and is pushed back
    // here. With w 400, a title 120 wide and a space of 150 from x 80, the centred x of 140 would
    // end at 260, so it becomes 110 and ends at 230.
    if (titleX + titleWidth > titleSpaceX + titleSpaceW)
        titleX = titleSpaceX + titleSpaceW - titleWidth;

    return { titleX, titleX + titleWidth };
}

void RoutingDocumentWindowLookAndFeel::drawDocumentWindowTitleBar (juce::DocumentWindow& window, juce::Graphics& g, int w, int h,
                                                                   int titleSpaceX, int titleSpaceW, const juce::Image* icon,
                                                                   bool drawTitleTextOnLeft)
{
    g.fillAll (COLOUR_TITLE_BAR);

    const juce::Font font (13.0f, juce::Font::bold);
    g.setFont (font);

    const int textWidth = font.getStringWidth (window.getName());
    const int iconWidth = icon != nullptr ? icon->getWidth() : 0;
    const int iconHeight = icon != nullptr ? icon->getHeight() : 0;
    const auto span = titleSpan (w, textWidth, iconWidth, titleSpaceX, titleSpaceW, drawTitleTextOnLeft);
    int titleX = span.getStart(), titleWidth = span.getLength();

    if (icon != nullptr)
    {
        // Only the icon dims in an inactive window, because the setColour call before the text
        // replaces this opacity.
        g.setOpacity (window.isActiveWindow() ? 1.0f : 0.6f);
        g.drawImageWithin (*icon, titleX, (h - iconHeight) / 2, iconWidth, iconHeight, juce::RectanglePlacement::centred, false);
        titleX += iconWidth + 5;
        titleWidth -= iconWidth;
    }

    g.setColour (COLOUR_TITLE_TEXT);
    g.drawText (window.getName(), titleX, 1, titleWidth, h, juce::Justification::centredLeft, true);
}

//==============================================================================
RoutingDocumentWindow::RoutingDocumentWindow (const juce::String& title, juce::ValueTree tree)
    : juce::DocumentWindow (title, juce::Colours::black, juce::DocumentWindow::allButtons, true),
      chainTree (std::move (tree))
{
    setLookAndFeel (&skin);

    // The skin puts the buttons at the left; the title's space then lies right of them.
    setTitleBarButtonsRequired (juce::DocumentWindow::allButtons, true);
}

RoutingDocumentWindow::~RoutingDocumentWindow()
{
    clearContentComponent();
    // The skin member is destroyed before the DocumentWindow base, so the base must no longer
    // point to it.
    setLookAndFeel (nullptr);
}

void RoutingDocumentWindow::closeButtonPressed()
{
    FX::setEditorVisible (chainTree, false);
}
