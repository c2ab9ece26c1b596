// The sampler editor's top and bottom bars, and the pickers' arrow-key handling.

#include "plugin/ui/editor/VirorovMainEditor.h"

#include "plugin/host/PluginsManager.h"
#include "plugin/virorov/processor/VirorovAudioProcessor.h"

#include <cmath>

namespace KVVirorov
{
    // Lays out and paints the editor's bars. The layout pass places six float rectangles, the
    // boxes, and then derives the integer bounds of the editor's controls from them; the paint
    // pass draws the same boxes with captions and dividers, so a paint shows what the last layout
    // left. The controls are reached through a reference to the editor, so its pointers must be
    // set before the first layout or paint. The preset count and the online state are read anew at
    // each paint, so a change in them shows only after a repaint.
    const juce::ColourGradient BLOCK_COLOUR (juce::Colour (91, 94, 96), 0.0f, 0.0f, juce::Colour (73, 76, 78), 0.0f, 37.0f, false);
    const juce::Colour TITLES_COLOUR (193, 199, 203);
    const juce::Colour V_LINES_COLOUR (63, 63, 63);
    const juce::Colour TOPBAR_BACKGROUND (58, 58, 58);

    bool ComboBoxWithCustomKeyPressEvents::keyPressed (const juce::KeyPress& key)
    {
        // Returning false leaves the key unhandled, so JUCE offers it to the parent component; the
        // stock combo box would step its own selection on left and right. Comparing with a bare
        // key code matches only when no modifier is held.
        if (key == juce::KeyPress::leftKey || key == juce::KeyPress::rightKey)
            return false;
        return juce::ComboBox::keyPressed (key);
    }

    VirorovMainEditor::VirorovTopBar::VirorovTopBar (VirorovMainEditor& owner) : editor (owner) {}

    void VirorovMainEditor::VirorovTopBar::resized()
    {
        const auto H = (float) getHeight();
        // Centres the 37-high boxes: a bar 45 high gives y = 4. The y turns negative in a bar
        // lower than 37.
        const auto y = (H - 37.0f) * 0.5f;
        for (auto* box : { &browseBox, &presetInfoBox, &soundBox, &presetBox, &importBox, &cloudBox })
            box->setY (y);

        browseBox.setX (6.0f);
        presetInfoBox.setX (6.0f + 39.0f + 6.0f);

        // Narrower than built: laid out as if 705 wide, the right-hand boxes past the edge.
        cloudBox.setX ((float) juce::jmax (getWidth(), 705) - 40.0f - 6.0f);
        // The right-hand boxes are chained leftwards from cloudBox, so this order matters. At a
        // width of 705 their x values come out as 659, 531 and 486.
        presetBox.setX (cloudBox.getX() - 122.0f - 6.0f);
        importBox.setX (presetBox.getX() - 39.0f - 6.0f);

        // At 705 wide this is 486 - 208 = 278, exactly the default sound box of 266 with a gap of
        // 6 on both sides.
        const auto free = importBox.getX() - (presetInfoBox.getX() + 157.0f);
        float width = 266.0f, gap = 6.0f;
        if (free > 278.0f)
        {
            // The sound box takes four fifths of the free space, in whole pixels, but never less
            // than 266, and the rest is split evenly around it. A free space of 378 gives width
            // 302 and gap 38; one of 300 keeps 266 and only widens the gap to 17.
            width = juce::jmax (266.0f, (float) (int) (free * 0.8f));
            gap = (free - width) * 0.5f;
        }
        soundBox = { presetInfoBox.getX() + 157.0f + gap, y, width, 37.0f };

        const auto fl = [] (float v) { return (int) std::floor (v); };
        auto& e = editor;
        e.browseButton->setBounds (11, fl (y + 10), 27, 28);
        e.ratingComponent->setBounds (fl (presetInfoBox.getX() + 5), fl (y + 10), e.ratingComponent->getWidth(), 28);
        e.favouriteButton->setBounds (fl (presetInfoBox.getX() + 75), fl (y + 10), 30, 28);
        e.shareButton->setBounds (fl (presetInfoBox.getX() + 123), fl (y + 10), 30, 28);
        e.saveButton->setBounds (fl (soundBox.getX()), fl (y + 10), 30, 28);
        // Starts 45 in and stops 10 short of the box's right edge, which leaves room for the two
        // 5-wide arrows placed next.
        e.soundPool->setBounds (fl (soundBox.getX() + 45), fl (y + 6), (int) soundBox.getWidth() - 55, 24);
        e.previousPresetButton->setBounds (fl (soundBox.getX() + 37), fl (y + 15), 5, 6);
        e.nextPresetButton->setBounds (fl (soundBox.getX() + soundBox.getWidth() - 7), fl (y + 15), 5, 6);
        e.importButton->setBounds (fl (importBox.getX() + 5), fl (y + 10), 30, 28);
        // Rounds outwards, so a fractional y makes the control a pixel taller: 11.5 to 28.5
        // becomes 11 to 29.
        e.presetPool->setBounds (presetBox.withTrimmedTop (10.0f).withTrimmedBottom (10.0f).getSmallestIntegerContainer());
        e.cloudAnimation->setBounds (fl (cloudBox.getX() + 3), fl (y + 7), 35, 35);
    }

