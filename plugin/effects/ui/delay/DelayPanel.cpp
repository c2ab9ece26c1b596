/*
 * Shows the delay's parameters as knobs, a two-ended filter slider and switches, and sends edits
 * to the processor as host parameter changes. An edit goes from a slider or button callback
 * through setParameter; changes come back through audioProcessorParameterChanged, which sets the
 * controls silently so that the two paths do not feed each other. Construction and general
 * processor changes run that same return path over the whole parameter list. The time display is
 * derived from the delay knob and the switches, so it is redrawn after they have been set.
 */
#include "plugin/effects/ui/delay/DelayPanel.h"

#include "plugin/effects/DelayAudioProcessor.h"
#include "plugin/effects/ui/EffectPanels.h"
#include "plugin/effects/ui/HostParameterWriter.h"
#include "plugin/effects/ui/MessageThreadCall.h"
#include "plugin/effects/ui/look/PanelArtwork.h"

#include <cmath>

namespace
{
    using P = DelayAudioProcessor;

    const juce::Colour COLOUR_FACE (58, 59, 64);
    const juce::Colour COLOUR_DISPLAY (170, 214, 190);
    const juce::Colour COLOUR_CAPTION (190, 192, 198);
}

juce::AudioProcessorEditor* EffectPanels::createDelayPanel (DelayAudioProcessor& processor)
{
    return new DelayPanel (&processor);
}

// Draws the fixed picture behind the controls. Its 322 by 168 size also becomes the panel's size,
// and the controls are placed by coordinates that match it, so the two must change together.
juce::Image DelayPanel::backgroundImage()
{
    return PanelArtwork::get ("delay_panel_png", []
    {
        return PanelArtwork::paintImage (322, 168, [] (juce::Graphics& g)
        {
            g.setGradientFill (juce::ColourGradient (COLOUR_FACE.brighter (0.1f), 0.0f, 0.0f, COLOUR_FACE.darker (0.3f),
                                                     0.0f, 168.0f, false));
            g.fillAll();

            // The time display the value and unit labels sit on.
            g.setColour (COLOUR_DISPLAY);
            g.fillRoundedRectangle (15.0f, 78.0f, 128.0f, 24.0f, 3.0f);

            g.setColour (juce::Colour (28, 28, 31));
            g.fillRect (0, 152, 322, 16);
            g.setColour (COLOUR_CAPTION);
            g.setFont (juce::Font ("Liberation Sans", 10.0f, juce::Font::bold));
            g.drawText ("DELAY", 10, 152, 100, 16, juce::Justification::centredLeft, false);
        });
    });
}

