#pragma once

#include "plugin/ui/kit/AppLookAndFeel.h"

/**
    The skin of the windows that show a hosted plug-in's own editor, and of the preset bar in
    them: a flat slate title bar with the title centred, a flat background that leaves the top
    35 pixels of the content to the preset bar, a black frame, text fields and combo boxes
    rounded on the left only (the combo boxes with arrows on both sides), and flat text buttons
    that square the corners they share with a neighbour. Everything else is drawn as the
    application skin draws it. All such windows and bars share one instance through
    juce::SharedResourcePointer.
*/
class PluginUIWindowLookAndFeel : public AppLookAndFeel
{
public:
    static const juce::Colour TITLE_BAR_COLOUR;

    /** Buttons that draw their own face; the skin paints no background for them. */
    static bool drawsOwnBackground (const juce::Button&);

    PluginUIWindowLookAndFeel();

    int getDefaultScrollbarWidth() override                         { return 8; }
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool isMouseOverButton, bool isButtonDown) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool isMouseOverButton, bool isButtonDown) override;
    void fillResizableWindowBackground (juce::Graphics&, int w, int h, const juce::BorderSize<int>&, juce::ResizableWindow&) override;
    void drawDocumentWindowTitleBar (juce::DocumentWindow&, juce::Graphics&, int w, int h, int titleSpaceX, int titleSpaceW,
                                     const juce::Image* icon, bool drawTitleTextOnLeft) override;
    void fillTextEditorBackground (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawTextEditorOutline (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;
    void drawResizableWindowBorder (juce::Graphics&, int w, int h, const juce::BorderSize<int>&, juce::ResizableWindow&) override;

    /** The face colour of a combo box or text field: its background colour, with the
        saturation raised while it has the keyboard focus and the alpha halved while disabled. */
    static juce::Colour faceColour (const juce::Component&, juce::Colour background);

    /** A rectangle rounded on its left side only. */
    static juce::Path leftRounded (float x, float y, float w, float h, float corner);

    /** The strip at the top of a window's content that the background leaves unpainted. */
    static constexpr int unpaintedTop = 35;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginUIWindowLookAndFeel)
};
