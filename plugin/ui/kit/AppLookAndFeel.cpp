/*
 * Draws the dark theme that JUCE widgets request from their look-and-feel. The constructor builds
 * the display typeface and writes default colours into the skin; many colours are looked up by id
 * at paint time, while those of buttons, title bars and call-out boxes are fixed in the code.
 * Popup menu items are measured by getIdealPopupMenuItemSize and painted by drawPopupMenuItem,
 * both starting from getPopupMenuFont. A title bar goes through titlePlacement for its horizontal
 * range and drawTitleWithIcon for the icon and name.
 */
#include "plugin/ui/kit/AppLookAndFeel.h"
#include "plugin/ui/kit/TitleBarText.h"

namespace
{
    const juce::Colour COLOUR_MENU_HIGHLIGHT_BG (0xff3a3a3a);
    const juce::Colour COLOUR_MENU_SHADOW_LIGHT (0xff666666);

    /** The skin's display typeface: the glyphs of a monospaced system face under our own name. */
    juce::Typeface::Ptr makeEmbeddedTypeface()
    {
        auto* face = new juce::CustomTypeface();
        face->setCharacteristics (AppLookAndFeel::embeddedTypefaceName, 0.808f, false, false, ' ');
        auto source = juce::Font (juce::Font::getDefaultMonospacedFontName(), 10.0f, juce::Font::plain).getTypefacePtr();
        // The last argument is a count, not an end: 126 - 32 + 1 = 95 glyphs, the printable ASCII
        // characters from space to tilde.
        if (source != nullptr)
            face->addGlyphsFromOtherTypeface (*source, 32, 126 - 32 + 1);
        return juce::Typeface::Ptr (face);
    }

    /** The title-bar texture: a faint tiled noise, made once. */
    const juce::Image& titleTexture()
    {
        static const juce::Image texture = []
        {
            juce::Image image (juce::Image::RGB, 100, 100, false);
            // The fixed seed gives the same noise in each run.
            juce::Random random (7);
            for (int y = 0; y < 100; ++y)
                for (int x = 0; x < 100; ++x)
                    image.setPixelAt (x, y, juce::Colour::greyLevel (random.nextFloat()));
            return image;
        }();
        return texture;
    }

    /** A 12 x 12 title-bar button picture. */
    juce::Image titleButtonPicture (int type)
    {
        juce::Image image (juce::Image::ARGB, 12, 12, true);
        juce::Graphics g (image);
        g.setColour (juce::Colour (0xffd3d3d3));

        // Types other than close and minimise get the outlined square. createDocumentWindowButton
        // turns unknown types away first, so for its calls that means maximise.
        if (type == juce::DocumentWindow::closeButton)
        {
            g.drawLine (2.0f, 2.0f, 10.0f, 10.0f, 1.5f);
            g.drawLine (10.0f, 2.0f, 2.0f, 10.0f, 1.5f);
        }
        else if (type == juce::DocumentWindow::minimiseButton)
        {
            g.fillRect (2, 8, 8, 2);
        }
        else
        {
            g.drawRect (2, 2, 8, 8, 1);
        }

        return image;
    }
}

const char* const AppLookAndFeel::embeddedTypefaceName = "Liquid Crystal";

// Overwrites just the ids in the table; the skin's other colours stay as they were. A skin wanting
// its own value for one of these must set it after this call.
void ApplicationColours::setDefaultColours (juce::LookAndFeel& skin)
{
    namespace C = juce::Colours;
    const std::pair<int, juce::Colour> table[] = {
        { juce::TextButton::buttonColourId, C::darkgrey },
        { juce::TextButton::textColourOffId, C::white },
        { juce::TextButton::textColourOnId, C::white },
        { juce::BubbleComponent::backgroundColourId, C::darkgrey },
        { juce::BubbleComponent::outlineColourId, C::lightgrey },
        { juce::TooltipWindow::textColourId, C::white },
        { juce::PopupMenu::backgroundColourId, juce::Colour (0xdf424242) },
        { juce::PopupMenu::textColourId, C::lightgrey },
        { juce::PopupMenu::headerTextColourId, C::grey },
        { juce::PopupMenu::highlightedBackgroundColourId, C::grey },
        { juce::PopupMenu::highlightedTextColourId, C::white },
        { juce::TextEditor::highlightColourId, C::lightgrey },
        { juce::ComboBox::textColourId, C::lightgrey },
        { juce::Label::textColourId, C::lightgrey },
        { juce::Slider::thumbColourId, C::lightgrey },
    };

    for (const auto& [id, colour] : table)
        skin.setColour (id, colour);
}

