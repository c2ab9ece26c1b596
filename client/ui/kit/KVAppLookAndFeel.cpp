/*
 * Draws the client's widgets in place of JUCE's standard look. JUCE calls these overrides while a
 * component paints itself or is being measured, and they take the state from their arguments and
 * from the component. The one drawing resource kept between calls is the font member, on which
 * menus, combo boxes and table headers are based. The helpers at the top supply the rounded boxes,
 * outlines, tracks and shadows that several widgets share, so a change there shows in all of their
 * users.
 */
#include "client/ui/kit/KVAppLookAndFeel.h"

#include "client/ui/kit/KVAppColours.h"
#include "client/ui/kit/KVButtonedProgressBar.h"
#include "client/ui/kit/KVCaretComponent.h"
#include "client/ui/kit/KVIntervalBar.h"
#include "client/ui/kit/KVPopupDialog.h"

namespace
{
    /** A box with corner size r, square where `square` says so. */
    juce::Path roundedBox (float x, float y, float w, float h, float r,
                           bool squareTopLeft, bool squareTopRight, bool squareBottomLeft, bool squareBottomRight)
    {
        juce::Path path;
        // JUCE's flags say which corners to curve, the opposite of the parameters here, hence the
        // negations.
        path.addRoundedRectangle (x, y, w, h, r, r, ! squareTopLeft, ! squareTopRight, ! squareBottomLeft, ! squareBottomRight);
        return path;
    }

    juce::Path roundedBox (float x, float y, float w, float h, float r)
    {
        return roundedBox (x, y, w, h, r, false, false, false, false);
    }

    /** Editors and combo boxes: lighter while disabled, darker while focused. */
    juce::Colour editorOutline (bool enabled, bool focused)
    {
        // The disabled state is tested first, so a disabled box does not show the focus outline.
        if (! enabled)
            return KVAppColours::TextEditorOutlineColour.brighter (0.4f);
        return focused ? KVAppColours::TextEditorOutlineColour.darker (0.4f) : KVAppColours::TextEditorOutlineColour;
    }

    /** Half the thumb's width, rounded up: the bar's margin at each end. */
    int thumbMargin (int thumbWidth)
    {
        // A thumb 15 wide gives 7 + 1 = 8, one 14 wide gives 7. With this margin a thumb centred
        // on either end of the track stays inside the bar.
        return thumbWidth / 2 + thumbWidth % 2;
    }

    void fillTrack (juce::Graphics& g, float x, float y, float width, float height, juce::Colour colour)
    {
        g.setColour (colour);
        // A corner radius of half the height makes the ends of the track round.
        g.fillRoundedRectangle (x, y, width, height, height * 0.5f);
    }

    /** The client's alerts answer only to their buttons: Return and Escape close nothing. */
    class ButtonsOnlyAlertWindow : public juce::AlertWindow
    {
    public:
        using juce::AlertWindow::AlertWindow;

        // Returning true marks the key as used, so neither the base class nor a parent component
        // gets to act on it. Other keys keep JUCE's usual handling.
        bool keyPressed (const juce::KeyPress& key) override
        {
            if (key.isKeyCode (juce::KeyPress::returnKey) || key.isKeyCode (juce::KeyPress::escapeKey))
                return true;
            return juce::AlertWindow::keyPressed (key);
        }
    };

    /** The drop shadow is rendered once into the box's cache, then only blitted. */
    void drawCachedShadow (juce::Graphics& g, const juce::Component& box, const juce::Path& outline, juce::Image& cachedImage)
    {
        // The caller owns the cache, and a null image is the sign to render. If the box or its
        // outline changes, the caller has to reset the image, or the old shadow stays. The minimum
        // of 1 avoids creating an image with no area.
        if (cachedImage.isNull())
        {
            cachedImage = juce::Image (juce::Image::ARGB, juce::jmax (1, box.getWidth()), juce::jmax (1, box.getHeight()), true);
            juce::Graphics shadow (cachedImage);
            juce::DropShadow (juce::Colours::black.withAlpha (0.7f), 8, { 0, 2 }).drawForPath (shadow, outline);
        }

        // Images are drawn with the context's current opacity; setting an opaque colour brings it
        // back to full.
        g.setColour (juce::Colours::black);
        g.drawImageAt (cachedImage, 0, 0);
    }
}

