/*
 * Sets up the general preset list for sampler instruments and gives it its own layout and
 * painting. The constructor chooses which inherited controls show, resized() places them, and
 * paint() draws the strip, logo and combo box arrow from the areas and bounds that layout leaves
 * behind.
 */
#include "plugin/presets/VirorovInstrumentList.h"

#include "plugin/presets/ui/player/KVSoundLibraryPlayerBar.h"
#include "plugin/presets/ui/widgets/KVViewForEmptyScreenComponent.h"
#include "plugin/presets/ui/widgets/PresetBrowserImages.h"
#include "plugin/virorov/VirorovDescription.h"

namespace
{
    const juce::PluginDescription virorovDesc = KVVirorov::getVirorovDescription();

    const juce::Colour COLOUR_ARROW_STRIP { 48, 49, 51 };
}

// Points at the file-local object above, so nobody may delete it. Its contents are filled during
// start-up, so static initialisers in other files can't rely on them.
const juce::PluginDescription* const VirorovInstrumentList::virorovDescr = &virorovDesc;

VirorovInstrumentList::VirorovInstrumentList (juce::AudioProcessor* processor)
    : PresetList (virorovDescr, true, PresetsTracker::instruments)
{
    audioProcessor = processor;
    pluginButton.reset();

    for (auto* child : std::initializer_list<juce::Component*> { &tree, tagsPanel.get(), searchField.get(),
                                                                 tagsScopeButton.get(), presetsScopeButton.get() })
        addAndMakeVisible (child);

    modeLabel->setVisible (false);
    modeComboBox->setVisible (true);
    logo = PresetBrowserImages::logo();
}

void VirorovInstrumentList::resized()
{
    const int W = getWidth();
    const int H = getHeight();
    if (W < 1)
        return;

    layOutTop (*modeComboBox, W);

    // While the tags panel is hidden the tree keeps its bounds.
    if (tagsPanelShown)
        layOutTagsAndTree (W, H);

    layOutBackground();

    // At height 400 the bar starts at 370; below 30 it takes the whole height instead of starting
    // above the top.
    const int playerHeight = juce::jmin (H, 30);
    playerBar->setBounds (0, H - playerHeight, W, playerHeight);

    if (tagPanelToggle != nullptr)
        tagPanelToggle->setBounds ((int) arrowArea.getX() - 22, 16, 18, 17);
}

void VirorovInstrumentList::paint (juce::Graphics& g)
{
    paintBackgroundAndHeader (g);
    g.setColour (COLOUR_ARROW_STRIP);
    g.fillRect (arrowArea);

    g.drawImageAt (logo, (int) headerArea.getX() + 2, (int) headerArea.getY() + 2);

    // The arrow follows the combo box: 6 wide, it ends 5.5 short of the right edge.
    const auto box = modeComboBox->getBounds().toFloat();
    const float x = box.getRight() - 11.5f;
    const float y = (float) (modeComboBox->getY() + modeComboBox->getHeight() / 2) - 2.0f;
    juce::Path arrow;
    arrow.addTriangle (x, y, x + 6.0f, y, x + 3.0f, y + 6.5f);
    g.setColour (juce::Colours::white);
    g.fillPath (arrow);

    paintSubBank (g);
}