DelayPanel::DelayPanel (DelayAudioProcessor* p)
    : AudioProcessorEditor (p), processor (*p), background (backgroundImage())
{
    setSize (background.getWidth(), background.getHeight());

    struct { juce::Slider* slider; juce::Rectangle<int> bounds; juce::LookAndFeel* skin; } knobs[] =
    {
        { &delayTimeSlider, { 15, 11, 58, 58 }, &largeKnobSkin },  { &feedbackSlider, { 85, 11, 58, 58 }, &largeKnobSkin },
        { &saturationSlider, { 214, 98, 42, 42 }, &smallKnobSkin }, { &mixSlider, { 268, 98, 42, 42 }, &smallKnobSkin },
    };

    for (auto& k : knobs)
    {
        k.slider->setSliderStyle (juce::Slider::RotaryVerticalDrag);
        // Angles are radians clockwise from the top: 4.0108 is about 230 degrees and 8.5556 about
        // 490, a sweep of 260, or 130 to each side of the top. The true makes the knob stop at its
        // ends.
        k.slider->setRotaryParameters (4.0108f, 8.5556f, true);
        k.slider->setBounds (k.bounds);
        k.slider->setLookAndFeel (k.skin);
    }

    // One slider carries two parameters: the lower thumb is the low cut, the upper one the high
    // cut. That is why it is handled apart from the knobs.
    filterSlider.setSliderStyle (juce::Slider::TwoValueHorizontal);
    filterSlider.setBounds (19, 115, 176, 21);
    filterSlider.setLookAndFeel (&filterSkin);

    for (auto* slider : { &delayTimeSlider, &feedbackSlider, &filterSlider, &saturationSlider, &mixSlider })
    {
        // An interval of 0 means no stepping. The range has to be set before values arrive from
        // the processor, because a slider clamps to it.
        slider->setRange (0.0, 1.0, 0.0);
        slider->setTextBoxStyle (juce::Slider::NoTextBox, false, 80, 20);
        slider->addListener (this);
        addAndMakeVisible (slider);
    }

    // Group 1 chooses between free time and host sync, group 3 among the three note kinds. The
    // connected edges tell a skin which sides join a neighbour, such as time above host.
    struct { juce::ToggleButton* button; juce::Rectangle<int> bounds; int group; int edges; juce::LookAndFeel* skin; } buttons[] =
    {
        { &timeButton, { 161, 19, 64, 24 }, 1, juce::Button::ConnectedOnBottom, &largeToggleSkin },
        { &hostButton, { 161, 43, 64, 24 }, 1, juce::Button::ConnectedOnTop, &largeToggleSkin },
        { &noteButton, { 245, 24, 11, 11 }, 3, juce::Button::ConnectedOnRight, &smallToggleSkin },
        { &dottedButton, { 245, 39, 11, 11 }, 3, juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight, &smallToggleSkin },
        { &tripletButton, { 245, 55, 11, 11 }, 3, juce::Button::ConnectedOnLeft, &smallToggleSkin },
    };

    for (auto& b : buttons)
    {
        b.button->setButtonText ({});
        b.button->setClickingTogglesState (true);
        b.button->setRadioGroupId (b.group);
        b.button->setConnectedEdges (b.edges);
        b.button->setBounds (b.bounds);
        b.button->setLookAndFeel (b.skin);
        b.button->addListener (this);
        addAndMakeVisible (b.button);
    }

    // The time display sits on the panel's display window.
    valueLabel.setBounds (15, 78, 70, 24);
    valueLabel.setJustificationType (juce::Justification::centredRight);
    unitLabel.setBounds (87, 78, 56, 24);
    unitLabel.setJustificationType (juce::Justification::centredLeft);

    for (auto* label : { &valueLabel, &unitLabel })
    {
        label->setFont (juce::Font (17.9f, juce::Font::plain));
        label->setEditable (false, false, false);
        label->setColour (juce::Label::textColourId, juce::Colours::black);
        label->setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00000000));
        addAndMakeVisible (label);
    }

    for (auto* slider : { &delayTimeSlider, &feedbackSlider, &saturationSlider, &mixSlider })
        slider->setTooltip (tooltipFor (*slider));
    filterSlider.setTooltip (tooltipFor (filterSlider));

    // The words under the knobs and the filter, beside the sync switches; the tooltips name the
    // parameters as a host does. The time and host switches show their words in their pictures.
    struct { juce::Component* control; const char* words; juce::Rectangle<int> area; juce::Justification justification; } words[] =
    {
        { &delayTimeSlider, "TIME", { 15, 66, 58, 10 }, juce::Justification::centred },
        { &feedbackSlider, "FEEDBACK", { 85, 66, 58, 10 }, juce::Justification::centred },
        { &noteButton, "NOTE", { 258, 24, 50, 11 }, juce::Justification::centredLeft },
        { &dottedButton, "DOTTED", { 258, 39, 50, 11 }, juce::Justification::centredLeft },
        { &tripletButton, "TRIPLET", { 258, 55, 50, 11 }, juce::Justification::centredLeft },
        { &filterSlider, "LOW CUT / HIGH CUT", { 19, 138, 176, 10 }, juce::Justification::centred },
        { &saturationSlider, "SATURATION", { 200, 142, 70, 10 }, juce::Justification::centred },
        { &mixSlider, "MIX", { 268, 142, 42, 10 }, juce::Justification::centred },
    };

    for (auto& w : words)
        captions.addInArea (*w.control, w.words, w.area, w.justification);

    // These four have one parameter each, so parameterOf cannot return -1 as an index here. The
    // filter slider would, and gets its own texts below.
    for (auto* slider : { &delayTimeSlider, &feedbackSlider, &saturationSlider, &mixSlider })
    {
        captions.setTooltipName (*slider, processor.getParameters()[parameterOf (slider)]->getName (64));
        captions.setValueText (*slider, [slider] { return juce::String (slider->getValue()); });
    }

    captions.setTooltipName (filterSlider, "Low Cut / High Cut");
    captions.setValueText (filterSlider, [this]
    {
        return "low " + juce::String (filterSlider.getMinValue()) + " kHz, high " + juce::String (filterSlider.getMaxValue()) + " kHz";
    });

    for (auto [button, name] : { std::make_pair (&noteButton, "Sync to a note"), std::make_pair (&dottedButton, "Sync to a dotted note"),
                                 std::make_pair (&tripletButton, "Sync to a triplet note") })
        captions.setTooltipName (*button, name);

    // The button loop above cleared the texts, so these must be set after it.
    timeButton.setButtonText ("TIME");
    hostButton.setButtonText ("HOST");
    switchTips.setPainted (false);
    switchTips.add (timeButton, "Delay time in milliseconds");
    switchTips.add (hostButton, "Delay time synced to the host tempo");

    processor.addListener (this);
    // Runs the notification path once by hand to fetch the current values, since a listener hears
    // only later changes.
    audioProcessorChanged (&processor, ChangeDetails());
}