KVAppLookAndFeel::KVAppLookAndFeel() : font (15.0f, juce::Font::plain)
{
}

KVAppLookAndFeel::~KVAppLookAndFeel() = default;

bool KVAppLookAndFeel::areScrollbarButtonsVisible()
{
    return false;
}

int KVAppLookAndFeel::getDefaultScrollbarWidth()
{
    // Narrow enough because there are no arrow buttons. Viewports without a thickness of their own
    // take this value.
    return 5;
}

void KVAppLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& colour,
                                             bool isMouseOver, bool isButtonDown)
{
    // A button is the main one only by asking for exactly the main colour; any other wish
    // gets the standard grey.
    auto base = colour == KVAppColours::ButtonMainBackgroundColour ? KVAppColours::ButtonMainBackgroundColour
                                                                    : KVAppColours::ButtonStdBackgroundColour;
    // Pressed is tested before hover, since the mouse is normally over the button in both cases. A
    // disabled button keeps its base colour.
    if (button.isEnabled())
    {
        if (isButtonDown)
            base = base.darker (0.2f);
        else if (isMouseOver)
            base = base.brighter (0.4f);
    }

    // The outline starts at 0.5 and is one pixel shorter than the button, so a one-pixel stroke
    // covers whole pixels: for a width of 100 the path runs from 0.5 to 99.5 and the stroke from 0
    // to 100.
    const auto w = (float) button.getWidth() - 1.0f;
    const auto h = (float) button.getHeight() - 1.0f;
    // A button of one pixel or less has no area left, and h is a divisor further down.
    if (w <= 0.0f || h <= 0.0f)
        return;

    const bool left = button.isConnectedOnLeft(), right = button.isConnectedOnRight();
    const bool top = button.isConnectedOnTop(), bottom = button.isConnectedOnBottom();
    // A corner is square as soon as one of its two sides joins a neighbour, so buttons in a row
    // meet without notches.
    const auto outline = roundedBox (0.5f, 0.5f, w, h, 4.0f, left || top, right || top, left || bottom, right || bottom);

    g.setGradientFill (juce::ColourGradient::vertical (base.brighter (0.1f), 0.0f, base.darker (0.1f), h));
    g.fillPath (outline);

    // A faint white line just inside the edge, weaker on dark buttons: for the grey 185 the
    // brightness is about 0.73, which gives an alpha of about 0.21. The transform moves the
    // outline one pixel down and squeezes it, so that with h = 29 it runs from about 1.4 to 28.8.
    const auto brightness = base.getBrightness();
    g.setColour (juce::Colours::white.withAlpha (0.4f * base.getFloatAlpha() * brightness * brightness));
    g.strokePath (outline, juce::PathStrokeType (1.0f),
                  juce::AffineTransform::translation (0.0f, 1.0f).scaled (1.0f, (h - 1.6f) / h));

    // The dark edge comes last, so that it lies over the highlight where the two touch.
    g.setColour (base.darker (0.4f));
    g.strokePath (outline, juce::PathStrokeType (1.0f));
}

void KVAppLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    g.setFont (getTextButtonFont (button, button.getHeight()).boldened());
    g.setColour (KVAppColours::ButtonTextColour);
    g.drawFittedText (button.getButtonText(), 4, 4, button.getWidth() - 8, button.getHeight() - 8,
                      juce::Justification::centred, 1);
}

void KVAppLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool isMouseOver, bool isButtonDown)
{
    // A button 20 high gets a 15-pixel font and a mark of 16.5, with the text starting at 16 + 5 =
    // 21. One 16 high gets 12 and 13.2, with the text at 18.
    const float fontSize = juce::jmin (15.0f, (float) button.getHeight() * 0.75f);
    const float tickWidth = fontSize * 1.1f;

    drawTickBox (g, button, 4.0f, ((float) button.getHeight() - tickWidth) * 0.5f, tickWidth, tickWidth,
                 button.getToggleState(), button.isEnabled(), isMouseOver, isButtonDown);

    g.setColour (button.findColour (juce::ToggleButton::textColourId));
    g.setFont (fontSize);
    // This has to follow setColour(), which would replace the opacity. It fades just the text,
    // because drawTickBox() ignores the enabled state.
    if (! button.isEnabled())
        g.setOpacity (0.5f);

    const int x = (int) tickWidth + 5;
    g.drawFittedText (button.getButtonText(), x, 0, button.getWidth() - x - 2, button.getHeight(),
                      juce::Justification::centredLeft, 10);
}

void KVAppLookAndFeel::drawTickBox (juce::Graphics& g, juce::Component&, float, float, float, float h,
                                    bool ticked, bool, bool, bool)
{
    // The height alone sets the mark's diameter; hover, press and the enabled state do not alter
    // it.
    drawRadioMark (g, h, ticked, KVAppColours::RadioTickBoxTickedBackgroundColour);
}

void KVAppLookAndFeel::drawRadioMark (juce::Graphics& g, float d, bool ticked, juce::Colour tickedColour)
{
    // Always at (1, 1) of the component, whatever place the caller asks for.
    g.setColour (KVAppColours::RadioTickBoxBorderDropColour);
    // The lower ring goes first, so that the disc and the real ring cover all but its bottom edge.
    g.drawEllipse (1.0f, 2.0f, d, d, 1.0f);

    g.setColour (KVAppColours::RadioTickBoxBackgroundColour);
    g.fillEllipse (1.0f, 1.0f, d, d);

    g.setColour (KVAppColours::RadioTickBoxBorderColour);
    g.drawEllipse (1.0f, 1.0f, d, d, 1.0f);

    if (ticked)
    {
        // The dot takes two thirds of the diameter, cut to whole pixels: for d = 16.5 it is 11
        // wide and starts at (int) 2.75 + 2 = 4. The 2 includes the mark's own offset of 1.
        const int inner = (int) (d * 2.0f / 3.0f);
        const int p = (int) ((d - (float) inner) * 0.5f) + 2;
        g.setColour (tickedColour);
        g.fillEllipse ((float) p, (float) p, (float) inner, (float) inner);
    }
}

juce::AlertWindow* KVAppLookAndFeel::createAlertWindow (const juce::String& title, const juce::String& message,
                                                        const juce::String& button1, const juce::String& button2,
                                                        const juce::String& button3, juce::MessageBoxIconType,
                                                        int numButtons, juce::Component*)
{
    // The requested icon type is ignored. The alert is returned as a raw pointer, which the caller
    // takes over.
    auto* alert = new ButtonsOnlyAlertWindow (title, message, juce::MessageBoxIconType::NoIcon, nullptr);
    alert->setEscapeKeyCancels (false);
    alert->setColour (juce::AlertWindow::backgroundColourId, juce::Colours::white);
    alert->setColour (juce::AlertWindow::outlineColourId, juce::Colours::white);

    // A leading "_" marks the main button (the last one marked wins); "OK" reads "Okay".
    juce::StringArray texts;
    int mainIndex = 0;
    const juce::String given[] = { button1, button2, button3 };
    // Keeps the index below inside the three given texts, whatever count is passed.
    numButtons = juce::jlimit (0, 3, numButtons);

    for (int i = 0; i < numButtons; ++i)
    {
        auto text = given[i];
        // The mark is removed before the comparison with "OK", so "_OK" becomes a main button that
        // reads "Okay". With no mark the first button is the main one.
        if (text.startsWithChar ('_'))
        {
            text = text.substring (1);
            mainIndex = i;
        }
        if (text == "OK")
            text = "Okay";
        texts.add (text);
    }

    // No keyboard shortcuts: neither Return nor Escape answers for the user. The last button
    // returns 0, the others their position counted from 1.
    auto resultOf = [&texts] (int i) { return i == texts.size() - 1 ? 0 : i + 1; };
    // Three buttons answer 1, 2 and 0, two answer 1 and 0, and a single one answers 0. The lambda
    // reads the size of texts by reference, so it gives right results only once the list is
    // complete.
    for (int i = 0; i < texts.size(); ++i)
        alert->addButton (texts[i], resultOf (i));

    // The alert keeps its buttons as children; each answers with its result as command id.
    for (auto* child : alert->getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child))
            if (mainIndex < texts.size() && button->getCommandID() == resultOf (mainIndex))
                button->setColour (juce::TextButton::buttonColourId, KVAppColours::ButtonMainBackgroundColour);

    return alert;
}

