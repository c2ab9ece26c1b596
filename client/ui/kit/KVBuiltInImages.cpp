#include "client/ui/kit/KVBuiltInImages.h"

namespace
{
    juce::Image drawTaskIcon()
    {
        juce::Image image (juce::Image::ARGB, 17, 17, true);
        juce::Graphics g (image);

        g.setColour (juce::Colour (0xff5b6b78));
        g.fillRoundedRectangle (1.5f, 0.5f, 14.0f, 16.0f, 2.0f);

        // The zipper: alternating teeth down the middle.
        g.setColour (juce::Colours::white);
        for (int y = 2; y < 11; y += 2)
            g.fillRect ((y / 2) % 2 == 0 ? 7 : 8, y, 2, 1);

        g.fillRoundedRectangle (6.0f, 11.0f, 5.0f, 4.0f, 1.0f);
        return image;
    }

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

        g.setColour (juce::Colour (0xfff2f2f2));
        g.fillEllipse (0.0f, 0.0f, 14.0f, 14.0f);

        g.setColour (juce::Colour (0xff333333));
        g.drawLine (4.0f, 4.0f, 10.0f, 10.0f, 1.6f);
        g.drawLine (10.0f, 4.0f, 4.0f, 10.0f, 1.6f);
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

    juce::Image sliderThumb (bool playerMark)
    {
        static const juce::Image grip = drawThumb (15, 18, 3.0f);
        static const juce::Image mark = drawThumb (3, 13, 1.0f);
        return playerMark ? mark : grip;
    }
}