DelayPanel::~DelayPanel()
{
    processor.removeListener (this);

    // The element type is spelled out because sliders and buttons have different pointer types,
    // from which the loop could deduce no common one.
    for (auto* c : std::initializer_list<juce::Component*> { &delayTimeSlider, &feedbackSlider, &filterSlider, &saturationSlider,
                                                             &mixSlider, &timeButton, &hostButton, &noteButton, &dottedButton,
                                                             &tripletButton })
        c->setLookAndFeel (nullptr);
}

void DelayPanel::paint (juce::Graphics& g)
{
    g.drawImageAt (background, 0, 0);
    captions.paint (g, COLOUR_CAPTION);
}

// The filter slider gives -1 because it stands for two parameters. The slider callbacks deal with
// it first and then take a negative index as nothing to do.
int DelayPanel::parameterOf (const juce::Slider* slider) const
{
    if (slider == &mixSlider)          return P::mixParam;
    if (slider == &delayTimeSlider)    return P::delayParam;
    if (slider == &feedbackSlider)     return P::feedbackParam;
    if (slider == &saturationSlider)   return P::saturationParam;
    return -1;
}

juce::String DelayPanel::tooltipFor (juce::Slider& slider) const
{
    // The control's parameter as a host names it, and its value.
    if (&slider == &filterSlider)
        return "Low Cut / High Cut: low " + juce::String (filterSlider.getMinValue()) + " kHz, high "
               + juce::String (filterSlider.getMaxValue()) + " kHz";

    const auto index = parameterOf (&slider);
    const auto name = index >= 0 ? processor.getParameters()[index]->getName (64) : slider.getName();
    return name + ": " + juce::String (slider.getValue());
}

// Takes a value in the processor's units and converts it to the host's scale on the way out.
// Values are read back in the processor's units, so the controls work in one scale.
void DelayPanel::setParameter (int index, float value)
{
    HostParameterWriter::setNotifyingHost (processor, index, processor.toHostValue (index, value));
}

void DelayPanel::sliderValueChanged (juce::Slider* slider)
{
    if (slider == &filterSlider)
    {
        // Both ends are read first: the processor's notice of the first write brings the
        // slider back in line with the processor, whose other end is still the old one.
        const auto low = filterSlider.getMinValue(), high = filterSlider.getMaxValue();
        slider->setTooltip (tooltipFor (filterSlider));
        setParameter (P::lowCutParam, (float) low);
        setParameter (P::highCutParam, (float) high);
        return;
    }

    if (const int index = parameterOf (slider); index >= 0)
    {
        slider->setTooltip (tooltipFor (*slider));
        setParameter (index, (float) slider->getValue());
    }
}

// Tells the host that a drag begins; sliderDragEnded must close the same parameters. A filter drag
// opens both because sliderValueChanged writes both, whichever thumb moved.
void DelayPanel::sliderDragStarted (juce::Slider* slider)
{
    if (slider == &filterSlider)
    {
        HostParameterWriter::beginGesture (processor, P::lowCutParam);
        HostParameterWriter::beginGesture (processor, P::highCutParam);
    }
    else if (const int index = parameterOf (slider); index >= 0)
    {
        HostParameterWriter::beginGesture (processor, index);
    }
}

void DelayPanel::sliderDragEnded (juce::Slider* slider)
{
    if (slider == &filterSlider)
    {
        HostParameterWriter::endGesture (processor, P::lowCutParam);
        HostParameterWriter::endGesture (processor, P::highCutParam);
    }
    else if (const int index = parameterOf (slider); index >= 0)
    {
        HostParameterWriter::endGesture (processor, index);
    }
}

void DelayPanel::buttonClicked (juce::Button* button)
{
    if (button == &noteButton || button == &dottedButton || button == &tripletButton)
    {
        // Uses the numbering that the syncTypeParam case reads back: 0 note, 1 dotted, 2 triplet.
        const float syncType = button == &noteButton ? 0.0f : (button == &dottedButton ? 1.0f : 2.0f);

        // Turns off all three, the clicked one included; the processor's notice of the write below
        // lights the matching one through the syncTypeParam case.
        for (auto* b : { &noteButton, &dottedButton, &tripletButton })
            b->setToggleState (false, juce::dontSendNotification);

        setParameter (P::syncTypeParam, syncType);
        updateTimeDisplay();
    }
    else if (button == &hostButton)
    {
        timeButton.setToggleState (false, juce::dontSendNotification);
        setParameter (P::tempoSyncParam, 1.0f);
        updateTimeDisplay();
        enableSyncTypeButtons (true);
    }
    else if (button == &timeButton)
    {
        hostButton.setToggleState (false, juce::dontSendNotification);
        setParameter (P::tempoSyncParam, 0.0f);
        updateTimeDisplay();
        enableSyncTypeButtons (false);
    }
}

