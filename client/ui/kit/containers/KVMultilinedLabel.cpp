/*
 * Lays out and paints wrapped text, with optional round bullets beside its paragraphs. setText
 * builds the attributed string, resized turns it into a layout for the current width, and paint
 * draws that layout and then the bullets. Paragraph and bullet options must be set before setText,
 * because changing them repaints but does not rebuild the text. Heights can be measured for the
 * current layout, for the same text at another width, or for a separate string.
 */
#include "client/ui/kit/containers/KVMultilinedLabel.h"

#include "client/ui/kit/KVAppLookAndFeel.h"

KVMultilinedLabel::KVMultilinedLabel (const juce::String&)
    : layout (std::make_unique<juce::TextLayout>())
{
    text.setJustification (juce::Justification::horizontallyJustified);
}

juce::Font KVMultilinedLabel::lookFont() const
{
    // Another kind of look has no getFont() to ask, so a 15-point font stands in.
    if (auto* look = dynamic_cast<KVAppLookAndFeel*> (&getLookAndFeel()))
        return look->getFont();
    return juce::Font (15.0f);
}

void KVMultilinedLabel::setBreaksTextOnParagraphs (bool breaks, bool bullets)
{
    breaksTextOnParagraphs = breaks;
    withBullets = bullets;
    repaint();
}

void KVMultilinedLabel::setText (const juce::String& newText, const juce::Colour& colour)
{
    textColour = colour;
    text.setColour (colour);
    text.setFont (lookFont());

    if (! breaksTextOnParagraphs)
    {
        text.setText (newText);
    }
    else
    {
        paragraphs.clear();

        // Cut at every CR and every LF: a CR LF pair leaves an empty piece between the two.
        juce::StringArray pieces;
        // For "a", CR, LF, "b" the pieces are "a", an empty one and "b", while paragraphs keeps
        // only "a" and "b", since an empty piece gets no bullet.
        juce::String current;
        for (auto c : newText)
        {
            if (c == '\r' || c == '\n')
            {
                pieces.add (current);
                current.clear();
            }
            else
            {
                current += c;
            }
        }
        pieces.add (current);

        for (auto& piece : pieces)
            if (piece.isNotEmpty())
                paragraphs.add (piece);

        const auto font = lookFont();
        for (auto& piece : pieces)
        {
            // Line breaks go back in only with bullets and at least two pieces. Otherwise the
            // pieces are joined by spaces and flow on as one text.
            text.append (piece, font, colour);
            if (withBullets && pieces.size() >= 2)
                text.append ("\r\n", font, colour);
            text.append (" ", font, colour);
        }

        text.setJustification (juce::Justification::left);
        text.setWordWrap (juce::AttributedString::byWord);
    }

    // Called directly because new text needs a new layout even when the size stays the same.
    resized();
    repaint();
}

void KVMultilinedLabel::resized()
{
    text.setColour (textColour);
    layout = std::make_unique<juce::TextLayout>();
    // Balancing may choose lines shorter than the full width to even them out, so the height can
    // differ from what calculateHeight (width) finds with a plain layout.
    layout->createLayoutWithBalancedLineLengths (text, (float) getWidth());

    if (breaksTextOnParagraphs && withBullets && getWidth() > 0 && bulletOffsets.isEmpty())
    {
        const int f = bulletFontHeight();
        int offset = 0;
        bulletOffsets.add (0);
        // Each bullet lies one paragraph height plus f + 3 below the one before: with f = 15 and a
        // first paragraph 30 high, the second is at 48. The last paragraph's height is not needed,
        // as no bullet follows it.
        for (int i = 0; i < paragraphs.size() - 1; ++i)
        {
            offset += f + 3 + (int) calculateHeight (paragraphs[i], getWidth());
            bulletOffsets.add (offset);
        }
    }
}

int KVMultilinedLabel::getNumBulletsDrawn() const
{
    // A single paragraph has one offset and is drawn without a bullet.
    return breaksTextOnParagraphs && withBullets && bulletOffsets.size() >= 2 ? bulletOffsets.size() : 0;
}

void KVMultilinedLabel::paint (juce::Graphics& g)
{
    if (layout != nullptr)
        layout->draw (g, { 0.0f, 0.0f, (float) (int) layout->getWidth(), layout->getHeight() });

    if (getNumBulletsDrawn() == 0)
        return;

    const int f = bulletFontHeight();
    // With f = 15 the dot is 8 wide and starts 3 pixels below its offset, near the middle of the
    // line.
    const int d = (int) ((float) f * 0.55f);
    g.setColour (juce::Colours::black);
    for (auto offset : bulletOffsets)
        g.fillEllipse (0.0f, (float) ((f - d) / 2 + offset), (float) d, (float) d);
}

juce::int64 KVMultilinedLabel::calculateHeight() const
{
    // Fractions are cut off, so a layout 40.6 high reports 40.
    return layout != nullptr ? (juce::int64) layout->getHeight() : 0;
}

juce::int64 KVMultilinedLabel::calculateHeight (juce::int64 width) const
{
    // Uses a temporary layout, so measuring at another width leaves the one on screen untouched.
    juce::TextLayout fresh;
    fresh.createLayout (text, (float) width);
    return (juce::int64) fresh.getHeight();
}

juce::int64 KVMultilinedLabel::calculateHeight (const juce::String& alone, juce::int64 width) const
{
    juce::AttributedString plain;
    plain.append (alone);
    juce::TextLayout fresh;
    fresh.createLayout (plain, (float) width);
    return (juce::int64) fresh.getHeight();
}
