/*
 * Supplies a JUCE processor with matching input and output buses whose block callback multiplies
 * the audio by processGain. The counters preparations and blocksProcessed go up with each prepare
 * and process call, so a caller can tell from outside whether the effect was run. Gain and MIDI
 * acceptance come from the constructor, and the four parameters have no influence on the sound.
 * Saved state is a fixed five bytes and restoring ignores its input, so parameter values do not
 * travel through the state calls.
 */
#pragma once

// A small effect for the host tests: a set of channels in and out, a few float parameters,
// and a fixed gain applied in processBlock so a test can tell processing from pass-through.

#include <juce_audio_processors/juce_audio_processors.h>

namespace kvtest
{
    class TestEffect : public juce::AudioProcessor
    {
    public:
        explicit TestEffect (int numChannels = 2, float gain = 1.0f, bool midi = false)
            : AudioProcessor (BusesProperties()
                                  .withInput ("In", juce::AudioChannelSet::canonicalChannelSet (numChannels))
                                  .withOutput ("Out", juce::AudioChannelSet::canonicalChannelSet (numChannels))),
              processGain (gain), takesMidi (midi)
        {
            // The processor takes ownership of each parameter. The loop gives the IDs "p0" to
            // "p3", each with a default of 0.5.
            for (int i = 0; i < 4; ++i)
                addParameter (new juce::AudioParameterFloat (juce::ParameterID ("p" + juce::String (i), 1),
                                                             "Param " + juce::String (i),
                                                             juce::NormalisableRange<float> (0.0f, 1.0f), 0.5f));
        }

        // getValue returns the normalised value, which equals the plain one because the range is 0
        // to 1. The index must be 0 to 3.
        float parameterValue (int index) const { return getParameters()[index]->getValue(); }

        const juce::String getName() const override                 { return "Test Effect"; }
        void prepareToPlay (double, int) override                   { ++preparations; }
        void releaseResources() override {}
        void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override
        {
            // Counted apart from the gain: at the default gain of 1.0 the samples come out
            // unchanged, and this counter is then the sign that the block was processed.
            ++blocksProcessed;
            buffer.applyGain (processGain);
        }
        using AudioProcessor::processBlock;

        double getTailLengthSeconds() const override                { return 0.0; }
        bool acceptsMidi() const override                           { return takesMidi; }
        bool producesMidi() const override                          { return false; }
        bool hasEditor() const override                             { return false; }
        juce::AudioProcessorEditor* createEditor() override         { return nullptr; }
        int getNumPrograms() override                               { return 1; }
        int getCurrentProgram() override                            { return 0; }
        void setCurrentProgram (int) override {}
        const juce::String getProgramName (int) override            { return {}; }
        void changeProgramName (int, const juce::String&) override {}
        void getStateInformation (juce::MemoryBlock& data) override { data.append ("state", 5); }
        void setStateInformation (const void*, int) override {}

        float processGain;
        bool takesMidi;
        int preparations = 0;
        int blocksProcessed = 0;
    };
}
