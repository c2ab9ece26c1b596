/*
 * Paints the sound library's square-edged fields, boxes and lists, its header bar, the tag buttons
 * and the chat's text background. Popup items go through one shared routine that takes the calling
 * look for its tick shape and a flag for how disabled items appear. The tag buttons resolve
 * colours through fallbacks, then let the toggle and mouse states override them, in the same order
 * for background and text. One header skin is shared by the whole process: it is created on first
 * request under a lock and deleted by the framework at shutdown.
 */
#include "client/ui/kit/skins/KVSoundLibLookAndFeels.h"

#include <mutex>

#include "client/ui/kit/KVAppColours.h"
#include "client/ui/kit/KVBuiltInImages.h"

namespace
{
    const juce::Colour GRAY_COLOUR ((juce::uint8) 235, (juce::uint8) 238, (juce::uint8) 240, (juce::uint8) 255);

    /** The first of the button's colours that is not transparent. */
    juce::Colour firstSet (const juce::Button& button, int first, int second)
    {
        const auto c = button.findColour (first);
        return c.isTransparent() ? button.findColour (second) : c;
    }
}

namespace KVPopupItemDrawing
{
    // `area` should start at the component's origin: the separator and the text are placed from
    // the top of the drawing area, not from area.getY(). An inactive item is treated differently
    // just when `disabledLooksDim` is set.
    void drawItem (juce::Graphics& g, juce::LookAndFeel& look, const juce::Font& tickFont, const juce::Rectangle<int>& area,
                   bool isSeparator, bool isActive, bool isHighlighted, bool isTicked, const juce::String& text,
                   bool disabledLooksDim)
    {
        const int x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
        if (isSeparator)
        {
            g.setColour (KVAppColours::PopupMenuSeparatorColour);
            g.drawHorizontalLine (0, 1.0f, (float) (x + w - 1));
            return;
        }

        // A transparent background makes the fill below invisible, so an item without highlight
        // shows the popup's own background.
        auto background = juce::Colours::transparentBlack;
        auto textColour = KVAppColours::ComboBoxItemTextColour;
        // Tested before the highlight, so a dimmed item does not light up under the pointer.
        if (disabledLooksDim && ! isActive)
            textColour = textColour.brighter (0.4f);
        else if (isHighlighted)
        {
            background = KVAppColours::ComboBoxPopupMenuItemHighlightedColour;
            textColour = KVAppColours::ComboBoxItemTextColour.darker (0.4f);
        }

        g.setColour (background);
        // One pixel is left free at each side so that the highlight does not cover the popup's
        // outline.
        g.fillRect (x + 1, y, w - 2, h);

        g.setColour (textColour);
        g.drawText (text, 11, 0, w, h, juce::Justification::centredLeft, true);

        if (isTicked)
        {
            const float a = tickFont.getAscent();
            const auto tick = look.getTickShape (1.0f);
            // Uses the text colour still set above. The tick is scaled, keeping its proportions,
            // into a box 11 wide and one ascent high: with h = 22 and an ascent of 12 the box
            // starts at y = 5.
            g.fillPath (tick, tick.getTransformToScaleToFit ({ 2.0f, ((float) h - a) / 2.0f, 11.0f, a }, true));
        }
    }
}

void KVSoundLibLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool isMouseOver, bool isButtonDown)
{
    // The box is as tall as the button, up to 15 px. No caption is drawn for these toggles.
    const float s = (float) juce::jmin (15, button.getHeight());
    drawTickBox (g, button, 0.0f, ((float) button.getHeight() - s) * 0.5f, s, s, button.getToggleState(),
                 button.isEnabled(), isMouseOver, isButtonDown);
}

void KVSoundLibLookAndFeel::drawTickBox (juce::Graphics& g, juce::Component&, float, float, float w, float h,
                                         bool ticked, bool, bool, bool)
{
    g.setColour (KVAppColours::RadioTickBoxBorderDropColour);
    // The fill that follows covers this frame except for its lowest line, which remains as a drop
    // edge beneath the box.
    g.drawRect (0.0f, 1.0f, w, h, 1.0f);
    g.setColour (KVAppColours::RadioTickBoxBackgroundColour);
    g.fillRect (0.0f, 0.0f, w, h);
    g.setColour (KVAppColours::RadioTickBoxBorderColour);
    g.drawRect (0.0f, 0.0f, w, h, 1.0f);

    // The whole image is scaled to 10 x 10 and centred, with the offset cut to whole pixels: a 15
    // px box gives 2.5, drawn at 2.
    if (ticked)
        g.drawImage (KVBuiltInImages::checkedTick(), (int) ((w - 10.0f) * 0.5f), (int) ((h - 10.0f) * 0.5f), 10, 10,
                     0, 0, KVBuiltInImages::checkedTick().getWidth(), KVBuiltInImages::checkedTick().getHeight());
}