void KVAppLookAndFeel::drawProgressBar (juce::Graphics& g, juce::ProgressBar& bar, int width, int height,
                                        double progress, const juce::String& textToShow)
{
    // A buttoned bar leaves no room for text: it gets its own background, a thinner track and a
    // second, paler progress, and returns before the plain drawing.
    if (auto* buttoned = dynamic_cast<KVButtonedProgressBar*> (&bar))
    {
        g.fillAll (bar.findColour (juce::ProgressBar::backgroundColourId));

        const int m = thumbMargin (buttoned->getThumb().getWidth());
        const float y = (float) height * 0.5f - 2.0f;
        // For a width of 200 and a thumb of 15 the margin is 8 and the track 184, so a progress of
        // 0.5 fills 92 pixels.
        const float track = (float) (width - 2 * m);

        fillTrack (g, (float) m, y, track, 2.0f, KVAppColours::ProgressBarTrackColour);
        // A progress outside 0 to 1, which JUCE uses for work of unknown length, leaves the track
        // empty.
        if (progress >= 0.0 && progress <= 1.0)
            fillTrack (g, (float) m, y, track * (float) progress, 2.0f, KVAppColours::ProgressBarTrackProgressedColour);

        // The product has to lie between 0 and 1 to be drawn. It covers the same track in a colour
        // of low alpha, so it shows mainly where it runs ahead of the main progress.
        const double secondary = buttoned->secondaryProgress * buttoned->maxValue;
        if (secondary >= 0.0 && secondary <= 1.0)
            fillTrack (g, (float) m, y, track * (float) secondary, 2.0f,
                       KVAppColours::ProgressBarTrackProgressedColour.withAlpha ((juce::uint8) 50));
        return;
    }

    const float y = (float) height * 0.5f - 2.0f;
    // The first 30 pixels hold the text, then come 5 of space, and the track runs to the right
    // edge. A bar 135 wide has a track of 100, and 0.25 fills 25 of it.
    fillTrack (g, 35.0f, y, (float) (width - 35), 4.0f, KVAppColours::ProgressBarTrackColour);
    if (progress >= 0.0 && progress <= 1.0)
        fillTrack (g, 35.0f, y, (float) (width - 35) * (float) progress, 4.0f, KVAppColours::ProgressBarTrackProgressedColour);

    g.setColour (juce::Colour (0xFFB1B1B1));
    g.drawText (textToShow, 0, 0, 30, height, juce::Justification::centredRight, true);
}

void KVAppLookAndFeel::drawButtonedProgressBar (juce::Graphics& g, KVButtonedProgressBar& bar, int width, int height, double progress)
{
    // Uses the same margins as the buttoned branch of drawProgressBar(), but the track is 4 high,
    // no background is filled and the secondary progress is left out.
    const int m = thumbMargin (bar.getThumb().getWidth());
    const float y = (float) height * 0.5f - 2.0f;
    const float track = (float) (width - 2 * m);

    fillTrack (g, (float) m, y, track, 4.0f, KVAppColours::ProgressBarTrackColour);
    if (progress >= 0.0 && progress <= 1.0)
        fillTrack (g, (float) m, y, track * (float) progress, 4.0f, KVAppColours::ProgressBarTrackProgressedColour);
}