// The alert-window colours are not part of the shared table, so calling setDefaultColours on
// another skin does not bring them along.
AppLookAndFeel::AppLookAndFeel() : embeddedTypeface (makeEmbeddedTypeface())
{
    ApplicationColours::setDefaultColours (*this);
    setColour (juce::AlertWindow::backgroundColourId, juce::Colour (0xff343434));
    setColour (juce::AlertWindow::textColourId, juce::Colours::white);
}

AppLookAndFeel::~AppLookAndFeel() = default;

// Compares the family name alone, so bold or italic requests for the embedded family also get the
// one plain face. Other fonts go to the LookAndFeel_V2 lookup.
juce::Typeface::Ptr AppLookAndFeel::getTypefaceForFont (const juce::Font& font)
{
    if (embeddedTypeface != nullptr && font.getTypefaceName() == embeddedTypeface->getName())
        return embeddedTypeface;

    return juce::LookAndFeel_V2::getTypefaceForFont (font);
}

void AppLookAndFeel::drawAlertBox (juce::Graphics& g, juce::AlertWindow& alert, const juce::Rectangle<int>& textArea, juce::TextLayout& layout)
{
    const auto background = alert.findColour (juce::AlertWindow::backgroundColourId);
    g.setGradientFill (juce::ColourGradient (background.brighter (0.1f), 0.0f, 0.0f,
                                             background.darker (0.1f), 0.0f, (float) alert.getHeight(), false));
    g.fillAll();

    // The icon is at most 130 pixels and may be up to 20 taller than the box, because it bleeds
    // over the corner: a box 200 high gives 130, one 90 high gives 110.
    auto iconSize = juce::jmin (130, alert.getHeight() + 20);
    // With extra components or more than two buttons, the icon is also held to the text height
    // plus 50, so text 40 high allows at most 90.
    if (alert.containsAnyExtraComponents() || alert.getNumButtons() > 2)
        iconSize = juce::jmin (iconSize, textArea.getHeight() + 50);

    // A tenth of the icon hangs outside the top left corner: size 130 starts at -13 and ends at
    // 117.
    const juce::Rectangle<int> iconRect (-iconSize / 10, -iconSize / 10, iconSize, iconSize);
    const auto type = alert.getAlertType();

    if (type != juce::MessageBoxIconType::NoIcon)
    {
        juce::Path icon;
        juce::Colour colour;
        juce::juce_wchar character;

        if (type == juce::MessageBoxIconType::WarningIcon)
        {
            colour = juce::Colour (0x55ff5555);
            character = '!';
            icon.addTriangle ((float) iconRect.getCentreX(), (float) iconRect.getY(),
                              (float) iconRect.getRight(), (float) iconRect.getBottom(),
                              (float) iconRect.getX(), (float) iconRect.getBottom());
            icon = icon.createPathWithRoundedCorners (5.0f);
        }
        else
        {
            colour = type == juce::MessageBoxIconType::InfoIcon ? juce::Colour (0x605555ff) : juce::Colour (0x40b69900);
            character = type == juce::MessageBoxIconType::InfoIcon ? 'i' : '?';
            icon.addEllipse (iconRect.toFloat());
        }

        juce::GlyphArrangement glyph;
        glyph.addFittedText (juce::Font ((float) iconRect.getHeight() * 0.9f, juce::Font::bold),
                             juce::String::charToString (character), (float) iconRect.getX(), (float) iconRect.getY(),
                             (float) iconRect.getWidth(), (float) iconRect.getHeight(), juce::Justification::centred, 1);
        // The glyph joins the same path as the triangle or disc, and even-odd filling then cuts
        // the character out of the shape so that the background shows through it.
        glyph.createPath (icon);
        icon.setUsingNonZeroWinding (false);
        g.setColour (colour);
        g.fillPath (icon);
    }

    g.setColour (alert.findColour (juce::AlertWindow::textColourId));
    // The lines were broken before this call, so trimming 80 pixels for the icon moves the text
    // without wrapping it again.
    const auto area = type != juce::MessageBoxIconType::NoIcon ? textArea.withTrimmedLeft (80) : textArea;
    layout.draw (g, area.toFloat());

    g.setColour (alert.findColour (juce::AlertWindow::outlineColourId));
    g.drawRect (0, 0, alert.getWidth(), alert.getHeight(), 1);
}

