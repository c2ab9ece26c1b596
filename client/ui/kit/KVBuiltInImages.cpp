/*
 * Paints the client's small fixed pictures in code, so that none is loaded from a file. The
 * functions in the unnamed namespace each build a transparent ARGB image from a few shapes; the
 * public functions keep the results in function-local statics, drawn on the first call and handed
 * out again later. A juce::Image is a counted handle to shared pixels, so callers must copy a
 * picture before painting into it, or they change it for everyone.
 */
#include "client/ui/kit/KVBuiltInImages.h"

namespace
{
    juce::Image drawTaskIcon()
    {
        juce::Image image (juce::Image::ARGB, 17, 17, true);
        juce::Graphics g (image);

        // The sheet's edges lie on half pixels (1.5 to 15.5 across, 0.5 to 16.5 down), so they
        // come out softened, while the white teeth on top use whole pixels and stay sharp.
        g.setColour (juce::Colour (0xff5b6b78));
        g.fillRoundedRectangle (1.5f, 0.5f, 14.0f, 16.0f, 2.0f);

        // The zipper: alternating teeth down the middle.
        g.setColour (juce::Colours::white);
        // y / 2 is odd in rows 2, 6 and 10, which puts those teeth at x = 8, and even in rows 4
        // and 8, which puts them at 7. The last tooth ends at y = 11, exactly where the pull below
        // begins.
        for (int y = 2; y < 11; y += 2)
            g.fillRect ((y / 2) % 2 == 0 ? 7 : 8, y, 2, 1);

        g.fillRoundedRectangle (6.0f, 11.0f, 5.0f, 4.0f, 1.0f);
        return image;
    }

    // The block fills the image to its edges, because KVButtonedProgressBar takes the size of its
    // thumb button from the image.
    juce::Image drawThumb (int width, int height, float corner)
    {
        juce::Image image (juce::Image::ARGB, width, height, true);
        juce::Graphics g (image);
        g.setColour (juce::Colour (0xff6a6a6a));
        g.fillRoundedRectangle (0.0f, 0.0f, (float) width, (float) height, corner);
        return image;
    }

    juce::Image drawCancelCross()
    {
        juce::Image image (juce::Image::ARGB, 14, 14, true);
        juce::Graphics g (image);

        // The disc has to be painted before the cross, which lies on top of it.
        g.setColour (juce::Colour (0xfff2f2f2));
        g.fillEllipse (0.0f, 0.0f, 14.0f, 14.0f);

        g.setColour (juce::Colour (0xff333333));
        g.drawLine (4.0f, 4.0f, 10.0f, 10.0f, 1.6f);
        g.drawLine (10.0f, 4.0f, 4.0f, 10.0f, 1.6f);
        return image;
    }

    juce::Image drawCross (int size, juce::Colour colour, float thickness)
    {
        juce::Image image (juce::Image::ARGB, size, size, true);
        juce::Graphics g (image);
        g.setColour (colour);
        // Both arms stop one thickness short of the edges, so the image does not clip their ends:
        // size 10 with thickness 1.5 runs from 1.5 to 8.5.
        const float e = thickness, s = (float) size - thickness;
        g.drawLine (e, e, s, s, thickness);
        g.drawLine (s, e, e, s, thickness);
        return image;
    }

