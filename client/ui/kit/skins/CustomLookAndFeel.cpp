/*
 * Paints tabs of one fixed size, the bar behind them and bare tick boxes. A tab is built up in
 * layers: the face, a separator towards the content, a second separator, then the icon or, if the
 * name has none, a caption. The separators are cut one after the other from a shrinking rectangle,
 * so their order decides which one owns the corner. Tabs and bar share the same edge helper, which
 * keeps their lines on the same side for each orientation.
 */
#include "client/ui/kit/skins/CustomLookAndFeel.h"

#include "client/ui/kit/KVBuiltInImages.h"

namespace
{
    const juce::Colour frontFace ((juce::uint8) 30, (juce::uint8) 29, (juce::uint8) 29);
    const juce::Colour backFace ((juce::uint8) 37, (juce::uint8) 37, (juce::uint8) 37);
    const juce::Colour innerSeparator ((juce::uint8) 27, (juce::uint8) 27, (juce::uint8) 27);
    const juce::Colour outerSeparator ((juce::uint8) 59, (juce::uint8) 59, (juce::uint8) 59);
    const juce::Colour tickedColour (0xFF0069AC);

    /** Fills a strip of `r` along its edge facing the tab content and takes it off. */
    void fillContentEdge (juce::Graphics& g, juce::Rectangle<int>& r, juce::TabbedButtonBar::Orientation o, int thickness)
    {
        // Stays empty for an unlisted orientation, and filling it then paints nothing. For tabs at
        // the left, a 61 x 63 area and a thickness of 1, the strip is the rightmost column and r
        // keeps 60 x 63.
        juce::Rectangle<int> strip;
        switch (o)
        {
            case juce::TabbedButtonBar::TabsAtTop:    strip = r.removeFromBottom (thickness); break;
            case juce::TabbedButtonBar::TabsAtBottom: strip = r.removeFromTop (thickness); break;
            case juce::TabbedButtonBar::TabsAtLeft:   strip = r.removeFromRight (thickness); break;
            case juce::TabbedButtonBar::TabsAtRight:  strip = r.removeFromLeft (thickness); break;
            default: break;
        }
        g.fillRect (strip);
    }

    void fillRaisedPath (juce::Graphics& g, const juce::Path& path, juce::Colour colour, float h)
    {
        // Lighter at the top, darker at y = h, so the face looks raised. h must be above 0, as the
        // outline below divides by it; drawTickBox returns early for empty boxes.
        g.setGradientFill (juce::ColourGradient::vertical (colour.brighter (0.2f), 0.0f, colour.darker (0.25f), h));
        g.fillPath (path);
        g.setColour (juce::Colours::black);
        // The outline is moved down by 1 and then squeezed to stay inside the box. For h = 20 the
        // factor is 0.92, so edges at 0 and 20 land at 0.92 and 19.32.
        g.strokePath (path, juce::PathStrokeType (1.0f), juce::AffineTransform::translation (0.0f, 1.0f).scaled (1.0f, (h - 1.6f) / h));
    }
}

void CustomLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool isMouseOver, bool isButtonDown)
{
    // The box is a square of the button's height at its left end; the button's text is not drawn.
    const float h = (float) button.getHeight();
    drawTickBox (g, button, 0.0f, 0.0f, h, h, button.getToggleState(), button.isEnabled(), isMouseOver, isButtonDown);
}

void CustomLookAndFeel::drawTickBox (juce::Graphics& g, juce::Component&, float, float, float w, float h,
                                     bool ticked, bool, bool, bool)
{
    if (w <= 0.0f || h <= 0.0f)
        return;

    juce::Path box;
    box.addRoundedRectangle (0.0f, 0.0f, w, h, 3.0f);
    fillRaisedPath (g, box, juce::Colours::grey, h);
    // The blue face has the same shape as the grey one and is opaque, so it covers it, outline
    // included.
    if (ticked)
        fillRaisedPath (g, box, tickedColour, h);
}

int CustomLookAndFeel::getTabButtonBestWidth (juce::TabBarButton&, int)
{
    return tabWidth;
}

void CustomLookAndFeel::drawTabButton (juce::TabBarButton& button, juce::Graphics& g, bool isMouseOver, bool)
{
    const auto active = button.getActiveArea();
    // Only the position comes from the active area. The size is fixed, so the face does not
    // stretch with the button.
    const juce::Rectangle<int> area (active.getX(), active.getY(), tabWidth, tabHeight);
    const auto o = button.getTabbedButtonBar().getOrientation();

    const auto face = button.getToggleState() ? frontFace : backFace;
    g.setColour (face);
    g.fillRect (area);

    // A working copy: the separators eat into r, while area stays whole for centring the icon.
    auto r = area;
    g.setColour (innerSeparator);
    fillContentEdge (g, r, o, 1);

    g.setColour (outerSeparator);
    // Side tabs are stacked, so their second separator lies along the bottom, 3 high; tabs in a
    // row get a 1 wide line at the right. For tabs at the left it spans 60 columns, the content
    // edge having taken the last one.
    if (o == juce::TabbedButtonBar::TabsAtLeft || o == juce::TabbedButtonBar::TabsAtRight)
        g.fillRect (r.removeFromBottom (juce::jmin (3, r.getHeight())));
    else
        g.fillRect (r.removeFromRight (1));

    if (! drawTabButtonIcon (button, g, area))
        drawTabButtonText (button, g, isMouseOver, isMouseOver, face, o);
}