// Ignores the colour argument and the hover flag; the look depends on the toggle and pressed
// states, and toggled wins over pressed. Buttons with the ID BigFontButton get no background, and
// drawButtonText tests the same ID to enlarge their text.
void AppLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool, bool isButtonDown)
{
    if (button.getComponentID() == "BigFontButton")
        return;

    const auto r = button.getLocalBounds().reduced (4).toFloat();
    juce::Path shape;
    shape.addRoundedRectangle (r, 3.0f);
    juce::DropShadow (juce::Colour (0x40000000), 1, { 0, 1 }).drawForPath (g, shape);

    const juce::Colour plain (0xff343434);
    const auto base = button.getToggleState() ? juce::Colour (0xff1981be) : isButtonDown ? plain.brighter (0.4f) : plain;
    juce::ColourGradient fill (base.brighter (1.2f), 0.0f, 0.0f, base, 0.0f, (float) button.getHeight(), false);
    // The extra stop ends the highlight a fifth of the way down: on a button 30 high the gloss
    // fades out at y = 6 and the rest is the base colour.
    fill.addColour (0.2, base);
    g.setGradientFill (fill);
    g.fillRoundedRectangle (r, 3.0f);

    g.setColour (juce::Colour (0xa0000000));
    g.drawRoundedRectangle (r, 3.0f, 1.0f);
}

// A minimum horizontal scale of 1.0 forbids squeezing, so text too long for the single line is cut
// short instead of narrowed.
void AppLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    const auto big = button.getComponentID() == "BigFontButton";
    g.setFont (juce::Font ("Arial", big ? 26.0f : 13.0f, juce::Font::plain));
    g.setColour (button.getToggleState() ? juce::Colours::white : juce::Colour (0xff6c6c6c));
    g.drawFittedText (button.getButtonText(), 0, 0, button.getWidth(), button.getHeight(),
                      big ? juce::Justification::left : juce::Justification::centred, 1, 1.0f);
}

// Fills the full bounds at 2 percent opacity and then the body inset by 4 pixels, which leaves a
// barely visible rim.
void AppLookAndFeel::fillResizableWindowBackground (juce::Graphics& g, int, int, const juce::BorderSize<int>&, juce::ResizableWindow& window)
{
    const auto colour = window.getBackgroundColour();
    const auto bounds = window.getLocalBounds().toFloat();
    g.setColour (colour.withAlpha (0.02f));
    g.fillRoundedRectangle (bounds, 5.0f);
    g.setColour (colour);
    g.fillRoundedRectangle (bounds.reduced (4.0f), 5.0f);
}

// Centres relative to the whole bar, then pushes the result back inside the title space. With a
// space from 80 to 280 in a bar 400 wide, a text of 100 lands at 150 to 250. A text of 300 is cut
// to 200 and centred at 100; it would end at 300, so it moves to 80 to 280.
juce::Range<int> AppLookAndFeel::titlePlacement (int titleSpaceX, int titleSpaceW, int textW, int barWidth, bool onLeft)
{
    textW = juce::jmin (titleSpaceW, textW);
    auto textX = onLeft ? titleSpaceX : juce::jmax (titleSpaceX, (barWidth - textW) / 2);

    if (textX + textW > titleSpaceX + titleSpaceW)
        textX = titleSpaceX + titleSpaceW - textW;

    return { textX, textX + textW };
}

