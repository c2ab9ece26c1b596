/*
 * Lays out and runs seven reverb knobs from one table, knobPlaces. Each slider carries its table
 * row's name, and that name later finds its parameter and its bounds. User moves go to the
 * processor through HostParameterWriter, while a timer copies the processor's values back
 * silently. The sliders must exist before the first resize or timer tick, and the timer must stop
 * before they are deleted.
 */
#include "plugin/effects/ui/reverb/ReverbMainEditor.h"

#include "plugin/effects/ReverbAudioProcessor.h"
#include "plugin/effects/ui/EffectPanels.h"
#include "plugin/effects/ui/HostParameterWriter.h"

namespace
{
    const juce::Colour COLOUR_BG (135, 137, 141);
    const juce::Colour COLOUR_FOOTER_BG_START (84, 87, 91);
    const juce::Colour COLOUR_FOOTER_BG_END (68, 70, 73);
    const juce::Colour COLOUR_SLIDER_TRACK (109, 233, 159);

    // Arial's free stand-in.
    juce::Font textFont()       { return juce::Font ("Liberation Sans", 12.0f, juce::Font::plain); }

    struct KnobPlace
    {
        // The key of the row: it becomes the slider's component name, and getParameterIndex and
        // resized compare against it. Names must be unique, since a duplicate would resolve to the
        // first row's parameter.
        const char* name;
        bool big;
        juce::Rectangle<int> bounds;
        int parameter;
        const char* caption;
        // In panel coordinates and wider than the knob, to leave room for the words. The size knob
        // spans x = 12 to 56 and its caption 0 to 68, both centred on 34.
        juce::Rectangle<int> captionBox;
    };

    // In construction order: size, feedback, low decay, high decay, pre delay, width, dry/wet.
    const KnobPlace knobPlaces[] =
    {
        { "Size slider",       true,  { 12, 16, 44, 42 },  ReverbAudioProcessor::sizeParam,      "SIZE",      { 0, 60, 68, 12 } },
        { "Feedback slider",   true,  { 70, 16, 44, 42 },  ReverbAudioProcessor::feedbackParam,  "FEEDBACK",  { 58, 60, 68, 12 } },
        { "Low decay slider",  false, { 18, 81, 34, 32 },  ReverbAudioProcessor::lowDecayParam,  "LOW DEC.",  { 0, 114, 68, 12 } },
        { "Hight decay slider", false, { 73, 81, 34, 32 }, ReverbAudioProcessor::highDecayParam, "HIGH DEC.", { 58, 114, 68, 12 } },
        { "Pre delay slider",  false, { 73, 134, 34, 32 }, ReverbAudioProcessor::preDelayParam,  "PRE DELAY", { 58, 167, 68, 12 } },
        { "Width slider",      false, { 18, 134, 34, 32 }, ReverbAudioProcessor::widthParam,     "WIDTH",     { 0, 167, 68, 12 } },
        { "Dry/Wet slider",    false, { 18, 189, 34, 32 }, ReverbAudioProcessor::mixParam,       "DRY/WET",   { 0, 222, 68, 12 } },
    };
}

juce::AudioProcessorEditor* EffectPanels::createReverbPanel (ReverbAudioProcessor& processor)
{
    return new ReverbMainEditor (&processor);
}

ReverbMainEditor::ReverbMainEditor (ReverbAudioProcessor* p)
    : AudioProcessorEditor (p), processor (*p), captions (*this, textFont())
{
    smallKnobSkin.setKnobType (LookAndFeelKnob::smallKnob);
    smallKnobSkin.setTrackColour (COLOUR_SLIDER_TRACK);
    bigKnobSkin.setKnobType (LookAndFeelKnob::bigKnob);
    bigKnobSkin.setTrackColour (COLOUR_SLIDER_TRACK);

    // Paired with knobPlaces by index, so both need the same length and order. A swapped pair
    // would leave a member holding another parameter's knob. The header declares the members in a
    // different order.
    std::unique_ptr<juce::Slider>* sliders[] = { &sizeSlider, &feedbackSlider, &lowDecaySlider, &highDecaySlider,
                                                 &preDelaySlider, &widthSlider, &dryWetSlider };

    for (size_t i = 0; i < std::size (knobPlaces); ++i)
    {
        auto& slider = *sliders[i];
        slider = std::make_unique<juce::Slider> (knobPlaces[i].name);
        addAndMakeVisible (*slider);
        slider->setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        slider->setTextBoxStyle (juce::Slider::NoTextBox, false, 80, 20);
        // An interval of 0 makes the knob continuous.
        slider->setRange (0.0, 1.0, 0.0);
        // The slider only refers to the skin, which belongs to the panel and has to outlive it.
        slider->setLookAndFeel (knobPlaces[i].big ? &bigKnobSkin : &smallKnobSkin);
        slider->addListener (this);
    }

    // Setting the size calls resized at once, and that dereferences all seven sliders, so it
    // cannot move above the loop.
    setSize (126, 275);
    // Fills the knobs right away, so they do not show 0 until the first tick.
    timerCallback();
    startTimer (30);

    // The panel's short words under each knob; the tooltip names the parameter as a host does.
    for (size_t i = 0; i < std::size (knobPlaces); ++i)
    {
        auto& slider = **sliders[i];
        captions.addInArea (slider, knobPlaces[i].caption, knobPlaces[i].captionBox);
        captions.setTooltipName (slider, processor.getParameters()[knobPlaces[i].parameter]->getName (64));
    }
}

