/*
 * Paints two kinds of button that carry a picture in a square at their left end. Each button owns
 * its skin, copies its current colours or image into it at the start of paintButton and then calls
 * the skin's drawing methods directly. Both skins take the body colour and the caption from the
 * shared functions here, and both fill their shapes through fillAndRim. They differ in that one
 * paints a body behind the caption and the other paints the square alone.
 */
#include "client/ui/kit/buttons/IconButton.h"

#include "client/model/records/KVUser.h"
#include "client/ui/kit/skins/KVSkinDrawing.h"
#include "platform/KVUtf8.h"

namespace
{
    // Fills the path with a vertical gradient, lighter at the top, and strokes a light line and
    // then a dark rim over it. The gradient runs from 0 to `height` in the component's
    // coordinates, wherever the path lies. `height` must be above 0, because the light line's
    // scale divides by it.
    void fillAndRim (juce::Graphics& g, const juce::Path& path, juce::Colour colour, float darker, float brighter,
                     float height, float alpha, float brightness)
    {
        g.setGradientFill (juce::ColourGradient (colour.brighter (brighter), 0.0f, 0.0f, colour.darker (darker), 0.0f, height, false));
        g.fillPath (path);

        // The squared brightness makes the light line fade quickly on dark colours: an opaque body
        // of brightness 0.5 gives alpha 0.1, one of brightness 1 gives 0.4. The line is moved down
        // and squashed to fall inside the rim: at height 39, edges at 0.5 and 39.5 go to about
        // 1.44 and 38.84.
        g.setColour (juce::Colours::white.withAlpha (0.4f * alpha * brightness * brightness));
        g.strokePath (path, juce::PathStrokeType (1.0f),
                      juce::AffineTransform::translation (0.0f, 1.0f).scaled (1.0f, (height - 1.6f) / height));
        g.setColour (juce::Colours::black.withAlpha (0.4f * alpha));
        g.strokePath (path, juce::PathStrokeType (1.0f));
    }
}

void drawButtonShape (juce::Graphics& g, juce::Colour body, juce::Colour square, float darker, float brighter,
                      float cornerSize, float x, float y, float width, float height, const juce::Image& image)
{
    // Both parts use the body's brightness and alpha for their rims, so the edges match even when
    // the square has another colour.
    const float b = body.getBrightness(), a = body.getFloatAlpha();

    juce::Path path;
    // For a 120 x 40 button the skin passes x = 0.5, width 119 and height 39: the body spans 39 to
    // 119 and the square, drawn after it, 0.5 to 39.5, so the square covers the seam. The four
    // flags stand for top left, top right, bottom left and bottom right.
    path.addRoundedRectangle (height, y, width - height, height, cornerSize, cornerSize, false, true, false, true);
    fillAndRim (g, path, body, darker, brighter, height, a, b);

    path.clear();
    path.addRoundedRectangle (x, y, height, height, cornerSize, cornerSize, true, false, true, false);
    fillAndRim (g, path, square, darker, brighter, height, a, b);

    // A 32 pixel image in that square lands at 0.5 + 19.5 - 16 = 4. One larger than the square
    // spills over its edges, as nothing clips or scales it.
    if (image.isValid())
        g.drawImageAt (image, (int) (x + height / 2.0f - (float) image.getWidth() / 2.0f),
                       (int) (y + height / 2.0f - (float) image.getHeight() / 2.0f));
}

juce::Colour iconButtonBodyColour (const juce::Button& button, juce::Colour colour, bool isMouseOver, bool isButtonDown)
{
    // The factors apply to the colour's own values, so an opaque colour comes out at alpha 0.9, or
    // 0.5 when disabled. Focus on a child component counts too.
    auto body = colour.withMultipliedSaturation (button.hasKeyboardFocus (true) ? 1.3f : 0.9f)
                      .withMultipliedAlpha (button.isEnabled() ? 0.9f : 0.5f);
    // Pressed wins over hovered, as a pressed button is usually under the pointer as well.
    if (isButtonDown || isMouseOver)
        body = body.contrasting (isButtonDown ? 0.2f : 0.1f);
    return body;
}

void drawIconButtonCaption (juce::Graphics& g, juce::LookAndFeel& look, juce::TextButton& button, juce::Justification justification)
{
    const auto font = look.getTextButtonFont (button, button.getHeight());
    auto colour = button.findColour (button.getToggleState() ? juce::TextButton::textColourOnId : juce::TextButton::textColourOffId);
    if (! button.isEnabled())
        colour = colour.withMultipliedAlpha (0.5f);

    g.setFont (font);
    g.setColour (colour);
    // The caption takes at most two lines; longer text is squeezed and then cut with an ellipsis.
    // A font 20 high gives 12 for the second argument.
    g.drawFittedText (button.getButtonText(),
                      KVSkinDrawing::captionArea (button, juce::roundToInt (font.getHeight() * 0.6f), button.getHeight()),
                      justification, 2);
}