void AppLookAndFeel::drawDocumentWindowTitleBar (juce::DocumentWindow& window, juce::Graphics& g, int w, int h,
                                                 int titleSpaceX, int titleSpaceW, const juce::Image* icon, bool drawTitleTextOnLeft)
{
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff343434), 0.0f, 0.0f, juce::Colour (0xff222222), 0.0f, (float) h, false));
    g.fillRect (0, 0, w, h);
    g.setTiledImageFill (titleTexture(), 0, 0, 0.02f);
    g.fillRect (0, 0, w, h);

    drawTitleWithIcon (window, g, w, h, titleSpaceX, titleSpaceW, icon, drawTitleTextOnLeft, juce::Justification::centredLeft);
}

// The icon width is added to the measured text, so icon and name are placed as one block. Without
// an icon both icon sizes are 0.
void drawTitleWithIcon (juce::DocumentWindow& window, juce::Graphics& g, int w, int h, int titleSpaceX,
                        int titleSpaceW, const juce::Image* icon, bool drawTitleTextOnLeft,
                        juce::Justification justification)
{
    const juce::Font font (13.0f, juce::Font::bold);
    g.setFont (font);

    const auto iconW = icon != nullptr ? icon->getWidth() : 0, iconH = icon != nullptr ? icon->getHeight() : 0;
    const auto placed = AppLookAndFeel::titlePlacement (titleSpaceX, titleSpaceW, font.getStringWidth (window.getName()) + iconW, w, drawTitleTextOnLeft);
    auto textX = placed.getStart(), textW = placed.getLength();

    if (icon != nullptr)
    {
        // Dims the icon of an inactive window. The setColour before the text replaces this
        // opacity, so the title itself looks the same in both states.
        g.setOpacity (window.isActiveWindow() ? 1.0f : 0.6f);
        g.drawImageWithin (*icon, textX, (h - iconH) / 2, iconW, iconH, juce::RectanglePlacement::centred, false);
        textX += iconW + 5;
        textW -= iconW;
    }

    g.setColour (juce::Colour (0xfff68d3b));
    g.drawText (window.getName(), textX, 1, textW, h, justification, true);
}

// The caller takes ownership of the new button; an unknown type gives null.
juce::Button* AppLookAndFeel::createDocumentWindowButton (int buttonType)
{
    const char* name = buttonType == juce::DocumentWindow::minimiseButton ? "Minimize"
                     : buttonType == juce::DocumentWindow::maximiseButton ? "Maximize"
                     : buttonType == juce::DocumentWindow::closeButton    ? "Close"
                                                                          : nullptr;
    if (name == nullptr)
        return nullptr;

    auto* button = new juce::ImageButton (name);
    const auto picture = titleButtonPicture (buttonType);
    // The flags leave the button size alone and the picture unscaled, so it sits centred in the
    // bounds that positionDocumentWindowButtons sets. One picture serves the normal, hover and
    // pressed states, without a tint.
    button->setImages (false, false, true, picture, 1.0f, {}, picture, 1.0f, {}, picture, 1.0f, {});
    return button;
}

// Ignores the bar's x, its width and the flag for the side. A null button takes up no space: all
// three stand at x = 15, 35 and 55, but without minimise the maximise button moves up to 35.
void AppLookAndFeel::positionDocumentWindowButtons (juce::DocumentWindow&, int, int titleBarY, int, int titleBarH,
                                                    juce::Button* minimise, juce::Button* maximise, juce::Button* close, bool)
{
    // The close button always comes first at the left; the others follow it.
    int x = 15;
    for (auto* button : { close, minimise, maximise })
    {
        if (button == nullptr)
            continue;

        button->setBounds (x, titleBarY, 20, titleBarH);
        x += 20;
    }
}

juce::Font AppLookAndFeel::getPopupMenuFont()                                            { return juce::Font (13.0f, juce::Font::bold); }
juce::Font AppLookAndFeel::getMenuBarFont (juce::MenuBarComponent&, int, const juce::String&) { return juce::Font (13.0f, juce::Font::bold); }

void AppLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    const auto background = findColour (juce::PopupMenu::backgroundColourId);
    g.setColour (background);
    g.fillRect (0, 0, width, height);
    g.setColour (background.darker (0.4f));
    g.drawRect (0, 0, width, height, 1);
}

