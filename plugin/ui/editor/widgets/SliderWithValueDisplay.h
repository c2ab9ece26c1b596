#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

/**
    A slider whose pop-up shows its value in the parameter's own unit: the slider holds the
    normalised value and a conversion turns it into the number shown, cut to a few digits and
    given a k or m prefix where that reads better.
*/
class SliderWithValueDisplay : public juce::Slider
{
public:
    using Conversion = std::function<float (float)>;

    explicit SliderWithValueDisplay (const juce::String& name);
    SliderWithValueDisplay (juce::Slider::SliderStyle style, juce::Slider::TextEntryBoxPosition textBox);

    void setFromNormalizedFunc (Conversion conversion);
    const Conversion& getFromNormalizedFunc() const noexcept   { return fromNormalized; }

    juce::String getTextFromValue (double value) override;

    /** The display text of an already converted value with the given digits and suffix. */
    static juce::String formatValue (float converted, int digits, const juce::String& suffix);

private:
    void initialise();

    Conversion fromNormalized;
    int numDigits = 4;
};

namespace KVVirorov
{
    class VirorovAudioProcessor;

    /** A rate knob that shows hertz or a note length, after the preset's sync type. */
    class TempoSyncedSliderWithDisplay : public SliderWithValueDisplay
    {
    public:
        TempoSyncedSliderWithDisplay (const juce::String& name, VirorovAudioProcessor& processor, int syncTypeParam);

        juce::String getTextFromValue (double value) override;

        /** The text of a note length: "Whole", "2x Whole" or "1/2" .. "1/32". */
        static juce::String noteLengthText (int powerOf2);

    private:
        VirorovAudioProcessor& processor;
        const int syncTypeParam;
    };

    /** Brackets the host parameter's automation with change gestures while the slider is
        dragged; the editor sends the values itself. */
    class AutomatableSliderAttachment : public juce::Slider::Listener
    {
    public:
        AutomatableSliderAttachment (juce::Slider& slider, int hostParameterIndex, juce::AudioProcessor& processor);
        ~AutomatableSliderAttachment() override;

        juce::Slider& getSlider() const noexcept    { return slider; }
        int getParameterIndex() const noexcept      { return index; }

        void sliderValueChanged (juce::Slider*) override {}
        void sliderDragStarted (juce::Slider*) override;
        void sliderDragEnded (juce::Slider*) override;

    private:
        juce::Slider& slider;
        const int index;
        juce::AudioProcessor& processor;
    };
}
