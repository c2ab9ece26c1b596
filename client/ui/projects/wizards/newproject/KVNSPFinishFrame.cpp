/*
 * Draws a title in the middle of the frame and a wrapped text below it. Both positions are worked
 * out from the current size, texts and font at each paint, so nothing has to be laid out on
 * resize.
 */
#include "client/ui/projects/wizards/newproject/KVNSPFinishFrame.h"

#include "client/ui/kit/KVAppColours.h"
#include "client/ui/kit/KVAppLookAndFeel.h"

const juce::String KVNSPFinishFrame::defaultTitle = "Congratulations!";
const juce::String KVNSPFinishFrame::defaultText = "You have successfully registered your files and it's all ready to get pushed "
                                                   "to the cloud, simply click the finish button to start the upload.";

KVNSPFinishFrame::KVNSPFinishFrame()
{
    resetData();
}

KVNSPFinishFrame::~KVNSPFinishFrame() = default;

void KVNSPFinishFrame::setText (juce::String newTitle, juce::String newText)
{
    title = std::move (newTitle);
    text = std::move (newText);
    repaint();
}

void KVNSPFinishFrame::resetData()
{
    title = defaultTitle;
    text = defaultText;
}

juce::Font KVNSPFinishFrame::titleFont() const
{
    auto font = juce::Font (15.0f);
    // The app's look only supplies the typeface: height and weight are set below for either font.
    if (auto* look = dynamic_cast<KVAppLookAndFeel*> (&getLookAndFeel()))
        font = look->getFont();
    font.setHeight (16.0f);
    font.setBold (true);
    return font;
}

juce::Rectangle<int> KVNSPFinishFrame::getTitleBounds() const
{
    const auto font = titleFont();
    // The box is a fifth wider than the text. A title 100 wide in a 400 by 300 frame gets a box
    // 120 by 16 at (140, 142).
    const int w = (int) (font.getStringWidthFloat (title) * 1.2f);
    const int h = (int) font.getHeight();
    return { (getWidth() - w) / 2, (int) ((getHeight() - h) * 0.5), w, h };
}

juce::GlyphArrangement KVNSPFinishFrame::layOutBody() const
{
    auto font = titleFont();
    font.setBold (false);

    const auto titleBox = getTitleBounds();
    // The body starts 14 below the title box: at 172 in a frame 300 high.
    const float top = (float) ((getHeight() - titleBox.getHeight()) * 0.5 + titleBox.getHeight() + 14);

    juce::GlyphArrangement body;
    // The y given here is the first baseline, hence the added ascent. A ninth of the width stays
    // free on both sides: 100 to 800 in a frame 900 wide.
    body.addJustifiedText (font, text, (float) getWidth() / 9.0f, top + font.getAscent(),
                           (float) getWidth() * 7.0f / 9.0f, juce::Justification::horizontallyCentred);
    return body;
}

void KVNSPFinishFrame::paint (juce::Graphics& g)
{
    g.fillAll (KVAppColours::TabContentBackground);
    g.setColour (KVAppColours::FramesDescriptionLabelsTextColour);
    g.setFont (titleFont());
    g.drawText (title, getTitleBounds(), juce::Justification::centred, false);
    layOutBody().draw (g);
}