// idealHeight must be worked out before idealWidth, which adds twice the height as room beside the
// text. Without a standard height the 13-pixel font gives round (16.9) + 10 = 27, so the width is
// the text plus 54. A standard height of 13 shrinks the font to 10 and gives a height of 23.
void AppLookAndFeel::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                                int& idealWidth, int& idealHeight)
{
    if (isSeparator)
    {
        idealWidth = 50;
        idealHeight = standardMenuItemHeight > 0 ? standardMenuItemHeight / 2 : 10;
        return;
    }

    auto font = getPopupMenuFont();
    if (standardMenuItemHeight > 0 && font.getHeight() > (float) standardMenuItemHeight / 1.3f)
        font.setHeight ((float) standardMenuItemHeight / 1.3f);

    idealHeight = (standardMenuItemHeight > 0 ? standardMenuItemHeight : juce::roundToInt (font.getHeight() * 1.3f)) + 10;
    idealWidth = font.getStringWidth (text) + 2 * idealHeight;
}

void AppLookAndFeel::drawPopupMenuUpDownArrow (juce::Graphics& g, int width, int height, bool isScrollUpArrow)
{
    const auto background = findColour (juce::PopupMenu::backgroundColourId);
    const auto w = (float) width, h = (float) height;

    // The background is solid from the middle to the edge the arrow points at and fades out
    // towards the items, so they seem to disappear gradually.
    g.setGradientFill (juce::ColourGradient (background, 0.0f, h * 0.5f, background.withAlpha (0.0f),
                                             0.0f, isScrollUpArrow ? h : 0.0f, false));
    g.fillRect (1, 1, width - 2, height - 2);

    // y1 is the base of the triangle and y2 its tip. At a height of 20 the up arrow has its base
    // at 12 and its tip at 6; the down arrow swaps them.
    const auto y1 = isScrollUpArrow ? 0.6f * h : 0.3f * h;
    const auto y2 = isScrollUpArrow ? 0.3f * h : 0.6f * h;
    juce::Path arrow;
    arrow.addTriangle (w * 0.5f - 0.3f * h, y1, w * 0.5f + 0.3f * h, y1, w * 0.5f, y2);
    g.setColour (findColour (juce::PopupMenu::textColourId).withAlpha (0.5f));
    g.fillPath (arrow);
}

void AppLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area,
                                        bool isSeparator, bool isActive, bool isHighlighted, bool isTicked,
                                        bool hasSubMenu, const juce::String& text, const juce::String& shortcutKeyText,
                                        const juce::Drawable* icon, const juce::Colour* textColour)
{
    if (isSeparator)
    {
        auto r = area.reduced (5, 0);
        // Makes a dark line touching a light one near the middle: an area 10 high skips 4 rows,
        // then paints rows 4 and 5, counted from 0.
        r.removeFromTop (r.getHeight() / 2 - 1);
        g.setColour (juce::Colour (0x33000000));
        g.fillRect (r.removeFromTop (1));
        g.setColour (juce::Colour (0x66ffffff));
        g.fillRect (r.removeFromTop (1));
        return;
    }

    auto colour = textColour != nullptr ? *textColour : findColour (juce::PopupMenu::textColourId);
    auto r = area.reduced (1);

    if (isHighlighted)
    {
        g.setColour (findColour (juce::PopupMenu::highlightedBackgroundColourId));
        g.fillRect (r);
        colour = findColour (juce::PopupMenu::highlightedTextColourId);
    }

    g.setColour (colour);
    // Must follow setColour, which would reset the opacity. The tick, submenu arrow, text and
    // shortcut below inherit the dimming.
    if (! isActive)
        g.setOpacity (0.3f);

    auto font = getPopupMenuFont();
    if (font.getHeight() > (float) r.getHeight() / 1.3f)
        font.setHeight ((float) r.getHeight() / 1.3f);
    g.setFont (font);

    // This column is taken off even without an icon or tick, so the texts of equally high items
    // start at the same x. In a row 24 high it is 30 wide, and the inset leaves 24 x 18 for the
    // picture.
    const auto iconArea = r.removeFromLeft (juce::jmin (r.getWidth(), r.getHeight() * 5 / 4)).reduced (3).toFloat();

    if (icon != nullptr)
    {
        // An inactive item's icon is still drawn at full opacity; leaving the scope restores the
        // dimming and text colour for what follows.
        juce::Graphics::ScopedSaveState state (g);
        g.setOpacity (1.0f);
        icon->drawWithin (g, iconArea, juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize, 1.0f);
    }
    else if (isTicked)
    {
        const auto tick = getTickShape (1.0f);
        g.fillPath (tick, tick.getTransformToScaleToFit (iconArea, true));
    }

    if (hasSubMenu)
    {
        const auto arrowH = 0.6f * font.getAscent();
        // Taking the strip off r keeps text placed in r, and the shortcut, clear of the arrow.
        const auto strip = r.removeFromRight ((int) arrowH);
        const auto x = (float) strip.getX(), c = (float) strip.getCentreY();
        juce::Path arrow;
        arrow.addTriangle (x, c - arrowH * 0.5f, x, c + arrowH * 0.5f, x + 0.6f * arrowH, c);
        g.fillPath (arrow);
    }

    r.removeFromRight (juce::jmin (3, r.getWidth()));

    // Centred text uses the full area so that the icon and arrow columns do not push it off the
    // middle.
    if (popupMenuItemJustification == juce::Justification::centred)
        g.drawFittedText (text, area, juce::Justification::centred, 1);
    else
        g.drawFittedText (text, r, popupMenuItemJustification, 1);

    if (shortcutKeyText.isNotEmpty())
    {
        auto small = font;
        small.setHeight (font.getHeight() * 0.75f);
        small.setHorizontalScale (0.95f);
        g.setFont (small);
        g.drawText (shortcutKeyText, r, juce::Justification::centredRight, true);
    }
}