// Brings one parameter's control in line with the processor. The value argument is ignored and the
// current value read from the processor, so a call delayed by the thread change shows the latest
// state, and the 0.0f it passes has no effect.
void DelayPanel::audioProcessorParameterChanged (juce::AudioProcessor* p, int index, float)
{
    // A host may set parameters from its audio thread; the panel follows on the message thread.
    if (! juce::MessageManager::existsAndIsCurrentThread())
    {
        callOnMessageThread<DelayPanel> (this, [p, index] (DelayPanel& panel) { panel.audioProcessorParameterChanged (p, index, 0.0f); });
        return;
    }

    if (p != &processor)
        return;

    // The host's value is normalised; the panel works in the processor's own units.
    const float value = processor.getParameter (index);

    // The controls are set without notification; otherwise they would write the value straight
    // back to the host.
    switch (index)
    {
        case P::mixParam:           mixSlider.setValue (value, juce::dontSendNotification); break;
        case P::feedbackParam:      feedbackSlider.setValue (value, juce::dontSendNotification); break;
        case P::saturationParam:    saturationSlider.setValue (value, juce::dontSendNotification); break;
        case P::delayParam:
            delayTimeSlider.setValue (value, juce::dontSendNotification);
            updateTimeDisplay();
            break;
        case P::lowCutParam:        filterSlider.setMinValue (value, juce::dontSendNotification); break;
        case P::highCutParam:       filterSlider.setMaxValue (value, juce::dontSendNotification); break;
        case P::tempoSyncParam:
        {
            // Rounding turns the float into a switch: 0.9 counts as synced, 0.3 does not.
            const bool synced = juce::roundToInt (value) == 1;
            (synced ? hostButton : timeButton).setToggleState (true, juce::dontSendNotification);
            (synced ? timeButton : hostButton).setToggleState (false, juce::dontSendNotification);
            enableSyncTypeButtons (synced);
            updateTimeDisplay();
            break;
        }
        case P::syncTypeParam:
        {
            const int kind = juce::roundToInt (value);
            juce::ToggleButton* kinds[] = { &noteButton, &dottedButton, &tripletButton };

            // A kind outside 0 to 2 leaves the switches as they are. For 1, the loop turns note
            // off, dotted on and triplet off.
            if (juce::isPositiveAndBelow (kind, 3))
            {
                for (int k = 0; k < 3; ++k)
                    kinds[k]->setToggleState (k == kind, juce::dontSendNotification);
                updateTimeDisplay();
            }
            break;
        }
        default: break;
    }
}

// Replays the whole parameter list through the single-parameter path, which also makes the move to
// the message thread. The display ends up right whatever the order, since delay, sync and kind
// each redraw it.
void DelayPanel::audioProcessorChanged (juce::AudioProcessor* p, const ChangeDetails&)
{
    if (p != &processor)
        return;

    for (int i = 0; i < processor.getNumParameters(); ++i)
        audioProcessorParameterChanged (p, i, processor.getParameter (i));
}

// Reads the controls and not the processor, so callers must set the knob and switches first.
void DelayPanel::updateTimeDisplay()
{
    const double knob = delayTimeSlider.getValue();

    if (hostButton.getToggleState())
    {
        // The knob picks a power of two, with trunc(5 * knob) running from 0 to 5. At 0.5 it is
        // trunc(2.5) = 2, which gives 1/4; 0.9 gives 4 and 1/16; 1/32 appears only at 1.0.
        valueLabel.setText ("1/" + juce::String ((int) std::pow (2.0, std::trunc (5.0 * knob))), juce::dontSendNotification);
        unitLabel.setText (dottedButton.getToggleState() ? "Dotted" : (tripletButton.getToggleState() ? "Triplet" : "Note"),
                           juce::dontSendNotification);
    }
    else
    {
        // Full scale is 2700, shown without decimals: a knob at 0.5 reads 1350.
        valueLabel.setText (juce::String::formatted ("%.f", 2700.0 * knob), juce::dontSendNotification);
        unitLabel.setText ("mS", juce::dontSendNotification);
    }
}

// Dims and disables the note kinds while the delay is not synced. Their toggle states are kept, so
// the chosen kind returns with host sync.
void DelayPanel::enableSyncTypeButtons (bool on)
{
    for (auto* b : { &noteButton, &dottedButton, &tripletButton })
    {
        b->setAlpha (on ? 1.0f : 0.4f);
        b->setEnabled (on);
    }
}
