/*
 * Connects the panel's buttons to the processor's routing and bypass state in both directions. A
 * click runs through buttonClicked into the processor; a change in the processor comes back
 * through audioProcessorChanged, which sets the toggles without notification so that it does not
 * echo. The constructor makes the stage editors and buttons before it calls setSize, because that
 * runs resized, which places them by the editors' sizes. The destructor stops listening first and
 * then takes the children down while the processor they refer to still exists.
 */
#include "plugin/effects/ui/hybrid/HybridReverbEditor.h"

#include "plugin/effects/HybridReverbProcessor.h"
#include "plugin/effects/ui/EffectPanels.h"
#include "plugin/effects/ui/MessageThreadCall.h"
#include "plugin/effects/ui/hybrid/HybridReverbParametricEQComponent.h"
#include "plugin/effects/ui/look/PanelArtwork.h"
#include "plugin/presets/PluginPresetFiles.h"
#include "plugin/presets/PluginPresetManager.h"

namespace
{
    const juce::Colour COLOUR_BG (61, 63, 65);
    const juce::Colour COLOUR_BYPASS_RED (244, 96, 96);
    const juce::Colour COLOUR_BYPASS_GRAY (63, 63, 63);
    const juce::Colour COLOUR_ROUTING_BTN_BG (116, 119, 123);
    const juce::Colour COLOUR_ROUTING_BTN_BG_ON (233, 165, 86);
    const juce::Colour COLOUR_ROUTING_PANEL_BG (103, 106, 110);

    /** The reverb stage's preset bar: the small bar (width 0) over the reverb's presets; the
        name it shows is the processor's "parametricReverbCurrentPreset". */
    std::unique_ptr<juce::Component> makeReverbPresetBar (HybridReverbProcessor& processor)
    {
        // A reverb stage that is not a plug-in instance has no description to look presets up by,
        // so there is no bar and the caller must accept null.
        auto* reverb = dynamic_cast<juce::AudioPluginInstance*> (processor.getStage (HybridReverbProcessor::reverbStage));
        if (reverb == nullptr)
            return {};

        const auto description = reverb->getPluginDescription();
        const auto presets = PluginPresetFiles::getPresetListForPlugin (description.pluginFormatName,
                                                                        description.manufacturerName, description.name);
        auto bar = std::make_unique<PluginPresetManager> (reverb, presets, "Reverb", nullptr, false, 0, nullptr);
        auto& box = bar->getPresetBox();
        box.setTextWhenNothingSelected ("No preset");
        // The stored name is put in without notification and before onChange is set, so building
        // the bar does not write the name back to the processor.
        box.setText (processor.getReverbPresetName(), juce::dontSendNotification);
        // The lambda keeps references: the box belongs to the bar and so lives as long as its own
        // callback, but the processor must outlive the bar.
        box.onChange = [&processor, &box] { processor.setReverbPresetName (box.getText()); };
        return bar;
    }

    std::unique_ptr<juce::Drawable> drawable (const juce::Image& image)
    {
        auto d = std::make_unique<juce::DrawableImage>();
        d->setImage (image);
        return d;
    }
}

// Shared by all editors of this class. The destructor asks it again, so it must still give the
// same bar for a processor while that processor's panel is open.
std::function<juce::Component* (HybridReverbProcessor&)> HybridReverbEditor::presetBarFor;

juce::AudioProcessorEditor* EffectPanels::createHybridReverbPanel (HybridReverbProcessor& processor)
{
    return new HybridReverbEditor (processor);
}

juce::Image HybridReverbEditor::routingPanelImage()
{
    return PanelArtwork::get ("routing_panel_bg_png", []
    {
        return PanelArtwork::paintImage (310, 30, [] (juce::Graphics& g)
        {
            g.setColour (COLOUR_ROUTING_PANEL_BG);
            g.fillRoundedRectangle (0.0f, 0.0f, 310.0f, 30.0f, 3.0f);
            g.setColour (juce::Colours::white);
            g.setFont (juce::Font ("Liberation Sans", 10.0f, juce::Font::bold));
            g.drawText ("ROUTING", 8, 0, 70, 30, juce::Justification::centredLeft, false);
        });
    });
}

