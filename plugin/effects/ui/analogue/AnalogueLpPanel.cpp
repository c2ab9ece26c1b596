/*
 * Builds the analogue filter's panel and keeps its four knobs and mode switch in step with the
 * processor. User moves arrive through the slider and button callbacks, are converted with
 * toHostValue and go out through HostParameterWriter. Changes from the processor come back through
 * audioProcessorParameterChanged, which moves to the message thread, reads the current value and
 * sets the control without notification, so nothing is sent out again. Knob i belongs to parameter
 * i throughout, and the switch belongs to modeParam.
 */
#include "plugin/effects/ui/analogue/AnalogueLpPanel.h"

#include "plugin/effects/analogue/AnalogueLpAudioProcessor.h"
#include "plugin/effects/ui/EffectPanels.h"
#include "plugin/effects/ui/HostParameterWriter.h"
#include "plugin/effects/ui/MessageThreadCall.h"
#include "plugin/effects/ui/look/PanelArtwork.h"

namespace
{
    constexpr int modeParam = AnalogueLpAudioProcessor::modeParam;
    // These are the processor's own mode values, not the host's normalised ones, so they pass
    // through toHostValue before being sent.
    constexpr float lowPassMode = 1.0f, highPassMode = 2.0f;

    // Entry i places the knob of parameter i; the caption words in the constructor rely on the
    // same order.
    const juce::Rectangle<int> knobBounds[] = { { 31, 24, 55, 55 }, { 97, 24, 55, 55 }, { 181, 24, 55, 55 },
                                                { 247, 24, 55, 55 } };

    juce::String asNumber (double value)      { return juce::String (value); }

    const juce::Colour captionColour (214, 216, 220);
}

juce::AudioProcessorEditor* EffectPanels::createAnalogueFilterPanel (AnalogueLpAudioProcessor& processor)
{
    return new AnalogueLpPanel (&processor);
}

juce::Image AnalogueLpPanel::backgroundImage()
{
    return PanelArtwork::get ("analogue_LP_panel_png", []
    {
        return PanelArtwork::paintImage (402, 134, [] (juce::Graphics& g)
        {
            // The side strips and the face fill the width, 14 + 374 + 14 = 402; the face and the
            // title strip fill the height, 112 + 22 = 134.
            const juce::Colour wood (122, 72, 38);
            g.setGradientFill (juce::ColourGradient (wood.brighter (0.2f), 0.0f, 0.0f, wood.darker (0.3f), 0.0f, 134.0f, false));
            g.fillRect (0, 0, 14, 134);
            g.fillRect (388, 0, 14, 134);

            g.setGradientFill (juce::ColourGradient (juce::Colour (62, 63, 66), 0.0f, 0.0f, juce::Colour (40, 41, 43), 0.0f, 134.0f, false));
            g.fillRect (14, 0, 374, 112);
            g.setColour (juce::Colour (24, 24, 26));
            g.fillRect (14, 112, 374, 22);

            // The switch's up end; its own caption names the down end.
            g.setColour (captionColour);
            g.setFont (juce::Font ("Liberation Sans", 8.0f, juce::Font::bold));
            g.drawText ("HIPASS", 322, 34, 50, 10, juce::Justification::centred, false);

            g.setFont (juce::Font ("Liberation Sans", 11.0f, juce::Font::bold));
            g.drawText ("ANALOGUE FILTER", 24, 112, 200, 22, juce::Justification::centredLeft, false);
        });
    });
}

AnalogueLpPanel::AnalogueLpPanel (AnalogueLpAudioProcessor* p)
    : AudioProcessorEditor (p), processor (*p), background (backgroundImage())
{
    for (int i = 0; i < 4; ++i)
    {
        auto& knob = knobs[(size_t) i];
        knob = std::make_unique<juce::Slider>();
        knob->setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        knob->setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        // Angles run clockwise from the top, so the knob sweeps 270 degrees from lower left to
        // lower right. The last argument stops it at the ends instead of letting it jump from one
        // to the other.
        knob->setRotaryParameters (1.25f * juce::MathConstants<float>::pi, 2.75f * juce::MathConstants<float>::pi, true);

        // Gain uses the processor's own range in steps of 0.1, while the other knobs run
        // continuously from 0 to 1.
        if (i == AnalogueLpAudioProcessor::gainParam)
            knob->setRange (AnalogueLpAudioProcessor::FILTER_GAIN_RANGE.getStart(),
                            AnalogueLpAudioProcessor::FILTER_GAIN_RANGE.getEnd(), 0.1);
        else
            knob->setRange (0.0, 1.0, 0.0);

        knob->setBounds (knobBounds[i]);
        knob->addListener (this);
    }

    // The size is that of the lever pictures, 8 by 20; drawToggleButton would resize the button if
    // it differed.
    modeSwitch.setBounds (343, 46, 8, 20);
    modeSwitch.setLookAndFeel (&toggleSkin);
    modeSwitch.setClickingTogglesState (true);
    modeSwitch.addListener (this);

    for (auto& knob : knobs)
        knob->setLookAndFeel (&knobSkin);

    addAndMakeVisible (modeSwitch);
    for (auto& knob : knobs)
        addAndMakeVisible (*knob);

    // The panel takes the picture's size, since the control bounds are given in that picture's
    // pixels.
    setSize (background.getWidth(), background.getHeight());

    for (int i = 0; i < 4; ++i)
        knobs[(size_t) i]->setTooltip (tooltipFor (i, knobs[(size_t) i]->getValue()));

    // The words under the knobs and under the switch; the tooltips name the parameters as a
    // host does, with the values.
    const char* words[] = { "CUTOFF", "RESONANCE", "DRIVE", "GAIN" };

    for (int i = 0; i < 4; ++i)
    {
        auto& knob = *knobs[(size_t) i];
        // The caption area keeps the knob's x and width but gains 10 pixels on either side: the
        // first knob's 31 and 55 become 21 and 75.
        captions.addInArea (knob, words[i], knobBounds[i].withY (84).withHeight (12).expanded (10, 0), juce::Justification::centred);
        captions.setTooltipName (knob, processor.getParameters()[i]->getName (64));
        // The captured reference names the slider itself, not the loop's variable, so the lambda
        // can still be called after this iteration.
        captions.setValueText (knob, [&knob] { return asNumber (knob.getValue()); });
    }

    switchCaptions.addInArea (modeSwitch, "LOPASS", { 322, 68, 50, 10 }, juce::Justification::centred);
    switchCaptions.setTooltipName (modeSwitch, processor.getParameters()[modeParam]->getName (64));
    switchCaptions.setValueText (modeSwitch, [this] { return modeSwitch.getToggleState() ? "Low pass" : "High pass"; });

    processor.addListener (this);
    // No notification announces the values that already exist, so the panel pulls them all in once
    // by calling its own callback.
    audioProcessorChanged (&processor, ChangeDetails());
}

