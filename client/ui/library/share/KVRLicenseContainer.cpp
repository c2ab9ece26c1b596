/*
 * Shows a title above a scrolling text about Creative Commons licences that ends with a licence
 * mark. The inner view wraps its two paragraphs to its own width, and getTextHeight and paint
 * repeat the same vertical arithmetic, so a change to one needs the same change in the other.
 * resized places the title and the viewport first and then sizes the scrolled content from the
 * wrapped text.
 */
#include "client/ui/library/share/KVRLicenseContainer.h"

#include "client/ui/library/header/KVHeaderBarImages.h"

namespace
{
    const juce::Colour textGrey (197, 197, 197);
    constexpr int paragraphGap = 10;
    constexpr int markWidth = 15, markHeight = 16;
}

// Adjacent literals join into one string, so the comma after the first three is what separates the
// two paragraphs.
const juce::StringArray KVRLicenseContainer::LicenseViewPort::paragraphs {
    "A Creative Commons licence lets you keep the copyright of your sounds while you allow others to "
    "use them on the terms you choose. It is a standard, free licence that anyone can read and "
    "understand, so people who receive your work know what they may do with it.",
    "Depending on the licence, others may copy, share, remix and build upon your work, some only for "
    "non-commercial purposes, and most of them on condition that they credit you as its author and "
    "pass on their own work under the same terms." };

juce::Image KVRLicenseContainer::shareBoxCc_png()
{
    return KVHeaderBarImages::get (KVHeaderBarImages::Kind::shareBoxCc, markWidth, markHeight);
}

//==============================================================================
KVRLicenseContainer::LicenseViewPort::LicenseViewPort() = default;

juce::TextLayout KVRLicenseContainer::LicenseViewPort::layoutParagraph (int index) const
{
    juce::AttributedString text;
    text.append (paragraphs[index], juce::Font ("Lato", 12.0f, juce::Font::plain), textGrey);
    text.setWordWrap (juce::AttributedString::byWord);

    juce::TextLayout layout;
    // Wraps 52 px short of the view's width, so a view 300 px wide gives lines of up to 248 px.
    // The lower limit of 1 keeps the width positive before the view has a size.
    layout.createLayout (text, (float) juce::jmax (1, getWidth() - 52));
    return layout;
}

int KVRLicenseContainer::LicenseViewPort::getTextHeight() const
{
    const auto first = layoutParagraph (0), second = layoutParagraph (1);
    // Each paragraph is rounded up by itself, as in paint. Heights of 40.2 and 54.7 give 41 + 55 +
    // 10 + 10 + 16 = 132.
    return (int) std::ceil (first.getHeight()) + (int) std::ceil (second.getHeight()) + paragraphGap + paragraphGap + markHeight;
}

void KVRLicenseContainer::LicenseViewPort::paint (juce::Graphics& g)
{
    const auto first = layoutParagraph (0), second = layoutParagraph (1);
    // Must stay equal to the width used in layoutParagraph, or the text is drawn into an area it
    // was not wrapped for.
    const float width = (float) juce::jmax (1, getWidth() - 52);

    float y = 0.0f;
    first.draw (g, { 0.0f, y, width, first.getHeight() });
    y += std::ceil (first.getHeight()) + paragraphGap;
    second.draw (g, { 0.0f, y, width, second.getHeight() });
    y += std::ceil (second.getHeight()) + paragraphGap;

    // y is a sum of whole numbers, so the cast loses nothing. With the heights 40.2 and 54.7 the
    // mark starts at 116 and ends at 132, the height getTextHeight reports.
    g.drawImageAt (shareBoxCc_png(), 0, (int) y);
}

//==============================================================================
KVRLicenseContainer::KVRLicenseContainer()
{
    titleLabel.setText (TRANS ("Please review your license"), juce::dontSendNotification);
    titleLabel.setFont (juce::Font (14.0f));
    titleLabel.setColour (juce::Label::textColourId, textGrey);
    titleLabel.setColour (juce::TextEditor::textColourId, juce::Colours::black);
    titleLabel.setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    addAndMakeVisible (titleLabel);

    viewport.backgroundColour = juce::Colours::transparentBlack;
    licenseView = new LicenseViewPort();
    viewport.set_content_component (licenseView);
    addAndMakeVisible (viewport);
}

KVRLicenseContainer::~KVRLicenseContainer() = default;

void KVRLicenseContainer::resized()
{
    const int labelWidth = titleLabel.getFont().getStringWidth (titleLabel.getText());
    titleLabel.setBounds (5, 0, labelWidth, 24);
    // The viewport takes what the title leaves: in a panel of 300 x 200 it starts at y 34 and is
    // 280 x 166.
    viewport.setBounds (10, titleLabel.getBottom() + 10, getWidth() - 20, getHeight() - titleLabel.getBottom() - 10);

    // The text's height depends on its width, and a scroll bar narrows it: lay it out at the
    // width it ends up with.
    licenseView->setSize (viewport.getWidth(), licenseView->getHeight());
    // Each pass measures the text at the width the view has at that moment, so the second picks up
    // any narrowing caused by the first.
    for (int pass = 0; pass < 2; ++pass)
        viewport.set_content_bounds ({ 0, 0, viewport.getWidth(), licenseView->getTextHeight() }, true);
}