juce::Image HybridReverbEditor::bypassIconImage()
{
    return PanelArtwork::get ("bypass_btn_png", []
    {
        return PanelArtwork::paintImage (10, 11, [] (juce::Graphics& g)
        {
            juce::Path ring;
            // JUCE measures arc angles clockwise from the top, so running from 0.6 to two pi less
            // 0.6 leaves a gap of 1.2 radians at the top. The upright bar drawn below stands in
            // that gap.
            ring.addCentredArc (5.0f, 6.0f, 3.5f, 3.5f, 0.0f, 0.6f, juce::MathConstants<float>::twoPi - 0.6f, true);
            g.setColour (juce::Colours::white);
            g.strokePath (ring, juce::PathStrokeType (1.2f));
            g.fillRect (4.4f, 1.0f, 1.2f, 4.5f);
        });
    });
}

HybridReverbEditor::EQPrototypeWindow::EQPrototypeWindow (juce::AudioProcessor* eqStage, juce::ValueTree& eqTree)
    : DocumentWindow ("Hybrid Reverb EQ", juce::Colours::white, juce::DocumentWindow::closeButton, true)
{
    setAlwaysOnTop (true);
    // The window owns the content and, with the second argument true, resizes itself to fit it.
    setContentOwned (new HybridReverbParametricEQComponent (eqStage, eqTree), true);
}

void HybridReverbEditor::EQPrototypeWindow::closeButtonPressed()
{
    // The editor's eqWindow still owns this object, so it must not delete itself here. Hiding also
    // keeps the content for the next click on the EQ button.
    setVisible (false);
}

HybridReverbEditor::HybridReverbEditor (HybridReverbProcessor& p)
    : AudioProcessorEditor (p), processor (p)
{
    routingPanel = routingPanelImage();

    for (int i = 0; i < 3; ++i)
    {
        auto* button = routingButtons.add (new juce::DrawableButton ("routingBtn" + juce::String (i), juce::DrawableButton::ImageRaw));
        // The shared radio group makes the three exclusive: switching one on switches off its
        // siblings in the same parent. Each button's index in routingButtons is the routing number
        // passed to and read from the processor.
        button->setClickingTogglesState (true);
        button->setRadioGroupId (1);
        addAndMakeVisible (button);
        button->addListener (this);
    }

    configureRoutingButtonsLookAndFeel();

    for (int stage = 0; stage < HybridReverbProcessor::numStages; ++stage)
    {
        // The equaliser gets its window further down instead. The remaining stages add one editor
        // and one bypass button each, so both arrays share an index. The bypass calls, layout and
        // captions use that index, not the stage number.
        if (stage == HybridReverbProcessor::eqStage)
            continue;

        if (stage == HybridReverbProcessor::reverbStage)
        {
            auto* bar = presetBarFor != nullptr ? presetBarFor (processor) : nullptr;

            // The panel's own bar is made just when no supplier is set. A supplier that returns
            // null leaves the panel without a bar.
            if (presetBarFor == nullptr)
            {
                ownPresetBar = makeReverbPresetBar (processor);
                bar = ownPresetBar.get();
            }

            if (bar != nullptr)
            {
                addAndMakeVisible (bar);
                bar->setBounds (presetBarBounds());
            }
        }

        auto* editor = processor.getStage (stage)->createEditor();
        stageEditors.add (editor);
        // Z-order 0 puts the editor behind the children added so far, so a wide stage panel cannot
        // cover the preset bar or the routing buttons.
        addAndMakeVisible (editor, 0);
        editor->setAlwaysOnTop (false);
        editor->setOpaque (false);

        auto* bypass = bypassButtons.add (new juce::ImageButton());
        bypass->setClickingTogglesState (true);
        bypass->addListener (this);
    }

    configureBypassButtonsLookAndFeel();
    // Added after all the stage editors, so that the switches lie in front of the panels they sit
    // on and receive the clicks.
    for (auto* bypass : bypassButtons)
        addAndMakeVisible (bypass);

    eqWindow = std::make_unique<EQPrototypeWindow> (processor.getStage (HybridReverbProcessor::eqStage), processor.getEQTree());

    eqButton.setButtonText ("EQ");
    eqButton.setLookAndFeel (&buttonSkin);
    eqButton.addListener (this);
    addAndMakeVisible (eqButton);

    int width = 0;
    for (auto* editor : stageEditors)
        width += editor->getWidth();
    // Editors 200 and 239 wide give 459: 8 on the left, the two panels edge to edge up to 447, and
    // 12 on the right. The call runs resized, so the children placed there must exist by now.
    setSize (width + 20, 364);

    processor.addListener (this);
    // Called by hand once, because the listener hears later changes but not the state the
    // processor is already in.
    audioProcessorChanged (&processor, ChangeDetails());

    // The routing choices' words above them, "BYPASS" above each stage's switch; the tooltips
    // say what each does and whether it is on.
    const char* routingCaptions[] = { "CONV > REV", "REV > CONV", "PARALLEL" };
    const char* routingTips[] = { "Convolution, then reverb", "Reverb, then convolution", "Convolution and reverb in parallel" };

    for (int i = 0; i < routingButtons.size(); ++i)
    {
        captions.add (*routingButtons[i], routingCaptions[i], ControlCaptions::Place::above, 70);
        captions.setTooltipName (*routingButtons[i], routingTips[i]);
    }

    // Indexed by bypass button, so there must be a name here for each stage that gets one, in the
    // order the buttons were made.
    const char* stageNames[] = { "Convolution bypass", "Reverb bypass" };

    for (int i = 0; i < bypassButtons.size(); ++i)
    {
        captions.add (*bypassButtons[i], "BYPASS", ControlCaptions::Place::above, 40);
        captions.setTooltipName (*bypassButtons[i], stageNames[i]);
    }

    buttonTips.setPainted (false);
    buttonTips.add (eqButton, "Equaliser");
    // Passed as a function so that the window's visibility is read when the text is asked for, not
    // fixed now.
    buttonTips.setValueText (eqButton, [this] { return eqWindow != nullptr && eqWindow->isVisible() ? "shown" : "hidden"; });
}

