/*
 * Turns slider positions into display text: the normalised value passes through the conversion
 * function and then formatValue. The tempo-synced slider chooses on each request between that path
 * and a note length, according to a parameter of the active preset. The attachment is separate and
 * forwards only the start and end of a drag to a host parameter.
 */
#include "plugin/ui/editor/widgets/SliderWithValueDisplay.h"

#include "plugin/virorov/processor/VirorovAudioProcessor.h"

#include <cmath>

SliderWithValueDisplay::SliderWithValueDisplay (const juce::String& name) : juce::Slider (name)
{
    initialise();
}

SliderWithValueDisplay::SliderWithValueDisplay (juce::Slider::SliderStyle style, juce::Slider::TextEntryBoxPosition textBox)
    : juce::Slider (style, textBox)
{
    initialise();
}

void SliderWithValueDisplay::initialise()
{
    setPopupDisplayEnabled (true, false, nullptr);
    // Set before the range, because a range change can ask for the value's text and calling an
    // empty std::function throws.
    fromNormalized = [] (float x) { return x; };
    numDigits = 4;
    setRange (0.0, 1.0, 0.0);
}

void SliderWithValueDisplay::setFromNormalizedFunc (Conversion conversion)
{
    // A null function becomes the identity, so getTextFromValue can call the conversion without a
    // check.
    fromNormalized = conversion != nullptr ? std::move (conversion) : Conversion ([] (float x) { return x; });
}

// With 4 digits and the suffix Hz, 1234.5 becomes 1.2345 with prefix k, is cut to five characters
// and gives "1.234 kHz". Zero and negative values get no prefix.
juce::String SliderWithValueDisplay::formatValue (float x, int digits, const juce::String& suffix)
{
    double shown = x;
    juce::String prefix;
    if (x >= 1000.0f)
    {
        shown = (double) x * 0.001;
        prefix = "k";
    }
    else if (x > 0.0f && (double) x <= 0.001)
    {
        shown = (double) x * 1000.0;
        prefix = "m";
    }

    // The number is cut, not rounded, to a fixed width so the pop-up does not jitter.
    auto text = juce::String (shown);
    // The decimal point gets a place of its own, so 4 digits take 5 characters. Shorter numbers
    // are padded with spaces to the same width.
    const auto width = text.containsChar ('.') ? digits + 1 : digits;
    text = text.substring (0, width).paddedRight (' ', width);

    text << " " << prefix;
    if (suffix.isNotEmpty())
        text << suffix;
    return text;
}

juce::String SliderWithValueDisplay::getTextFromValue (double value)
{
    return formatValue (fromNormalized ((float) value), numDigits, getTextValueSuffix());
}

namespace KVVirorov
{
    TempoSyncedSliderWithDisplay::TempoSyncedSliderWithDisplay (const juce::String& name, VirorovAudioProcessor& p, int syncType)
        : SliderWithValueDisplay (name), processor (p), syncTypeParam (syncType)
    {
    }

    juce::String TempoSyncedSliderWithDisplay::noteLengthText (int n)
    {
        if (n == 0)
            return "Whole";
        if (n == 1)
            return "2x Whole";
        // n is the power of two of the length in whole notes, so -3 gives 2 to the power 3 and the
        // text "1/8".
        return "1/" + juce::String (std::pow (2.0, (double) -n));
    }

    juce::String TempoSyncedSliderWithDisplay::getTextFromValue (double value)
    {
        const auto preset = processor.getActivePreset();
        if (preset == nullptr)
            return {};

        if (preset->getParams().getParamValue<int> (syncTypeParam) == 0)
        {
            // The suffix must be set before the base call, which reads it while formatting. In the
            // note branch the returned text does not contain the suffix.
            setTextValueSuffix ("Hz");
            return SliderWithValueDisplay::getTextFromValue (value);
        }

        setTextValueSuffix ("Note");
        return noteLengthText (VirorovAudioProcessor::getTremoloNotePowerOf2 ((float) value));
    }

    // The slider and the processor are held by reference. The slider must outlive this object,
    // since the destructor unregisters from it.
    AutomatableSliderAttachment::AutomatableSliderAttachment (juce::Slider& s, int hostParameterIndex, juce::AudioProcessor& p)
        : slider (s), index (hostParameterIndex), processor (p)
    {
        slider.addListener (this);
    }

    AutomatableSliderAttachment::~AutomatableSliderAttachment()
    {
        slider.removeListener (this);
    }

    void AutomatableSliderAttachment::sliderDragStarted (juce::Slider*)
    {
        // The parameter array returns null for an index outside its range, so such an index makes
        // the drag callbacks do nothing.
        if (auto* parameter = processor.getParameters()[index])
            parameter->beginChangeGesture();
    }

    void AutomatableSliderAttachment::sliderDragEnded (juce::Slider*)
    {
        if (auto* parameter = processor.getParameters()[index])
            parameter->endChangeGesture();
    }
}