bool CustomLookAndFeel::drawTabButtonIcon (juce::TabBarButton& button, juce::Graphics& g, juce::Rectangle<int> area)
{
    const auto image = getTabButtonIconByName (button.getName());
    if (image.isNull())
        return false;

    // The image holds two pictures side by side, the left one for the selected tab and the right
    // one for the others. An 80 x 40 image in a tab at 0, 0 gives left 10 and top 11. Unselected,
    // the anchor moves to -30, which puts the right half under the 40 x 40 rectangle; the fill's
    // limits hide the other half.
    const int left = area.getX() + area.getWidth() / 2 - image.getWidth() / 4;
    const int top = area.getY() + area.getHeight() / 2 - image.getHeight() / 2;
    const int anchorX = button.getToggleState() ? left : left - image.getWidth() / 2;

    g.setTiledImageFill (image, anchorX, top, 1.0f);
    g.fillRect (left, top, image.getWidth() / 2, image.getHeight());
    return true;
}

void CustomLookAndFeel::drawTabButtonText (juce::TabBarButton& button, juce::Graphics& g, bool isMouseOver, bool isMouseDown,
                                           juce::Colour face, juce::TabbedButtonBar::Orientation o)
{
    // Disabled wins over hovered: 0.3 for a disabled tab, 1.0 under the mouse, 0.8 otherwise.
    const float alpha = ! button.isEnabled() ? 0.3f : (isMouseOver || isMouseDown ? 1.0f : 0.8f);
    auto colour = face.contrasting (1.0f);
    colour = colour.withMultipliedAlpha (alpha);

    if (auto* bar = button.findParentComponentOfClass<juce::TabbedButtonBar>())
    {
        const int frontId = juce::TabbedButtonBar::frontTextColourId, tabId = juce::TabbedButtonBar::tabTextColourId;
        // A colour set on the bar replaces the contrasting one, alpha included. A front tab
        // without its own front colour falls through to the general tab colour.
        if (button.isFrontTab() && bar->isColourSpecified (frontId))
            colour = bar->findColour (frontId);
        else if (bar->isColourSpecified (tabId))
            colour = bar->findColour (tabId);
    }

    const auto textArea = button.getTextArea().toFloat();
    juce::TextLayout layout;
    createTabTextLayout (button, 50.0f, 0.0f, colour, layout);

    juce::AffineTransform t;
    switch (o)
    {
        case juce::TabbedButtonBar::TabsAtLeft:
            // The turn comes first, then the move to the corner where the text starts: bottom left
            // for text running upwards, top right in the next case for text running downwards.
            t = t.rotated (-juce::MathConstants<float>::halfPi).translated (textArea.getX(), textArea.getBottom()); break;
        case juce::TabbedButtonBar::TabsAtRight:
            t = t.rotated (juce::MathConstants<float>::halfPi).translated (textArea.getRight(), textArea.getY()); break;
        default:
            t = t.translated (textArea.getX(), textArea.getY()); break;
    }

    // The transform stays on g, so nothing meant for untransformed coordinates may be painted
    // after the caption.
    g.addTransform (t);
    layout.draw (g, { 0.0f, 0.0f, 50.0f, 50.0f });
}

void CustomLookAndFeel::createTabTextLayout (const juce::TabBarButton& button, float length, float, juce::Colour colour,
                                             juce::TextLayout& layout)
{
    juce::Font font (10.0f);
    // Marks the tab holding the keyboard focus; focus in a child component does not count.
    font.setUnderline (button.hasKeyboardFocus (false));

    juce::AttributedString text;
    text.setJustification (juce::Justification::centred);
    text.append (button.getButtonText().trim(), font, colour);
    layout.createLayout (text, length);
}

juce::Image CustomLookAndFeel::getTabButtonIconByName (juce::String name)
{
    // A name's place in this list is the index given to tabIcon, so the order has to match the
    // icons and the loop's 7 the list's length. "Projects" gives 2. The match is exact, case
    // included; a null image for other names makes drawTabButton write the caption.
    static const char* const names[] = { "Home", "Create Project", "Projects", "Current Project & Push",
                                         "Invitations", "Contacts & Chat", "Media Library" };
    for (int i = 0; i < 7; ++i)
        if (name == names[i])
            return KVBuiltInImages::tabIcon (i);
    return {};
}

void CustomLookAndFeel::drawTabbedButtonBarBackground (juce::TabbedButtonBar& bar, juce::Graphics& g)
{
    g.fillAll (backFace);
    auto r = bar.getLocalBounds();
    const auto o = bar.getOrientation();
    g.setColour (innerSeparator);
    fillContentEdge (g, r, o, o == juce::TabbedButtonBar::TabsAtLeft ? 2 : 1);
}