HybridReverbEditor::~HybridReverbEditor()
{
    // Comes first, so that a processor change during the teardown does not start a new update of
    // buttons that are about to go.
    processor.removeListener (this);

    if (presetBarFor != nullptr)
        if (auto* bar = presetBarFor (processor))
            removeChildComponent (bar);

    ownPresetBar.reset();

    eqWindow.reset();
    // JUCE expects a look and feel to be let go before it is destroyed, and buttonSkin is a member
    // of this same object.
    eqButton.setLookAndFeel (nullptr);
    routingButtons.clear();
    bypassButtons.clear();
    // The stage editors refer to the stages' processors, so they are deleted here, while those
    // still exist.
    stageEditors.clear();
}

void HybridReverbEditor::configureRoutingButtonsLookAndFeel()
{
    const auto off = PanelArtwork::paintImage (12, 12, [] (juce::Graphics& g)
    {
        g.setColour (COLOUR_ROUTING_BTN_BG);
        g.fillEllipse (0.0f, 0.0f, 12.0f, 12.0f);
    });

    const auto on = PanelArtwork::paintImage (12, 12, [] (juce::Graphics& g)
    {
        // Fills the corners outside the circle with the routing panel's own colour, so they blend
        // into the panel behind the button.
        g.fillAll (COLOUR_ROUTING_PANEL_BG);
        g.setColour (COLOUR_ROUTING_BTN_BG);
        g.fillEllipse (0.0f, 0.0f, 12.0f, 12.0f);
        g.setColour (COLOUR_ROUTING_BTN_BG_ON);
        // An 8-pixel disc inside the 12-pixel one leaves a grey ring 2 pixels wide.
        g.fillEllipse (2.0f, 2.0f, 8.0f, 8.0f);
    });

    for (auto* button : routingButtons)
    {
        auto offImage = drawable (off), onImage = drawable (on);
        // The cast holds because the constructor puts nothing but DrawableButtons into this array.
        // JUCE copies the drawables, so the local ones may go at the end of the loop body.
        static_cast<juce::DrawableButton*> (button)->setImages (offImage.get(), offImage.get(), offImage.get(), nullptr,
                                                                onImage.get(), onImage.get(), onImage.get(), nullptr);
    }
}