juce::CaretComponent* KVAppLookAndFeel::createCaretComponent (juce::Component* keyFocusOwner)
{
    // JUCE takes ownership of the returned caret.
    return new KVCaretComponent (keyFocusOwner);
}

void KVAppLookAndFeel::fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor&)
{
    g.fillAll (KVAppColours::TabContentBackground);
    g.setColour (KVAppColours::TextEditorBackgroundColour);
    // The box has the same geometry as in drawTextEditorOutline(); if one is changed without the
    // other, the fill will stick out past the line or fall short of it.
    g.fillPath (roundedBox (0.5f, 0.5f, (float) width - 1.0f, (float) height - 1.0f, 4.0f));
}

void KVAppLookAndFeel::drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    // Focus in a child component counts too. A read-only editor can hold the focus but keeps the
    // normal outline, as nothing can be typed there.
    const bool focused = editor.hasKeyboardFocus (true) && ! editor.isReadOnly();
    g.setColour (editorOutline (editor.isEnabled(), focused));
    g.strokePath (roundedBox (0.5f, 0.5f, (float) width - 1.0f, (float) height - 1.0f, 4.0f), juce::PathStrokeType (1.0f));
}

void KVAppLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    g.setColour (KVAppColours::PopupMenuBackgroundColour);
    g.fillRect (1, 1, width - 2, height - 2);
    g.setColour (juce::Colour ((juce::uint8) 255, (juce::uint8) 255, (juce::uint8) 255, (juce::uint8) 95));
    g.drawRect (0, 0, width - 1, height - 1, 1);
}

void KVAppLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                          bool isActive, bool isHighlighted, bool isTicked, bool,
                                          const juce::String& text, const juce::String&, const juce::Drawable*,
                                          const juce::Colour*)
{
    // A separator is drawn at the top row of its area, which suits the height of 1 that
    // getIdealPopupMenuItemSize() asks for.
    if (isSeparator)
    {
        g.setColour (KVAppColours::PopupMenuSeparatorColour);
        g.drawHorizontalLine (0, 1.0f, (float) (area.getX() + area.getWidth() - 2));
        return;
    }

    if (isHighlighted)
    {
        g.setColour (KVAppColours::PopupMenuHighlightedColour);
        g.fillRect (area.getX() + 1, area.getY(), area.getWidth() - area.getX() - 3, area.getHeight());
    }

    const auto textColour = isActive ? KVAppColours::PopupMenuTextColour : KVAppColours::PopupMenuDisabledTextColour;
    g.setColour (textColour);
    // The text is placed from the origin, not from the area's corner, so it expects an area that
    // starts at (0, 0). The 11 pixels on the left leave space for the tick.
    g.drawText (text, 11, 0, area.getWidth(), area.getHeight(), juce::Justification::centredLeft, true);

    if (isTicked)
    {
        // The tick is as tall as the ascent of the 15-pixel font, not of the smaller menu font,
        // and is centred vertically. It is scaled in proportion into the box.
        const float ascent = font.getAscent();
        const juce::Rectangle<float> box (2.0f, (float) area.getHeight() * 0.5f - ascent * 0.5f, 11.0f, ascent);
        const auto tick = getTickShape (1.0f);
        g.fillPath (tick, tick.getTransformToScaleToFit (box, true));
    }
}

juce::Font KVAppLookAndFeel::getPopupMenuFont()
{
    // withHeight() returns a copy, so the shared font keeps its size.
    return font.withHeight (12.0f);
}

