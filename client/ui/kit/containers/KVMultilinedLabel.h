#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    Multi-line text laid out with balanced line lengths, justified on both edges, or, in
    paragraph mode, cut into paragraphs at every line end, optionally with a bullet before
    each. It takes its font from the client's root look (a KVAppLookAndFeel).
*/
class KVMultilinedLabel : public juce::Component
{
public:
    /** The argument is not used: the label starts empty and unnamed. */
    explicit KVMultilinedLabel (const juce::String& unused = {});

    void setText (const juce::String& text, const juce::Colour& colour);

    /** Callers set the mode before the text. */
    void setBreaksTextOnParagraphs (bool breaks, bool withBullets);

    /** The height of the current layout. */
    juce::int64 calculateHeight() const;

    /** The height of the current text laid out at that width. */
    juce::int64 calculateHeight (juce::int64 width) const;

    /** The height of a text laid out alone, in the default font, at that width. */
    juce::int64 calculateHeight (const juce::String& text, juce::int64 width) const;

    const juce::AttributedString& getAttributedText() const { return text; }
    const juce::StringArray& getParagraphs() const         { return paragraphs; }
    const juce::Array<int>& getBulletOffsets() const       { return bulletOffsets; }
    juce::Colour getTextColour() const                     { return textColour; }

    /** How many bullets paint() draws. */
    int getNumBulletsDrawn() const;

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    juce::Font lookFont() const;
    int bulletFontHeight() const { return (int) lookFont().getHeight(); }

    juce::AttributedString text;
    juce::Colour textColour { 175, 175, 175 };
    juce::StringArray paragraphs;
    juce::Array<int> bulletOffsets;
    bool breaksTextOnParagraphs = false;
    bool withBullets = false;
    std::unique_ptr<juce::TextLayout> layout;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVMultilinedLabel)
};