void AppLookAndFeel::drawMenuBarItem (juce::Graphics& g, int width, int height, int itemIndex, const juce::String& itemText,
                                      bool isMouseOverItem, bool isMenuOpen, bool, juce::MenuBarComponent& menuBar)
{
    if (isMouseOverItem || isMenuOpen)
    {
        // The lighter shape sits one pixel lower and is then covered by the highlight except for a
        // thin edge at the bottom, so this order matters.
        g.setColour (COLOUR_MENU_SHADOW_LIGHT);
        g.fillRoundedRectangle (0.0f, 1.0f, (float) width, (float) height - 1.0f, 5.0f);
        g.setColour (COLOUR_MENU_HIGHLIGHT_BG);
        g.fillRoundedRectangle (0.0f, 0.0f, (float) width, (float) height - 1.0f, 5.0f);
        g.setColour (juce::Colours::black);
        g.drawRoundedRectangle (0.0f, 0.0f, (float) width, (float) height - 1.0f, 5.0f, 1.0f);
        g.setColour (menuBar.findColour (juce::PopupMenu::highlightedTextColourId));
    }
    else
    {
        g.setColour (menuBar.findColour (juce::PopupMenu::textColourId));
    }

    g.setFont (getMenuBarFont (menuBar, itemIndex, itemText));
    g.drawFittedText (itemText, 0, 0, width, height, juce::Justification::centred, 1);
}

// The square fill in the outline colour comes first and shows in the corners that the rounded
// background leaves free.
void AppLookAndFeel::fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    g.setColour (editor.findColour (juce::TextEditor::outlineColourId));
    g.fillRect (0, 0, width, height);
    g.setColour (editor.findColour (juce::TextEditor::backgroundColourId));
    g.fillRoundedRectangle (0.0f, 0.0f, (float) width, (float) height, 6.0f);
}

void AppLookAndFeel::drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    // Passing true also counts focus held by a child component of the editor.
    if (! editor.isEnabled() || ! editor.hasKeyboardFocus (true) || editor.isReadOnly())
        return;

    g.setColour (editor.findColour (juce::TextEditor::focusedOutlineColourId));
    g.drawRoundedRectangle (1.0f, 1.0f, (float) width - 2.0f, (float) height - 2.0f, 6.0f, 1.0f);
}

void AppLookAndFeel::drawCallOutBoxBackground (juce::CallOutBox&, juce::Graphics& g, const juce::Path& path, juce::Image&)
{
    // The casts pick the constructor that takes 8-bit red, green, blue and alpha. The image
    // argument stays unused, so the path is filled anew on each paint.
    g.setColour (juce::Colour ((juce::uint8) 50, (juce::uint8) 52, (juce::uint8) 53, (juce::uint8) 240));
    g.fillPath (path);
}