void KVSoundLibLookAndFeel::fillTextEditorBackground (juce::Graphics& g, int, int, juce::TextEditor&)
{
    g.fillAll (KVAppColours::TextEditorBackgroundColour);
}

void KVSoundLibLookAndFeel::drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    // An outline colour set on the editor wins; a transparent one falls back to the chat border
    // colour.
    auto colour = editor.findColour (juce::TextEditor::outlineColourId);
    if (colour.isTransparent())
        colour = KVAppColours::ChatButtonBorderColour;

    g.setColour (colour);
    // Just the bottom and top edges get a line; the sides stay open.
    g.fillRect (0, height - 1, width, 1);
    g.fillRect (0, 0, width, 1);
}

void KVSoundLibLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int bx, int by, int bw, int bh,
                                          juce::ComboBox&)
{
    drawSquareBox (g, width, height, bx, by, bw, bh, true);
}

// The bx, by, bw and bh values place the arrow and nothing else; the box itself fills width x
// height.
void KVSoundLibLookAndFeel::drawSquareBox (juce::Graphics& g, int width, int height, int bx, int by, int bw, int bh, bool withTriangle)
{
    g.fillAll (KVAppColours::TabHeaderBackgroundColour);
    g.setColour (KVAppColours::TextEditorBackgroundColour);
    g.fillRect (0, 0, width, height);
    g.setColour (KVAppColours::TextEditorOutlineColour);
    g.drawRect (0, 0, width, height, 1);
    if (! withTriangle)
        return;

    // `ax` is the right end of the arrow's 10 px top edge, and `top` lies half the arrow's height
    // above the middle. For a button area at (80, 0) of 20 x 20 the arrow runs from x = 84 to 94
    // with its tip at (89, 13.33).
    const float ax = (float) bx + 0.7f * (float) bw;
    const float top = (float) by + (float) bh / 2.0f - 3.330127f;
    juce::Path arrow;
    arrow.addTriangle (ax - 10.0f, top, ax, top, ax - 5.0f, top + 6.660254f);
    g.setColour (KVAppColours::ComboBoxTriangleColour);
    g.fillPath (arrow);
}

void KVSoundLibLookAndFeel::drawImageButton (juce::Graphics& g, juce::Image* image, int x, int y, int w, int h,
                                             const juce::Colour& overlay, float opacity, juce::ImageButton& button)
{
    drawPlainImage (g, image, x, y, w, h, overlay, opacity, button);
}

namespace
{
    /** The one shared header skin: the only one the framework's shutdown deletes. */
    struct SharedHeaderBarSkin : public KVSoundLibHeaderBarLookAndFeel,
                                 private juce::DeletedAtShutdown
    {
        ~SharedHeaderBarSkin() override;
    };

    // Guards the pointer below, not the drawing. It is not recursive, so the skin's construction,
    // which runs while it is held, must not ask for the shared instance.
    std::mutex sharedHeaderBarSkinLock;
    SharedHeaderBarSkin* sharedHeaderBarSkin = nullptr;

    // Clearing the pointer here, before the base classes are torn down, keeps getInstance() from
    // handing out a deleted skin; a later call would create a new one.
    SharedHeaderBarSkin::~SharedHeaderBarSkin()
    {
        const std::lock_guard<std::mutex> guard (sharedHeaderBarSkinLock);
        // Deleting an object that is not the registered one leaves the pointer alone.
        if (sharedHeaderBarSkin == this)
            sharedHeaderBarSkin = nullptr;
    }
}

// The framework's shutdown owns the returned skin, so callers must not delete it, and components
// must stop using it before then.
KVSoundLibHeaderBarLookAndFeel* KVSoundLibHeaderBarLookAndFeel::getInstance()
{
    const std::lock_guard<std::mutex> guard (sharedHeaderBarSkinLock);
    if (sharedHeaderBarSkin == nullptr)
        sharedHeaderBarSkin = new SharedHeaderBarSkin();
    return sharedHeaderBarSkin;
}

KVSoundLibHeaderBarLookAndFeel::~KVSoundLibHeaderBarLookAndFeel() = default;

void KVSoundLibHeaderBarLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    juce::Path box;
    // The same open-topped frame as the forms' lists, with square corners: the top edge lies above
    // the component and is clipped.
    box.addRectangle (0.5f, -1.0f, (float) width - 1.0f, (float) height + 0.5f);
    g.setColour (KVAppColours::TextEditorBackgroundColour);
    g.fillPath (box);
    g.setColour (KVAppColours::TextEditorOutlineColour.darker (0.4f));
    g.strokePath (box, juce::PathStrokeType (1.0f));
}

void KVSoundLibHeaderBarLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                                        bool isActive, bool isHighlighted, bool isTicked, bool,
                                                        const juce::String& text, const juce::String&, const juce::Drawable*,
                                                        const juce::Colour*)
{
    // Passes true for dimming, so unlike the forms' lists disabled items are paler and never
    // highlighted.
    KVPopupItemDrawing::drawItem (g, *this, getFont(), area, isSeparator, isActive, isHighlighted, isTicked, text, true);
}

void KVSoundLibHeaderBarLookAndFeel::drawImageButton (juce::Graphics& g, juce::Image* image, int x, int y, int w, int h,
                                                      const juce::Colour& overlay, float opacity, juce::ImageButton& button)
{
    KVTabsLookAndFeel::drawImageButton (g, image, x, y, w, h, overlay, opacity, button);
}

// A reduced tag has a 3 px grey border and full-strength fallback text; a normal one has a 1 px
// border in the button's own colours and paler fallback text.
KVTagsPanelLookAndFeel::KVTagsPanelLookAndFeel (bool isReduced) : reduced (isReduced)
{
}

void KVTagsPanelLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                                   bool isMouseOver, bool isButtonDown)
{
    const auto on = button.findColour (juce::TextButton::buttonOnColourId);
    auto background = juce::Colours::transparentBlack;
    juce::Colour border;

    if (reduced)
        border = GRAY_COLOUR;
    else
    {
        // The fallback order is the off-text colour, the button colour, then the on colour at half
        // strength.
        border = firstSet (button, juce::TextButton::textColourOffId, juce::TextButton::buttonColourId);
        if (border.isTransparent())
            border = on.withAlpha (0.5f);
    }

    // A toggled tag is filled and framed in its on colour, replacing even the reduced grey.
    if (button.getToggleState())
        background = border = on;

    // Pressed is tested before hover because a pressed button usually has the pointer over it as
    // well.
    if (isButtonDown)
    {
        background = background.darker (0.4f);
        border = border.darker (0.4f);
    }
    else if (isMouseOver)
    {
        // Darkening keeps the alpha, so a tag that is not toggled stays see-through and just its
        // border reacts to the pointer.
        background = background.darker (0.4f);
        border = on.withAlpha (0.8f);
    }

    const auto bounds = button.getLocalBounds().toFloat();
    g.setColour (background);
    g.fillRoundedRectangle (bounds, 5.0f);
    g.setColour (border);
    g.drawRoundedRectangle (bounds, 5.0f, reduced ? 3.0f : 1.0f);
}

void KVTagsPanelLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool isMouseOver, bool isButtonDown)
{
    const auto on = button.findColour (juce::TextButton::buttonOnColourId);
    auto colour = firstSet (button, juce::TextButton::textColourOffId, juce::TextButton::buttonColourId);
    if (colour.isTransparent())
        colour = reduced ? on : on.withAlpha (0.3f);

    const bool t = button.getToggleState();
    // The on-text colour replaces the fallback chain's result and is darkened only while the
    // button is pressed.
    if (t)
        colour = button.findColour (juce::TextButton::textColourOnId);

    if (isButtonDown)
        colour = colour.darker (0.4f);
    else if (isMouseOver && ! t)
        colour = on.withAlpha (0.6f);

    g.setFont (getTextButtonFont (button, button.getHeight()));
    g.setColour (colour);
    g.drawFittedText (button.getButtonText(), button.getLocalBounds(), juce::Justification::centred, 1);
}

void KVTagsPanelLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool isMouseOver, bool isButtonDown)
{
    // Names the root look explicitly, so an override of toggle drawing in a class between the two
    // is not used.
    KVAppLookAndFeel::drawToggleButton (g, button, isMouseOver, isButtonDown);
}

void KVTagsPanelLookAndFeel::drawTickBox (juce::Graphics& g, juce::Component&, float, float, float, float s,
                                          bool ticked, bool, bool, bool)
{
    // Only the height counts, as the mark's size; the position and width passed in are ignored.
    drawRadioMark (g, s, ticked, KVAppColours::RadioTickBoxTickedBackgroundBlueColour);
}

void KVChatLookAndFeel::fillTextEditorBackground (juce::Graphics& g, int, int, juce::TextEditor&)
{
    // Fills with the tab header's colour, where the sound library's own fields use the text editor
    // background.
    g.fillAll (KVAppColours::TabHeaderBackgroundColour);
}