ReverbMainEditor::~ReverbMainEditor()
{
    // Must come before the sliders are reset, as timerCallback dereferences them without a null
    // check.
    stopTimer();

    // Deletes the knobs in reverse order of construction, while the skins they refer to still
    // exist.
    for (auto* slider : { &dryWetSlider, &widthSlider, &preDelaySlider, &highDecaySlider, &lowDecaySlider,
                          &feedbackSlider, &sizeSlider })
        slider->reset();
}

// Searches the table by component name, so renaming a slider at run time would cut it off from its
// parameter. A null slider also gives -1.
int ReverbMainEditor::getParameterIndex (const juce::Slider* slider) const
{
    for (const auto& place : knobPlaces)
        if (slider != nullptr && slider->getName() == place.name)
            return place.parameter;

    return -1;
}

void ReverbMainEditor::sliderValueChanged (juce::Slider* slider)
{
    const int index = getParameterIndex (slider);

    // The slider works in 0 to 1, and toHostValue turns that into the value to send for this
    // parameter.
    if (index >= 0)
        HostParameterWriter::setNotifyingHost (processor, index, processor.toHostValue (index, (float) slider->getValue()));
}

void ReverbMainEditor::sliderDragStarted (juce::Slider* slider)
{
    const int index = getParameterIndex (slider);

    if (index >= 0)
        HostParameterWriter::beginGesture (processor, index);
}

void ReverbMainEditor::sliderDragEnded (juce::Slider* slider)
{
    const int index = getParameterIndex (slider);

    if (index >= 0)
        HostParameterWriter::endGesture (processor, index);
}

void ReverbMainEditor::timerCallback()
{
    // Runs for every knob on each tick, including one being dragged. Without dontSendNotification,
    // automation would come back through sliderValueChanged as if the user had moved the knob.
    for (auto* slider : { sizeSlider.get(), feedbackSlider.get(), lowDecaySlider.get(), highDecaySlider.get(),
                          preDelaySlider.get(), widthSlider.get(), dryWetSlider.get() })
        slider->setValue (processor.getParameter (getParameterIndex (slider)), juce::dontSendNotification);
}

// Positions come from the table alone and do not scale with the panel's size. A slider whose name
// is not in the table keeps its old bounds.
void ReverbMainEditor::resized()
{
    for (auto* slider : { sizeSlider.get(), feedbackSlider.get(), lowDecaySlider.get(), highDecaySlider.get(),
                          preDelaySlider.get(), widthSlider.get(), dryWetSlider.get() })
        for (const auto& place : knobPlaces)
            if (slider->getName() == place.name)
                slider->setBounds (place.bounds);
}

void ReverbMainEditor::paint (juce::Graphics& g)
{
    g.fillAll (COLOUR_BG);

    g.setGradientFill (juce::ColourGradient (COLOUR_FOOTER_BG_START, 0.0f, 0.0f, COLOUR_FOOTER_BG_END, 0.0f, 32.0f, false));
    // The footer fills the last 32 of the panel's 275 rows, since 243 + 32 = 275. The "PARAMETRIC"
    // text uses the same band to be centred vertically in it.
    g.fillRect (0, 243, getWidth(), 32);

    g.setColour (juce::Colours::white);
    g.setFont (textFont());

    captions.paint (g, juce::Colours::white);

    g.drawText ("PARAMETRIC", juce::Rectangle<int> (11, 243, 85, 32), juce::Justification::centredLeft, false);
}
