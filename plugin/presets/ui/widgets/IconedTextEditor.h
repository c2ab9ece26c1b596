#pragma once

// The search field of the preset browser and the tag binding dialog: a text editor with an
// optional icon drawn at its left end, an optional button there instead (not owned), and an
// optional background gradient.

#include <juce_gui_basics/juce_gui_basics.h>

class IconedTextEditor : public juce::TextEditor
{
public:
    /** The field's skin: the gradient (or the background colour) with the icon, no outline. */
    class CustomLookAndFeel_V3 : public juce::LookAndFeel_V3
    {
    public:
        void fillTextEditorBackground (juce::Graphics&, int width, int height, juce::TextEditor&) override;
        void drawTextEditorOutline (juce::Graphics&, int, int, juce::TextEditor&) override {}
    };

    explicit IconedTextEditor (const juce::String& name = {});
    ~IconedTextEditor() override;

    /** Replaces the left button (the old one is hidden and removed); null removes it. */
    void setLeftImageButton (juce::ImageButton* button);
    juce::ImageButton* getLeftImageButton() const noexcept  { return leftButton; }

    void setIcon (const juce::Image& image);
    const juce::Image& getIcon() const noexcept             { return icon; }

    /** Copies the gradient's points, kind and colour stops, and shows it. */
    void setGradient (const juce::ColourGradient& gradient);
    void setGradientVisible (bool visible)                  { gradientVisible = visible; repaint(); }
    bool isGradientVisible() const noexcept                 { return gradientVisible; }
    const juce::ColourGradient& getGradient() const noexcept { return gradient; }

    void resized() override;

private:
    juce::ImageButton* leftButton = nullptr;
    juce::Image icon;
    juce::ColourGradient gradient;
    bool gradientVisible = false;
    CustomLookAndFeel_V3 skin;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IconedTextEditor)
};