void KVAppLookAndFeel::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                                  int& idealWidth, int& idealHeight)
{
    if (isSeparator)
    {
        idealWidth = 50;
        idealHeight = 1;
        return;
    }

    auto itemFont = getPopupMenuFont();
    // Limits the font to the standard height divided by 1.3: a height of 13 allows 10 pixels, so
    // the 12-pixel menu font shrinks to 10.
    if (standardMenuItemHeight > 0 && itemFont.getHeight() > (float) standardMenuItemHeight / 1.3f)
        itemFont.setHeight ((float) standardMenuItemHeight / 1.3f);

    // With the 12-pixel menu font a row is 28 high, and its width is that of the text plus 2 * 28
    // + 22 = 78. The factor 1.5 applies to fonts of 28 pixels and more.
    idealHeight = itemFont.getHeight() < 28.0f ? 28 : (int) (itemFont.getHeight() * 1.5f);
    idealWidth = itemFont.getStringWidth (text) + 2 * idealHeight + 22;
}

void KVAppLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool isButtonDown,
                                     int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox& box)
{
    g.fillAll (KVAppColours::TabContentBackground);

    // While the list is open the box joins it: square bottom corners.
    const auto outline = roundedBox (0.5f, 0.5f, (float) width - 1.0f, (float) height - 1.0f, 4.0f,
                                     false, false, isButtonDown, isButtonDown);
    // The fill comes before the outline, since the stroke is centred on the path and the fill
    // would cover its inner half.
    g.setColour (KVAppColours::TextEditorBackgroundColour);
    g.fillPath (outline);

    g.setColour (editorOutline (box.isEnabled(), box.hasKeyboardFocus (true)));
    g.strokePath (outline, juce::PathStrokeType (1.0f));

    // The triangle points down and is placed by shares of the button area. For a button at (80, 0)
    // of 20 by 20, x is 77, the tip is at (87, 12) and the upper corners are at (83, 8) and (91,
    // 8).
    const float x = (float) buttonX - 3.0f;
    juce::Path triangle;
    triangle.addTriangle (x + 0.5f * (float) buttonW, (float) buttonY + 0.6f * (float) buttonH,
                          x + 0.7f * (float) buttonW, (float) buttonY + 0.4f * (float) buttonH,
                          x + 0.3f * (float) buttonW, (float) buttonY + 0.4f * (float) buttonH);
    g.setColour (KVAppColours::ComboBoxTriangleColour);
    g.fillPath (triangle);
}

juce::Font KVAppLookAndFeel::getComboBoxFont (juce::ComboBox&)
{
    return font;
}

void KVAppLookAndFeel::drawStretchableLayoutResizerBar (juce::Graphics& g, int, int, bool, bool, bool)
{
    // A literal colour, so changing the palette does not reach the resizer bar. Hover and drag
    // look the same as rest.
    g.fillAll (juce::Colour ((juce::uint8) 95, (juce::uint8) 95, (juce::uint8) 95));
}

void KVAppLookAndFeel::drawTableHeaderBackground (juce::Graphics& g, juce::TableHeaderComponent&)
{
    g.fillAll (KVAppColours::NewProjectTabContentColour);
}

void KVAppLookAndFeel::drawTableHeaderColumn (juce::Graphics& g, juce::TableHeaderComponent&, const juce::String& columnName,
                                              int, int width, int height, bool, bool, int)
{
    g.setFont (font.boldened());
    // Long names are squeezed into one line. The column flags are ignored, so the header shows
    // neither the sort order nor hover.
    g.drawFittedText (columnName, 0, 0, width, height, juce::Justification::centredLeft, 1);
}

void KVAppLookAndFeel::drawCallOutBoxBackground (juce::CallOutBox& box, juce::Graphics& g, const juce::Path& outline,
                                                 juce::Image& cachedImage)
{
    // The shadow is drawn first, so that the white fill hides the part of it inside the outline.
    drawCachedShadow (g, box, outline, cachedImage);

    g.setColour (juce::Colours::white);
    g.fillPath (outline);

    g.setColour (juce::Colour ((juce::uint8) 175, (juce::uint8) 175, (juce::uint8) 175));
    g.strokePath (outline, juce::PathStrokeType (1.0f));
}

int KVAppLookAndFeel::getCallOutBoxBorderSize (const juce::CallOutBox&)
{
    // Leaves room around the content for the shadow, which has a radius of 8 and is shifted 2
    // down; with a much smaller border it would be cut off at the component's edge.
    return 20;
}

