/*
 * Paints flat buttons and two kinds of progress bar, chosen by the bar's own class. A
 * KVButtonedProgressBar gets a thin track inset for its thumb, with a second, fainter fill for its
 * secondary progress; other bars get a strip at the bottom and a percentage. Both button skins
 * take the face colour for the mouse state from one helper. In the icon skin, background and
 * caption must agree on the square at the left, as wide as the button is high, that is kept for
 * the icon.
 */
#include "client/ui/kit/skins/KVBarsNotificationsLookAndFeel.h"

#include "client/ui/kit/KVAppColours.h"
#include "client/ui/kit/KVButtonedProgressBar.h"
#include "client/ui/kit/buttons/KVIconedTextButton.h"
#include "client/ui/kit/skins/KVSkinDrawing.h"

namespace
{
    juce::Colour stateColour (juce::Colour base, bool isMouseOver, bool isButtonDown)
    {
        // Pressed is tested first, since a pressed button is usually hovered as well.
        if (isButtonDown)
            return base.darker (0.2f);
        return isMouseOver ? base.brighter (0.4f) : base;
    }
}

juce::String KVBarsNotificationsLookAndFeel::percentageText (double progress)
{
    // Takes a fraction, not a percentage: 0.426 gives " 43%".
    return " " + juce::String (juce::roundToInt (progress * 100.0)) + "%";
}

void KVBarsNotificationsLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& colour,
                                                           bool isMouseOver, bool isButtonDown)
{
    // Half a pixel is left free on each side so the smoothed edge is not clipped: a width of 100
    // is filled from 0.5 to 99.5.
    const float w = (float) button.getWidth() - 1.0f, h = (float) button.getHeight() - 1.0f;
    if (w <= 0.0f || h <= 0.0f)
        return;

    // A corner is round only where neither of its edges is connected.
    const bool l = button.isConnectedOnLeft(), r = button.isConnectedOnRight();
    const bool t = button.isConnectedOnTop(), b = button.isConnectedOnBottom();
    juce::Path path;
    // The flags run top left, top right, bottom left, bottom right. A button joined only on its
    // left gets two square left corners and two round right ones.
    path.addRoundedRectangle (0.5f, 0.5f, w, h, 4.0f, 4.0f, ! (l || t), ! (r || t), ! (l || b), ! (r || b));

    g.setColour (stateColour (colour, isMouseOver, isButtonDown));
    g.fillPath (path);
}

void KVBarsNotificationsLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    g.setFont (getTextButtonFont (button, button.getHeight()));
    g.setColour (button.findColour (juce::TextButton::textColourOffId));
    g.drawFittedText (button.getButtonText(), 4, 4, button.getWidth() - 8, button.getHeight() - 8,
                      juce::Justification::centred, 1);
}

void KVBarsNotificationsLookAndFeel::drawProgressBar (juce::Graphics& g, juce::ProgressBar& bar, int w, int h,
                                                      double p, const juce::String&)
{
    g.fillAll (bar.findColour (juce::ProgressBar::backgroundColourId));

    if (auto* buttoned = dynamic_cast<KVButtonedProgressBar*> (&bar))
    {
        const int b = buttoned->getThumb().getWidth();
        // Half the thumb, rounded up, stays free at both ends of the track. With w = 200 and a
        // thumb 15 wide, c is 8 and the length 184, so a progress of 0.25 fills 46 pixels from x =
        // 8.
        const int c = b / 2 + b % 2;
        const float length = (float) (w - 2 * c);
        const float y = (float) h * 0.5f - 2.0f;

        g.setColour (KVAppColours::ProgressBarTrackColour);
        g.fillRoundedRectangle ((float) c, y, length, 2.0f, 1.0f);

        g.setColour (KVAppColours::ProgressBarTrackProgressedColour);
        // JUCE uses values outside 0 to 1 for progress of unknown length; the bar then shows its
        // bare track.
        if (p >= 0.0 && p <= 1.0)
            g.fillRoundedRectangle ((float) c, y, length * (float) p, 2.0f, 1.0f);

        const double s = buttoned->secondaryProgress * buttoned->maxValue;
        if (s >= 0.0 && s <= 1.0)
        {
            // Painted last and nearly transparent, 50 of 255, so the track and the played part
            // stay visible beneath it.
            g.setColour (KVAppColours::ProgressBarTrackProgressedColour.withAlpha ((juce::uint8) 50));
            g.fillRoundedRectangle ((float) c, y, length * (float) s, 2.0f, 1.0f);
        }
        return;
    }

    g.setColour (juce::Colour ((juce::uint8) 200, (juce::uint8) 204, (juce::uint8) 207, (juce::uint8) 254));
    g.fillRoundedRectangle (0.0f, (float) h - 4.0f, (float) w, 4.0f, 3.0f);

    if (p >= 0.0 && p <= 1.0)
    {
        g.setColour (juce::Colour ((juce::uint8) 67, (juce::uint8) 184, (juce::uint8) 227, (juce::uint8) 254));
        g.fillRoundedRectangle (0.0f, (float) h - 4.0f, (float) w * (float) p, 4.0f, 3.0f);

        g.setColour (juce::Colours::black);
        // The text box ends at y = 15 and the strip starts at h - 4, so the two stay apart from a
        // height of 19 upwards.
        g.drawText (percentageText (p), w - 50, 3, 50, 12, juce::Justification::topRight, true);
    }
}

void KVBarsNotifIconedTextButtonLAF::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& colour,
                                                           bool isMouseOver, bool isButtonDown)
{
    auto* iconed = dynamic_cast<KVIconedTextButton*> (&button);
    const float w = (float) button.getWidth() - 1.0f, hf = (float) button.getHeight() - 1.0f;
    // Other button classes are left unpainted here, and drawButtonText skips them as well.
    if (iconed == nullptr || w <= 0.0f || hf <= 0.0f)
        return;

    g.setColour (stateColour (colour, isMouseOver, isButtonDown));
    g.fillRoundedRectangle (0.5f, 0.5f, w, hf, 2.0f);

    if (iconed->hasIcon())
    {
        const int h = button.getHeight();
        const auto& icon = iconed->getImage();
        // Icons are shrunk to the button's height but never enlarged. On a button 24 high, a 16 x
        // 16 icon keeps its size and sits at 4, 4; a 32 x 32 one becomes 24 x 24 at 0, 0.
        const int sw = juce::jmin (h, icon.getWidth()), sh = juce::jmin (h, icon.getHeight());
        g.drawImageAt (icon.rescaled (sw, sh, juce::Graphics::mediumResamplingQuality),
                       (int) ((float) (h - sw) * 0.5f), (int) ((float) (h - sh) * 0.5f));
    }
}

void KVBarsNotifIconedTextButtonLAF::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    auto* iconed = dynamic_cast<KVIconedTextButton*> (&button);
    if (iconed == nullptr)
        return;

    const auto font = getTextButtonFont (button, button.getHeight());
    const int w = button.getWidth(), h = button.getHeight();
    // The side margin grows with the button but is capped by the font height. At 100 x 24 with an
    // icon, and a font at least 8 high, s is 8: the caption starts at 32 and is 60 wide.
    const int s = juce::jmin ((int) font.getHeight(), 2 + juce::jmin (w, h) / 4);
    const int iconIndent = iconed->hasIcon() ? h : 0;
    const int yIndent = KVSkinDrawing::captionYIndent (h);

    g.setFont (font);
    g.setColour (juce::Colours::white);
    g.drawFittedText (button.getButtonText(), iconIndent + s, yIndent, w - 2 * s - iconIndent, h - 2 * yIndent,
                      juce::Justification::centred, 1);
}