    // The corners are fractions of the size, so the tick stretches with the image: at 20 x 16 it
    // runs through (2, 8.8), (8, 13.6) and (18, 2.4). The stroke follows the height alone, here
    // 2.88, and the margins leave room for its rounded ends.
    juce::Image drawTick (int width, int height, juce::Colour colour)
    {
        juce::Image image (juce::Image::ARGB, width, height, true);
        juce::Graphics g (image);
        juce::Path tick;
        tick.startNewSubPath ((float) width * 0.1f, (float) height * 0.55f);
        tick.lineTo ((float) width * 0.4f, (float) height * 0.85f);
        tick.lineTo ((float) width * 0.9f, (float) height * 0.15f);
        g.setColour (colour);
        g.strokePath (tick, juce::PathStrokeType ((float) height * 0.18f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        return image;
    }

    /** One half of a tab icon: a simple emblem of the tab's area in the given colour. */
    void drawTabEmblem (juce::Graphics& g, int kind, juce::Rectangle<float> r, juce::Colour colour)
    {
        g.setColour (colour);
        const auto c = r.getCentre();
        // The emblem lives in a centred square of 80% of the shorter side; a 38 x 36 half gives s
        // = 28.8. The shapes below are placed relative to this square, so they scale with the
        // icon.
        const float s = juce::jmin (r.getWidth(), r.getHeight()) * 0.8f;
        const auto box = juce::Rectangle<float> (s, s).withCentre (c);
        juce::Path p;
        // Parts of an emblem may overlap, as the two bars of case 1 do. A path fills by the
        // non-zero winding rule unless told otherwise, so the crossing stays solid.
        switch (kind)
        {
            case 0:  p.addTriangle (box.getX(), c.y, c.x, box.getY(), box.getRight(), c.y);
                     p.addRectangle (box.getX() + s * 0.2f, c.y, s * 0.6f, s * 0.45f); break;
            case 1:  p.addRectangle (c.x - s * 0.08f, box.getY(), s * 0.16f, s);
                     p.addRectangle (box.getX(), c.y - s * 0.08f, s, s * 0.16f); break;
            case 2:  p.addRectangle (box.getX(), box.getY() + s * 0.2f, s, s * 0.65f); break;
            // The line is given from bottom to top, and the head sits at its end, so the arrow
            // points up.
            case 3:  p.addArrow ({ c.x, box.getBottom(), c.x, box.getY() }, s * 0.2f, s * 0.6f, s * 0.4f); break;
            case 4:  p.addRectangle (box.reduced (0.0f, s * 0.15f)); break;
            // The body is shortened at top and bottom, which leaves the strip below it for the
            // bubble's tip.
            case 5:  p.addBubble (box.reduced (0.0f, s * 0.15f), box, { box.getX() + s * 0.2f, box.getBottom() }, 3.0f, s * 0.2f); break;
            default: p.addEllipse (box.reduced (s * 0.1f));
                     p.addRectangle (box.getRight() - s * 0.15f, box.getY(), s * 0.1f, s * 0.7f); break;
        }
        g.fillPath (p);
    }

    // `kind` indexes the table unchecked and must be 0..6; tabIcon() passes only those numbers.
    juce::Image drawTabIcon (int kind)
    {
        static const int sizes[7][2] = { { 76, 36 }, { 66, 35 }, { 64, 32 }, { 64, 33 }, { 76, 36 }, { 76, 35 }, { 80, 31 } };
        const int w = sizes[kind][0], h = sizes[kind][1];
        juce::Image image (juce::Image::ARGB, w, h, true);
        juce::Graphics g (image);
        // The widths in the table are all even, so w / 2 loses no pixel and the two halves fill
        // the image: 66 splits into 33 and 33.
        drawTabEmblem (g, kind, { 0.0f, 0.0f, (float) (w / 2), (float) h }, juce::Colours::white);
        drawTabEmblem (g, kind, { (float) (w / 2), 0.0f, (float) (w / 2), (float) h }, juce::Colour (0xff8c8c8c));
        return image;
    }

    juce::Image drawPlayerImage (KVBuiltInImages::Player kind)
    {
        using P = KVBuiltInImages::Player;
        // The last value of each chain serves the kinds not named in it: 33 wide for play, forward
        // and rewind, 22 high for forward and rewind.
        const int w = kind == P::pause ? 29 : kind == P::volumeMute ? 7 : kind == P::volumeFull ? 13 : 33;
        const int h = kind == P::play || kind == P::pause ? 38 : kind == P::volumeMute ? 9 : kind == P::volumeFull ? 11 : 22;
        const float fw = (float) w, fh = (float) h;

        juce::Image image (juce::Image::ARGB, w, h, true);
        juce::Graphics g (image);
        g.setColour (juce::Colour (0xff444444));
        juce::Path p;
        switch (kind)
        {
            case P::play:    p.addTriangle (0.0f, 0.0f, fw, fh * 0.5f, 0.0f, fh); break;
            case P::pause:   p.addRectangle (0.0f, 0.0f, fw * 0.35f, fh); p.addRectangle (fw * 0.65f, 0.0f, fw * 0.35f, fh); break;
            case P::forward: p.addTriangle (0.0f, 0.0f, fw * 0.5f, fh * 0.5f, 0.0f, fh);
                             p.addTriangle (fw * 0.5f, 0.0f, fw, fh * 0.5f, fw * 0.5f, fh); break;
            case P::rewind:  p.addTriangle (fw * 0.5f, 0.0f, 0.0f, fh * 0.5f, fw * 0.5f, fh);
                             p.addTriangle (fw, 0.0f, fw * 0.5f, fh * 0.5f, fw, fh); break;
            case P::volumeMute:
            case P::volumeFull:
                // Both volume pictures share this speaker, 7 pixels wide, which is the full width
                // of the mute picture. The other one is 13 wide to make room for the two lines at
                // 9 and 11.5.
                p.addRectangle (0.0f, fh * 0.3f, 3.0f, fh * 0.4f);
                p.addTriangle (0.0f, fh * 0.5f, 7.0f, 0.0f, 7.0f, fh);
                if (kind == P::volumeFull)
                {
                    // These lines go straight to the image, while the speaker waits in the path
                    // for the fillPath at the end.
                    g.drawLine (9.0f, fh * 0.3f, 9.0f, fh * 0.7f, 1.0f);
                    g.drawLine (11.5f, fh * 0.1f, 11.5f, fh * 0.9f, 1.0f);
                }
                break;
        }
        g.fillPath (p);
        return image;
    }
}

namespace KVBuiltInImages
{
    juce::Image taskIcon()
    {
        static const juce::Image image = drawTaskIcon();
        return image;
    }

    juce::Image cancelCross()
    {
        static const juce::Image image = drawCancelCross();
        return image;
    }

    // Either call makes both pictures the first time; afterwards the flag just picks one.
    juce::Image sliderThumb (bool playerMark)
    {
        static const juce::Image grip = drawThumb (15, 18, 3.0f);
        static const juce::Image mark = drawThumb (3, 13, 1.0f);
        return playerMark ? mark : grip;
    }

    juce::Image closeButton()
    {
        static const juce::Image image = drawCross (10, juce::Colour (0xff7a7a7a), 1.5f);
        return image;
    }

    juce::Image tagDelete()
    {
        static const juce::Image image = drawCross (8, juce::Colour (0xff6a6a6a), 1.2f);
        return image;
    }

    juce::Image contactTick()
    {
        static const juce::Image image = drawTick (15, 11, juce::Colour (0xff44b4e3));
        return image;
    }

    juce::Image checkedTick()
    {
        static const juce::Image image = drawTick (20, 16, juce::Colour (0xff333333));
        return image;
    }

    juce::Image tabIcon (int kind)
    {
        // The first call draws all seven icons, whichever is asked for. A number outside 0..6
        // yields a null image instead of reading past the array.
        static const juce::Image images[7] = { drawTabIcon (0), drawTabIcon (1), drawTabIcon (2), drawTabIcon (3),
                                               drawTabIcon (4), drawTabIcon (5), drawTabIcon (6) };
        return kind >= 0 && kind < 7 ? images[kind] : juce::Image();
    }

    juce::Image player (Player kind)
    {
        // The enum value is the index, so this list must keep the order of Player. A new
        // enumerator needs an entry here as well as a size and a case in drawPlayerImage().
        static const juce::Image images[] = { drawPlayerImage (Player::play), drawPlayerImage (Player::pause),
                                              drawPlayerImage (Player::forward), drawPlayerImage (Player::rewind),
                                              drawPlayerImage (Player::volumeMute), drawPlayerImage (Player::volumeFull) };
        return images[(int) kind];
    }
}
