/*
 * Builds the reverb's parameters from one table and lets callers reach them by index instead of by
 * string id. The table feeds the base class's layout first, then the id list, then an array of
 * parameter pointers, so one index means the same parameter in all of them. Reads go straight to
 * the parameter objects, while listeners are registered through the base class by id. Saving works
 * on a copy of the state tree, which is brought level with the parameter objects before it is
 * returned.
 */
#include "plugin/effects/convolution/ConvolutionReverbStateManager.h"

#include <cmath>

namespace
{
    struct Spec
    {
        const char* id;
        const char* name;
        float minimum, maximum, skew, defaultValue;
    };

    // Rows must stay in the order of the Parameters enum, because a row's position becomes its
    // index: lowCut is 3, so row 3 must be "LowCut". A row added here needs an enum entry at the
    // same place.
    constexpr Spec specs[] =
    {
        { "InputGain",          "Input Gain",           -6.0f,  16.0f,    2.0f, 0.0f },
        { "OutputGain",         "Output Gain",          -12.0f, 12.0f,    2.0f, 0.0f },
        { "WetDryMix",          "Mix",                  0.0f,   1.0f,     1.0f, 0.5f },
        { "LowCut",             "Low Cut",              15.0f,  22050.0f, 1.0f, 15.0f },
        { "HiCut",              "High Cut",             15.0f,  22050.0f, 1.0f, 22050.0f },
        { "PreDelayTime",       "Pre Delay Time (mS)",  0.0f,   1000.0f,  1.0f, 0.0f },
        { "AntiVerbMode",       "Anti Verb",            0.0f,   1.0f,     1.0f, 0.0f },
        { "PreDelayTempoSync",  "Pre Delay Tempo Sync", 0.0f,   1.0f,     1.0f, 0.0f },
        { "PreDelayDotted",     "Pre Delay Dotted",     0.0f,   1.0f,     1.0f, 0.0f },
        { "PreDelayTriplet",    "Pre Delay Triplet",    0.0f,   1.0f,     1.0f, 0.0f },
    };

    juce::AudioProcessorValueTreeState::ParameterLayout makeLayout()
    {
        juce::AudioProcessorValueTreeState::ParameterLayout layout;

        // A skew of 2 maps a normalised p to minimum + range * sqrt(p): for "InputGain", 0.5 gives
        // -6 + 22 * 0.707, about 9.56, not the midpoint 5.
        for (const auto& s : specs)
            layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { s.id, 1 }, s.name,
                                                                     juce::NormalisableRange<float> (s.minimum, s.maximum, 0.0f, s.skew),
                                                                     s.defaultValue));
        return layout;
    }
}

const juce::Identifier ConvolutionReverbStateManager::stateType ("ConvolutionReverbState");

ConvolutionReverbStateManager::ConvolutionReverbStateManager (juce::AudioProcessor& processor)
    : AudioProcessorValueTreeState (processor, nullptr, stateType, makeLayout())
{
    // The ids have to be in place before the loop below looks parameters up by them; the base
    // class has already created the parameters by now.
    for (const auto& s : specs)
        ids.add (s.id);

    // Looked up once: the audio thread reads them every block.
    for (int i = 0; i < numParameters; ++i)
    {
        parameters[i] = getParameter (ids[i]);
    }
}

float ConvolutionReverbStateManager::getParamVal (int index) const noexcept
{
    // From the parameter object, which a host may set without notifying anyone.
    if (! juce::isPositiveAndBelow (index, (int) numParameters))
        return 0.0f;

    return parameters[index]->convertFrom0to1 (parameters[index]->getValue());
}

float ConvolutionReverbStateManager::getParamValNorm (int index) const noexcept
{
    return juce::isPositiveAndBelow (index, (int) numParameters) ? parameters[index]->getValue() : 0.0f;
}

void ConvolutionReverbStateManager::addParamListener (int index, Listener* listener)
{
    addParameterListener (ids[index], listener);
}

void ConvolutionReverbStateManager::removeParamListener (int index, Listener* listener)
{
    removeParameterListener (ids[index], listener);
}

juce::ValueTree ConvolutionReverbStateManager::copyCurrentState()
{
    auto tree = copyState();

    // Values a host set without notifying have not reached the tree yet.
    for (int i = 0; i < numParameters; ++i)
    {
        // The comparison is made in normalised units, so the tolerance scales with the range: for
        // "LowCut" 1.0e-6 is about 0.022 in its own units. Writes go to the copy, so no listener
        // of the live state hears them.
        auto child = tree.getChildWithProperty ("id", ids[i]);

        // Only a real difference: a value read back through the normalised form may differ in
        // its last bits, and a state saved twice should read the same.
        if (child.isValid()
             && std::abs (parameters[i]->convertTo0to1 ((float) (double) child["value"]) - parameters[i]->getValue()) > 1.0e-6f)
            child.setProperty ("value", getParamVal (i), nullptr);
    }

    return tree;
}
