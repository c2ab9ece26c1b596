#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class ReverbAudioProcessor;
class ParametricEQ;
class AnalogueLpAudioProcessor;
class DelayAudioProcessor;
class PitchShifterAudioProcessor;
class ConvolutionReverbProcessor;
class HybridReverbProcessor;

/**
    The panel of each built-in effect, as its createEditor hands it to the host. Declared apart
    from the panels so that an effect and its panel need not include each other.
*/
namespace EffectPanels
{
    juce::AudioProcessorEditor* createReverbPanel (ReverbAudioProcessor&);
    juce::AudioProcessorEditor* createParametricEQPanel (ParametricEQ&);
    juce::AudioProcessorEditor* createAnalogueFilterPanel (AnalogueLpAudioProcessor&);
    juce::AudioProcessorEditor* createDelayPanel (DelayAudioProcessor&);
    juce::AudioProcessorEditor* createPitchShifterPanel (PitchShifterAudioProcessor&);
    juce::AudioProcessorEditor* createConvolutionReverbPanel (ConvolutionReverbProcessor&);
    juce::AudioProcessorEditor* createHybridReverbPanel (HybridReverbProcessor&);
}
