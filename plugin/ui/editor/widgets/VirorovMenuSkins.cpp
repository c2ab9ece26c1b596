/*
 * Draws popup menus and progress bars in place of the JUCE defaults. For menu items, textArea
 * reserves room for the check box and checkBoxPosition derives the box from that result, so
 * drawPopupMenuItem keeps the two in step. The progress bar class stands apart: it fills a glass
 * bar for a known progress and animates stripes otherwise.
 */
#include "plugin/ui/editor/widgets/VirorovMenuSkins.h"

namespace KVVirorov
{
    VirorovWaveformOptionsLookAndFeel::VirorovWaveformOptionsLookAndFeel (juce::Image unticked, juce::Image ticked)
        : uncheckedImage (std::move (unticked)), checkedImage (std::move (ticked))
    {
    }

    // For an item 200 wide at x 0 with an 11 pixel box, inner is 188 and the text gets 188 - 17 =
    // 171, from x 6 to 177. The box then spans 183 to 194, which leaves 6 on the right.
    juce::Rectangle<int> VirorovWaveformOptionsLookAndFeel::textArea (const juce::Rectangle<int>& item) const
    {
        const auto inner = juce::jmax (0, item.getWidth() - 12);
        // Taking at most inner keeps the width from going negative when the item is narrower than
        // the box.
        const auto width = inner - juce::jmin (uncheckedImage.getWidth() + 6, inner);
        return { item.getX() + 6, item.getY() + 2, width, juce::jmax (0, item.getHeight() - 4) };
    }

    // x is in the item's coordinate space, but y counts from the item's top, so the caller adds
    // the area's y. The unticked image sets the layout for both states; the ticked one should have
    // the same size.
    juce::Point<int> VirorovWaveformOptionsLookAndFeel::checkBoxPosition (const juce::Rectangle<int>& item) const
    {
        const auto text = textArea (item);
        return { text.getRight() + 6, (item.getHeight() - uncheckedImage.getHeight()) / 2 };
    }

    void VirorovWaveformOptionsLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
    {
        // The layer is blended as a whole at 75 percent, so the opaque black inside it ends up
        // translucent.
        g.beginTransparencyLayer (0.75f);
        g.fillAll (juce::Colours::black);
        g.endTransparencyLayer();
    }

    // The unnamed arguments are ignored: disabled items look like enabled ones, and no submenu
    // arrow, shortcut or icon is drawn.
    void VirorovWaveformOptionsLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                                               bool, bool isHighlighted, bool isTicked, bool, const juce::String& text,
                                                               const juce::String&, const juce::Drawable*, const juce::Colour*)
    {
        if (isSeparator)
        {
            g.setColour (textColour);
            g.drawHorizontalLine (area.getHeight() - 1, 0.0f, (float) area.getRight());
            return;
        }

        if (isHighlighted)
        {
            // Filled before the text and the box, so both stay on top of the highlight.
            g.setColour (juce::Colours::grey);
            g.fillRect (area);
        }

        const auto box = textArea (area);
        g.setColour (textColour);
        g.setFont (getPopupMenuFont());
        g.drawText (text, box, juce::Justification::centredLeft, true);

        const auto at = checkBoxPosition (area);
        g.drawImageAt (isTicked ? checkedImage : uncheckedImage, at.x, area.getY() + at.y);
    }

    void VirorovWaveformOptionsLookAndFeel::drawPopupMenuSectionHeader (juce::Graphics& g, const juce::Rectangle<int>& area,
                                                                        const juce::String& sectionName)
    {
        g.setColour (textColour);
        g.setFont (getPopupMenuFont());
        // Uses the same margins as textArea but keeps the full width, since a header has no check
        // box.
        g.drawText (sectionName, area.getX() + 6, area.getY() + 2, juce::jmax (0, area.getWidth() - 12),
                    juce::jmax (0, area.getHeight() - 4), juce::Justification::centredLeft, true);
        g.drawHorizontalLine (area.getBottom() - 1, (float) area.getX(), (float) area.getRight());
    }
}

void VirorovProgressBarLookAndFeel::drawProgressBar (juce::Graphics& g, juce::ProgressBar& bar, int width, int height,
                                                     double progress, const juce::String& textToShow)
{
    const auto background = backgroundColour.isTransparent() ? bar.findColour (juce::ProgressBar::backgroundColourId) : backgroundColour;
    const auto foreground = foregroundColour.isTransparent() ? bar.findColour (juce::ProgressBar::foregroundColourId) : foregroundColour;

    g.fillAll (background);

    // A value of exactly 1 takes the striped branch, like negative ones.
    if (progress >= 0.0 && progress < 1.0)
    {
        // Two pixels of the width go to the border: half progress on a 200 pixel bar fills 0.5 *
        // 198 = 99.
        drawGlassLozenge (g, 1.0f, 1.0f, (float) juce::jlimit (0.0, width - 2.0, progress * (width - 2.0)), (float) (height - 2),
                          foreground, 0.5f, 0.0f, true, true, true, true);
    }
    else
    {
        // Unknown progress: stripes moving with the clock.
        const int stripeWidth = juce::jmax (1, height * 2);
        // The offset moves one pixel every 15 ms and wraps at the stripe width, where the pattern
        // repeats, so no jump shows. A 20 pixel high bar has a period of 40 pixels, or 600 ms.
        const int position = (int) (juce::Time::getMillisecondCounter() / 15) % stripeWidth;

        juce::Path p;
        // Starts left of the bar and runs one period past its right edge, so the slanted stripes
        // cover both ends. Each is half a period wide, which leaves equal gaps.
        for (auto x = (float) -position; x < (float) (width + stripeWidth); x += (float) stripeWidth)
            p.addQuadrilateral (x, 0.0f, x + stripeWidth * 0.5f, 0.0f, x, (float) height, x - stripeWidth * 0.5f, (float) height);

        // The full-width glass bar is drawn off screen and then used as the fill of the stripe
        // path, so it shows only inside the stripes.
        juce::Image stripes (juce::Image::ARGB, juce::jmax (1, width), juce::jmax (1, height), true);
        {
            juce::Graphics g2 (stripes);
            drawGlassLozenge (g2, 1.0f, 1.0f, (float) (width - 2), (float) (height - 2), foreground, 0.5f, 0.0f, true, true, true, true);
        }
        g.setTiledImageFill (stripes, 0, 0, 0.85f);
        g.fillPath (p);
    }

    if (textToShow.isNotEmpty())
    {
        // The text can lie over both the filled and the empty part, so its colour is chosen to
        // stand out from both.
        g.setColour (juce::Colour::contrasting (background, foreground));
        g.setFont ((float) height * 0.6f);
        g.drawText (textToShow, 0, 0, width, height, juce::Justification::centred, false);
    }
}