    void VirorovMainEditor::VirorovTopBar::paint (juce::Graphics& g)
    {
        g.setColour (TOPBAR_BACKGROUND);
        g.fillRoundedRectangle (getLocalBounds().toFloat(), 3.0f);

        for (auto* box : { &browseBox, &presetInfoBox, &soundBox, &presetBox, &importBox, &cloudBox })
        {
            auto gradient = BLOCK_COLOUR;
            // Gradient points are absolute coordinates, so a copy is shifted to the box's top;
            // otherwise the shading would start at the bar's edge.
            gradient.point1.y += box->getY();
            gradient.point2.y += box->getY();
            g.setGradientFill (gradient);
            g.fillRoundedRectangle (*box, 5.0f);
            g.setColour (juce::Colours::black);
            g.drawRoundedRectangle (*box, 5.0f, 1.0f);
        }

        g.setFont (9.0f);
        g.setColour (TITLES_COLOUR);
        const auto caption = [&] (const juce::String& text, juce::Rectangle<float> area, juce::Justification j)
        {
            g.drawText (text, area, j, true);
        };
        caption ("BROWSE", browseBox.withTrimmedTop (6.0f), juce::Justification::centredTop);
        // The rating, favourite and share captions stand centred between the box's dividers.
        const auto part = [&] (float from, float to) { return presetInfoBox.withTrimmedLeft (from).withWidth (to - from).withTrimmedTop (6.0f); };
        caption ("RATE PRESET", part (0.0f, 64.0f), juce::Justification::centredTop);
        caption ("FAVORITE", part (64.0f, 113.0f), juce::Justification::centredTop);
        caption ("SHARE", part (113.0f, presetInfoBox.getWidth()), juce::Justification::centredTop);
        caption ("SAVE", soundBox.withTrimmedLeft (6.0f).withTrimmedTop (6.0f), juce::Justification::topLeft);
        caption ("IMPORT", importBox.withTrimmedTop (6.0f), juce::Justification::centredTop);
        const auto presets = editor.presetPool->getNumItems();
        caption (juce::String (presets) + (presets == 1 ? " Preset" : " Presets"), presetBox.withTrimmedTop (3.0f),
                 juce::Justification::centredTop);
        // Asks for the manager without creating it, so painting has no such side effect; with no
        // manager the caption reads "Offline".
        auto* manager = PluginsManager::getInstanceWithoutCreating();
        caption (manager != nullptr && manager->isClientOnline() ? "Online" : "Offline", cloudBox.withTrimmedTop (6.0f),
                 juce::Justification::centredTop);

        g.setColour (V_LINES_COLOUR);
        // The offsets 64 and 113 are also the limits of the caption slices above, so change them
        // together.
        for (auto x : { presetInfoBox.getX() + 64.0f, presetInfoBox.getX() + 113.0f })
            g.drawVerticalLine ((int) x, presetInfoBox.getY() + 5.0f, presetInfoBox.getBottom() - 5.0f);
        g.drawVerticalLine ((int) (soundBox.getX() + 32.0f), soundBox.getY() + 5.0f, soundBox.getBottom() - 5.0f);
    }

    VirorovMainEditor::VirorovBottomBar::VirorovBottomBar (VirorovMainEditor& owner)
        : BottomBar (VirorovAudioProcessor::getStaticName().toUpperCase()), editor (owner)
    {
    }
}
