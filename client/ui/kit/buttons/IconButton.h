#pragma once

#include "client/ui/kit/skins/CustomLookAndFeel.h"

class KVUser;

/** The two-part gradient shape of the icon buttons: a square picture part at the left with
    rounded left corners and a caption part with rounded right corners, each with a light top
    edge and a dark rim, and `image` unscaled in the middle of the square. */
void drawButtonShape (juce::Graphics& g, juce::Colour bodyColour, juce::Colour squareColour, float darker, float brighter,
                      float cornerSize, float x, float y, float width, float height, const juce::Image& image);

/** The icon buttons' body colour: more saturated while focused, faded while disabled, and
    contrasting a little while hovered or pressed. */
juce::Colour iconButtonBodyColour (const juce::Button&, juce::Colour colour, bool isMouseOver, bool isButtonDown);

/** The caption of the icon buttons, starting one button height from the left. */
void drawIconButtonCaption (juce::Graphics&, juce::LookAndFeel&, juce::TextButton&, juce::Justification);

/**
    A toggle chip that stands for one user: the avatar in a square at the left and the nick
    to its right.
*/
class IconButton : public juce::TextButton
{
public:
    /** The picture square's fill. */
    static constexpr int squareColourId = 0x1000104;

    explicit IconButton (KVUser* user);
    ~IconButton() override;

    void set_gradient (float darker, float brighter);
    void paintButton (juce::Graphics&, bool isMouseOver, bool isButtonDown) override;

    KVUser* getUser() const { return user; }

    juce::Image avatarImage;

    class CustomLookAndFeel_V3 : public CustomLookAndFeel
    {
    public:
        ~CustomLookAndFeel_V3() override = default;
        void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool isMouseOver, bool isButtonDown) override;
        void drawButtonText (juce::Graphics&, juce::TextButton&, bool isMouseOver, bool isButtonDown) override;

        juce::Colour squareColour;
        juce::Image squareImage;
        float gradientDarker = 0.2f;
        float gradientBrighter = 0.2f;
    };

    CustomLookAndFeel_V3& getSkin() { return skin; }

private:
    CustomLookAndFeel_V3 skin;
    KVUser* user;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IconButton)
};

/** A text button with an icon in a plain square at its left and a left-aligned caption. */
class IconedTextButton : public juce::TextButton
{
public:
    IconedTextButton (const juce::String& name, const juce::Image& icon);
    ~IconedTextButton() override;

    void paintButton (juce::Graphics&, bool isMouseOver, bool isButtonDown) override;

    class CustomLookAndFeel_V3 : public CustomLookAndFeel
    {
    public:
        ~CustomLookAndFeel_V3() override = default;
        void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool isMouseOver, bool isButtonDown) override;
        void drawButtonText (juce::Graphics&, juce::TextButton&, bool isMouseOver, bool isButtonDown) override;

        juce::Image iconImage;
    };

private:
    CustomLookAndFeel_V3 skin;
    juce::Image icon;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IconedTextButton)
};
