#pragma once

#include "client/ui/kit/KVAppLookAndFeel.h"

class KVUser;

/**
    The contact picker's tiles: a round avatar, a white tick disc at the upper right while
    picked, and the nick under the avatar. The tile keeps the size its owner gives it.
*/
class KVContactInfoToggleButtonLookAndFeel : public KVAppLookAndFeel
{
public:
    /** What a tile tells its skin: the contact it stands for (may be null). */
    class Tile
    {
    public:
        virtual ~Tile() = default;
        virtual KVUser* getTileUser() const = 0;
    };

    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool isMouseOver, bool isButtonDown) override;
    void changeToggleButtonWidthToFitText (juce::ToggleButton&) override {}
    void drawTickBox (juce::Graphics&, juce::Component&, float x, float y, float w, float h,
                      bool ticked, bool isEnabled, bool isMouseOver, bool isButtonDown) override;
};
