/*
 * Supplies the small pictures and the button skins of the host editor document. The pictures are
 * drawn in code and handed to the header skins, which place them beside the caption. Both header
 * skins share one set of drawing methods and differ only in the values passed to the constructor.
 * The popup skin's text method works out its own indents from the button's size and connected
 * edges.
 */
#include "plugin/host/ui/GraphDocumentSkins.h"

#include "plugin/host/ui/canvas/GraphEditorPanelConsts.h"
#include "plugin/host/ui/canvas/RoutingImages.h"

using namespace GraphEditorPanelConsts;

namespace GraphDocumentImages
{
    juce::Image presets_menu_dropdown_arrow_white_png()
    {
        return RoutingImages::cachedPicture ("presets_menu_dropdown_arrow_white_png", 8, 5, [] (juce::Graphics& g)
        {
            juce::Path p;
            // Points downwards and fills the whole 8 by 5 picture.
            p.addTriangle (0.0f, 0.0f, 8.0f, 0.0f, 4.0f, 5.0f);
            g.setColour (juce::Colours::white);
            g.fillPath (p);
        });
    }

    juce::Image presets_search_icon_white_png()
    {
        return RoutingImages::cachedPicture ("presets_search_icon_white_png", 12, 12, [] (juce::Graphics& g)
        {
            g.setColour (juce::Colours::white);
            g.drawEllipse (1.0f, 1.0f, 7.0f, 7.0f, 1.5f);
            // The lens is centred on (4.5, 4.5) with radius 3.5, so its rim crosses the diagonal
            // near (7, 7), where the handle starts.
            g.drawLine (7.0f, 7.0f, 11.0f, 11.0f, 2.0f);
        });
    }
}

//==============================================================================
ChannelsHeaderButtonLookAndFeel::ChannelsHeaderButtonLookAndFeel (const juce::Image& a, const juce::Image& i)
    : ChannelsHeaderButtonLookAndFeel (a, i, 80, COLOUR_CHANNELS_HEADER_TEXT)
{
}

// Takes the arrow's position and the text colour as values, so the devices skin needs no drawing
// code of its own.
ChannelsHeaderButtonLookAndFeel::ChannelsHeaderButtonLookAndFeel (const juce::Image& a, const juce::Image& i, int x, juce::Colour text)
    : arrow (a), icon (i), arrowX (x), textColour (text)
{
}

void ChannelsHeaderButtonLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& background,
                                                            bool, bool)
{
    const int w = button.getWidth(), h = button.getHeight();

    g.fillAll (background);
    g.setColour (COLOUR_BORDER);
    g.drawLine (0.0f, 0.0f, (float) w, 0.0f, 1.0f);

    // An invalid image is skipped, which is how the devices skin, passing an empty icon, gets an
    // arrow alone. The halved difference centres the picture: a 5 pixel arrow in a 36 pixel header
    // sits at y = 15.
    if (arrow.isValid())
        g.drawImageAt (arrow, arrowX, (h - arrow.getHeight()) / 2);

    if (icon.isValid())
        g.drawImageAt (icon, w - 25, (h - icon.getHeight()) / 2);
}

void ChannelsHeaderButtonLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    g.setFont (FONT_HEADER());
    g.setColour (textColour);
    // The text starts 10 pixels in and ends 8 before the right edge. A long caption is squeezed to
    // 80 percent width before it is shortened.
    g.drawFittedText (button.getButtonText(), 10, 0, button.getWidth() - 18, button.getHeight(),
                      juce::Justification::centredLeft, 1, 0.8f);
}

DevicesHeaderButtonLookAndFeel::DevicesHeaderButtonLookAndFeel (const juce::Image& a)
    : ChannelsHeaderButtonLookAndFeel (a, {}, 70, COLOUR_DEVICES_HEADER_TEXT)
{
}

//==============================================================================
void PopupButtonLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool isMouseOver, bool isButtonDown)
{
    // The framework's text-button text, made to stand out while the pointer is over it.
    const auto font = getTextButtonFont (button, button.getHeight());
    g.setFont (font);

    auto colour = button.findColour (button.getToggleState() ? juce::TextButton::textColourOnId
                                                             : juce::TextButton::textColourOffId)
                        .withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.5f);

    if (isMouseOver || isButtonDown)
        colour = colour.contrasting (0.2f);

    g.setColour (colour);

    // At most 4 pixels above and below, less on very low buttons: a height of 22 leaves 14 for the
    // text.
    const int yIndent = juce::jmin (4, button.proportionOfHeight (0.3f));
    const int cornerSize = juce::jmin (button.getHeight(), button.getWidth()) / 2;
    const int fontHeight = juce::roundToInt (font.getHeight() * 0.6f);
    // For a 62 by 22 button cornerSize is 11, so a connected side gets 2 + 11 / 4 = 4 pixels and a
    // free side 2 + 11 / 2 = 7, unless fontHeight is smaller.
    const int leftIndent = juce::jmin (fontHeight, 2 + cornerSize / (button.isConnectedOnLeft() ? 4 : 2));
    const int rightIndent = juce::jmin (fontHeight, 2 + cornerSize / (button.isConnectedOnRight() ? 4 : 2));
    const int textWidth = button.getWidth() - leftIndent - rightIndent;

    // On a button narrower than its two indents there is no room left, so no text is drawn.
    if (textWidth > 0)
        g.drawFittedText (button.getButtonText(), leftIndent, yIndent, textWidth, button.getHeight() - yIndent * 2,
                          juce::Justification::centred, 2);
}