void KVAppLookAndFeel::drawPopupDialogBackground (KVPopupDialog& dialog, juce::Graphics& g, const juce::Path& outline,
                                                  juce::Image& cachedImage)
{
    drawCachedShadow (g, dialog, outline, cachedImage);

    // Unlike the call-out box, the colours come from the dialog's own colour ids, so a single
    // dialog can be recoloured without touching this class.
    g.setColour (dialog.findColour (KVPopupDialog::backgroundColourId));
    g.fillPath (outline);

    g.setColour (dialog.findColour (KVPopupDialog::outlineColourId));
    g.strokePath (outline, juce::PathStrokeType (1.0f));
}

void KVAppLookAndFeel::paintAvatarOnOff (juce::Graphics& g, juce::Image* avatar, int size, int areaSize, int statusTop,
                                         int statusSize, bool isOnline, bool showStatus)
{
    const int o = (int) ((float) (areaSize - size) * 0.5f);

    // The picture is scaled to the disc's size and the tile starts at the disc's corner, so one
    // tile covers it exactly; another origin would show a seam. Without a valid picture the disc
    // is plain.
    if (avatar != nullptr && avatar->isValid())
        g.setTiledImageFill (avatar->rescaled (size, size, juce::Graphics::mediumResamplingQuality), o, o, 1.0f);
    else
        g.setColour (KVAppColours::HeaderBarUserAvaBackground);

    g.fillEllipse ((float) o, (float) o, (float) size, (float) size);

    if (! showStatus)
        return;

    const int r = (int) ((float) (areaSize + size) * 0.5f);   // the avatar's right edge
    const int b = statusTop + size;

    // The rim is drawn before the dot and sticks out 3 pixels on each side. With area 50, avatar
    // 40, statusTop 5 and statusSize 14, both r and b are 45: the rim spans 34 to 48 and the dot
    // 37 to 45. statusSize must be above 6 for a dot to appear.
    g.setColour (KVAppColours::ChatTabContentColour);
    g.fillEllipse ((float) (r - statusSize + 3), (float) (b - statusSize + 3), (float) statusSize, (float) statusSize);

    g.setColour (isOnline ? KVAppColours::OnlineColour : KVAppColours::NotOnlineColour);
    g.fillEllipse ((float) (r - (statusSize - 6)), (float) (b - (statusSize - 6)),
                   (float) (statusSize - 6), (float) (statusSize - 6));
}

void KVAppLookAndFeel::drawIntervalBar (juce::Graphics& g, KVIntervalBar& bar, int width, int height, juce::int64 start,
                                        juce::int64 end, juce::int64 minimum, juce::int64 maximum, bool)
{
    const float half = (float) bar.getThumbImage().getWidth() * 0.5f;
    const int trackWidth = (int) ((float) width - 2.0f * half);
    const float y = (float) height * 0.5f - 2.0f;
    const bool enabled = bar.isEnabled();

    // In a disabled bar both the track and the chosen range are grey, so the range cannot be told
    // apart.
    fillTrack (g, half, y, (float) trackWidth, 4.0f, enabled ? KVAppColours::ProgressBarTrackColour : juce::Colours::grey);

    const auto chosen = enabled ? KVAppColours::ProgressBarTrackProgressedColour : juce::Colours::grey;
    // An empty range would divide by zero below, so the whole track is shown as chosen.
    if (maximum == minimum)
    {
        fillTrack (g, half, y, (float) trackWidth, 4.0f, chosen);
        return;
    }

    // Maps values to pixels: with a track of 200 and a range from 0 to 1000 the scale is 0.2, so a
    // choice from 250 to 500 starts 50 pixels into the track and is 50 long. Nothing is clamped
    // here, so start and end must lie in order within the range.
    const double scale = (double) trackWidth / (double) (maximum - minimum);
    fillTrack (g, half + (float) ((double) (start - minimum) * scale), y, (float) ((double) (end - start) * scale), 4.0f, chosen);
}