AnalogueLpPanel::~AnalogueLpPanel()
{
    // Leaving the listener list comes first, so that no notification reaches a panel whose
    // controls are being taken apart.
    processor.removeListener (this);

    // The skins are declared after the controls and are therefore destroyed before them, so the
    // controls must let go of them here.
    for (auto& knob : knobs)
        knob->setLookAndFeel (nullptr);
    modeSwitch.setLookAndFeel (nullptr);
}

void AnalogueLpPanel::paint (juce::Graphics& g)
{
    g.drawImageAt (background, 0, 0);
    captions.paint (g, captionColour);
    switchCaptions.paint (g, captionColour);
}

juce::String AnalogueLpPanel::tooltipFor (int index, double value) const
{
    // The knob's parameter as a host names it, and its value.
    return processor.getParameters()[index]->getName (64) + ": " + asNumber (value);
}

int AnalogueLpPanel::indexOf (const juce::Slider* slider) const
{
    // Returns -1 for a slider that is not one of the four knobs; the callers check for it before
    // using the index.
    for (int i = 0; i < 4; ++i)
        if (knobs[(size_t) i].get() == slider)
            return i;

    return -1;
}

void AnalogueLpPanel::sliderValueChanged (juce::Slider* slider)
{
    const int i = indexOf (slider);

    if (i < 0)
        return;

    // The gain knob holds decibels, as the processor's own parameter does.
    HostParameterWriter::setNotifyingHost (processor, i, processor.toHostValue (i, (float) slider->getValue()));
    // The tooltip is renewed here because the returning notification may find the knob already at
    // the value and then skips its own update.
    slider->setTooltip (tooltipFor (i, slider->getValue()));
}

void AnalogueLpPanel::sliderDragStarted (juce::Slider* slider)
{
    if (const int i = indexOf (slider); i >= 0)
        HostParameterWriter::beginGesture (processor, i);
}

void AnalogueLpPanel::sliderDragEnded (juce::Slider* slider)
{
    if (const int i = indexOf (slider); i >= 0)
        HostParameterWriter::endGesture (processor, i);
}

void AnalogueLpPanel::buttonClicked (juce::Button* button)
{
    if (button != &modeSwitch)
        return;

    // The button has already flipped its state when this callback runs, so the state read here is
    // the new one.
    const float mode = modeSwitch.getToggleState() ? lowPassMode : highPassMode;
    HostParameterWriter::setNotifyingHost (processor, modeParam, processor.toHostValue (modeParam, mode));
}

void AnalogueLpPanel::audioProcessorParameterChanged (juce::AudioProcessor* p, int index, float)
{
    // A host may set parameters from its audio thread; the panel follows on the message thread.
    if (! juce::MessageManager::existsAndIsCurrentThread())
    {
        // The value is passed as 0 because the parameter goes unused; the posted call reads the
        // processor's current value itself. Several queued calls therefore all show the latest
        // setting.
        callOnMessageThread<AnalogueLpPanel> (this, [p, index] (AnalogueLpPanel& panel) { panel.audioProcessorParameterChanged (p, index, 0.0f); });
        return;
    }

    if (p != &processor)
        return;

    // The host's value is normalised; the panel shows the processor's own units.
    const float value = processor.getParameter (index);

    if (juce::isPositiveAndBelow (index, 4))
    {
        auto& knob = *knobs[(size_t) index];

        // An equal value needs no work, as when the knob's own move comes back from the processor.
        if (knob.getValue() != (double) value)
        {
            knob.setTooltip (tooltipFor (index, value));
            knob.setValue (value, juce::dontSendNotification);
        }
    }
    else if (index == modeParam)
    {
        // Only an exact 1 puts the switch in its low-pass state; any other mode value shows as
        // high-pass. Without notification, buttonClicked is not called.
        modeSwitch.setToggleState (value == lowPassMode, juce::dontSendNotification);
    }
}

void AnalogueLpPanel::audioProcessorChanged (juce::AudioProcessor* p, const ChangeDetails&)
{
    if (p != &processor)
        return;

    // Each index makes its own way to the message thread when this runs elsewhere. Indices that
    // belong to neither a knob nor the switch are ignored there.
    for (int i = 0; i < processor.getNumParameters(); ++i)
        audioProcessorParameterChanged (p, i, processor.getParameter (i));
}