// Both pictures are 22 x 11, the size resized gives the buttons, and scaling is off. The coloured
// block changes sides: on the left while the stage runs, on the right while it is bypassed.
void HybridReverbEditor::configureBypassButtonsLookAndFeel()
{
    const auto icon = bypassIconImage();

    const auto running = PanelArtwork::paintImage (22, 11, [&icon] (juce::Graphics& g)
    {
        g.setColour (COLOUR_BYPASS_RED);
        g.fillRect (0, 0, 10, 8);
        g.drawImageAt (icon, 10, 0);
    });

    const auto bypassed = PanelArtwork::paintImage (22, 11, [&icon] (juce::Graphics& g)
    {
        g.drawImageAt (icon, 0, 0);
        g.setColour (COLOUR_BYPASS_GRAY);
        g.fillRect (12, 0, 10, 8);
    });

    for (auto* button : bypassButtons)
        button->setImages (false, false, true, running, 1.0f, juce::Colours::transparentBlack,
                           juce::Image(), 1.0f, juce::Colours::transparentBlack,
                           bypassed, 1.0f, juce::Colours::transparentBlack);
}

void HybridReverbEditor::paint (juce::Graphics& g)
{
    g.fillAll (COLOUR_BG);
    g.drawImageAt (routingPanel, 8, 326);
}

void HybridReverbEditor::paintOverChildren (juce::Graphics& g)
{
    // The bypass switches lie on the stage editors, so captions drawn in paint would be hidden
    // beneath those children.
    captions.paint (g, juce::Colours::white);
}

void HybridReverbEditor::resized()
{
    // The editors are placed first, because the second starts at the first one's right edge and
    // the switches are measured from both.
    if (stageEditors.size() >= 2)
    {
        stageEditors[0]->setTopLeftPosition (8, 45);
        stageEditors[1]->setTopLeftPosition (stageEditors[0]->getRight(), 45);
    }

    for (int i = 0; i < bypassButtons.size() && i < stageEditors.size(); ++i)
        bypassButtons[i]->setBounds (stageEditors[i]->getRight() - 28, stageEditors[i]->getBottom() - 20, 22, 11);

    // The buttons are 79 pixels apart, more than the 70 given to each caption, and lie on the
    // routing picture that paint draws from x 8 to 318.
    const int xs[] = { 104, 183, 262 };
    for (int i = 0; i < routingButtons.size(); ++i)
        routingButtons[i]->setBounds (xs[i], 336, 12, 12);

    eqButton.setBounds (326, 326, 30, 30);
}

void HybridReverbEditor::buttonClicked (juce::Button* button)
{
    if (button == &eqButton)
    {
        // A click shows or raises the window but does not hide it. It comes forward without taking
        // the keyboard focus.
        eqWindow->setVisible (true);
        eqWindow->toFront (false);
        return;
    }

    // Compared as buttons: a routing button is no image button, and casting it to one to look
    // it up would already be undefined.
    for (int k = 0; k < bypassButtons.size(); ++k)
    {
        if (button == bypassButtons[k])
        {
            // The toggle has already flipped when the click arrives, so this is the new state: on
            // means bypassed.
            processor.setBypass (k, button->getToggleState());
            return;
        }
    }

    if (const int k = routingButtons.indexOf (button); k >= 0)
        processor.setRouting (k);
}

void HybridReverbEditor::audioProcessorChanged (juce::AudioProcessor* p, const ChangeDetails& details)
{
    // A processor may report changes from another thread, but components belong to the message
    // thread, so the call is repeated there. The details are captured by value, as the reference
    // may not outlast this call.
    if (! juce::MessageManager::existsAndIsCurrentThread())
        return callOnMessageThread<HybridReverbEditor> (this, [p, details] (auto& editor) { editor.audioProcessorChanged (p, details); });

    // An index out of range gives null and leaves the buttons alone. Switching one on is enough,
    // since the radio group clears the others.
    if (auto* button = routingButtons[processor.getRouting()])
        button->setToggleState (true, juce::dontSendNotification);

    for (int i = 0; i < bypassButtons.size(); ++i)
        bypassButtons[i]->setToggleState (processor.getBypass (i), juce::dontSendNotification);
}