IconButton::IconButton (KVUser* forUser) : user (forUser)
{
    // Without a user the name and caption are empty. The nick is read here once, so a later change
    // of it does not reach the button by itself.
    const auto nick = user != nullptr ? KVUtf8::text (user->GetUserNik()) : juce::String();
    setName (nick);
    setButtonText (nick);
    // The square starts in the button colour found before the skin is set; later changes to the
    // button colour leave the square as it is.
    setColour (squareColourId, findColour (juce::TextButton::buttonColourId));
    setLookAndFeel (&skin);
}

IconButton::~IconButton()
{
    // The skin is a member and is destroyed before the base class, so the button must let go of it
    // first.
    setLookAndFeel (nullptr);
}

void IconButton::set_gradient (float darker, float brighter)
{
    skin.gradientDarker = darker;
    skin.gradientBrighter = brighter;
    repaint();
}

void IconButton::paintButton (juce::Graphics& g, bool isMouseOver, bool isButtonDown)
{
    // The skin's methods receive a plain button, so the square's colour and picture are handed
    // over before each drawing. Setting `avatarImage` therefore shows with the next paint and does
    // not cause one.
    skin.squareColour = findColour (squareColourId);
    skin.squareImage = avatarImage;
    skin.drawButtonBackground (g, *this, findColour (getToggleState() ? buttonOnColourId : buttonColourId), isMouseOver, isButtonDown);
    skin.drawButtonText (g, *this, isMouseOver, isButtonDown);
}

void IconButton::CustomLookAndFeel_V3::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& colour,
                                                             bool isMouseOver, bool isButtonDown)
{
    // One pixel less than the button, with an origin of 0.5, puts the one-pixel rim on whole
    // pixels inside the bounds. A side of 1 pixel or less leaves nothing to draw and would make
    // the height unfit for fillAndRim.
    const float w = (float) button.getWidth() - 1.0f, h = (float) button.getHeight() - 1.0f;
    if (w <= 0.0f || h <= 0.0f)
        return;

    drawButtonShape (g, iconButtonBodyColour (button, colour, isMouseOver, isButtonDown), squareColour,
                     gradientDarker, gradientBrighter, 4.0f, 0.5f, 0.5f, w, h, squareImage);
}

void IconButton::CustomLookAndFeel_V3::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    drawIconButtonCaption (g, *this, button, juce::Justification::centred);
}

IconedTextButton::IconedTextButton (const juce::String& name, const juce::Image& image)
    : juce::TextButton (name), icon (image)
{
    setLookAndFeel (&skin);
}

IconedTextButton::~IconedTextButton()
{
    setLookAndFeel (nullptr);
}

void IconedTextButton::paintButton (juce::Graphics& g, bool isMouseOver, bool isButtonDown)
{
    skin.iconImage = icon;
    // The toggle state does not change this background, though drawIconButtonCaption still picks
    // the caption's colour by it.
    skin.drawButtonBackground (g, *this, findColour (buttonColourId), isMouseOver, isButtonDown);
    skin.drawButtonText (g, *this, false, false);
}

void IconedTextButton::CustomLookAndFeel_V3::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& colour,
                                                                   bool isMouseOver, bool isButtonDown)
{
    const float w = (float) button.getWidth() - 1.0f, h = (float) button.getHeight() - 1.0f;
    if (w <= 0.0f || h <= 0.0f)
        return;

    const auto body = iconButtonBodyColour (button, colour, isMouseOver, isButtonDown);

    juce::Path square;
    square.addRectangle (0.5f, 0.5f, h, h);
    // No body is drawn, so the caption stands on whatever lies behind the button.
    fillAndRim (g, square, body, 0.25f, 0.2f, h, body.getFloatAlpha(), body.getBrightness());

    // Here the icon is stretched to the square whatever its proportions: at a button height of 40
    // it fills 39 x 39 from the corner, over the fill and part of the rim.
    if (iconImage.isValid())
        g.drawImage (iconImage, { 0.0f, 0.0f, (float) (int) h, (float) (int) h }, juce::RectanglePlacement::stretchToFit);
}

void IconedTextButton::CustomLookAndFeel_V3::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    drawIconButtonCaption (g, *this, button, juce::Justification::centredLeft);
}
