#pragma once

#include "plugin/effects/BuiltInEffect.h"

#include <atomic>
#include <cstdint>
#include <memory>

/**
    Common ground of the plain built-in effects (reverb, delay, analogue filter, pitch shifter):
    a fixed table of parameters kept in the effect's own units and the saved state as one
    "<Name>-Settings" element with one attribute per parameter.

    Parameter values live in atomics and every change raises a bit in a change mask: any thread
    may set a parameter while the audio thread processes, and the audio thread takes the mask at
    the start of a block and hands the new values to its DSP. Nothing is locked and nothing is
    allocated on that path.

    The host sees each parameter as a parameter object normalised to 0..1 (PlainEffectParameter);
    the effect's own operations (setParameter, getParameter, the panel, the saved state) keep the
    effect's units, which differ from 0..1 for a few parameters (the filter's gain in decibels,
    mode and sync-type selectors).
*/
class PlainEffectProcessor : public BuiltInEffect,
                             private juce::Timer
{
public:
    /** One parameter: its name, default, range (in the effect's own units) and, for a
        selector, its number of positions (0 for a continuous value). */
    struct ParameterInfo
    {
        const char* name;
        float defaultValue;
        float minimum;
        float maximum;
        int numSteps;
    };

    ~PlainEffectProcessor() override;

    /** The effect's own description (the one its getPluginDescription gives). */
    void fillInPluginDescription (juce::PluginDescription& description) const override;

    //==============================================================================
    // The effect's parameter operations, in the effect's own units.
    int getNumParameters() override;
    const juce::String getParameterName (int index) override;
    const juce::String getParameterText (int index) override;
    float getParameter (int index) override;

    /** Stores a value clamped to the parameter's range (a value that is not a number is
        ignored), flags it for the audio thread and tells the host to refresh its display: at
        once on the message thread, from the message thread shortly after on any other (the
        host's notice may allocate or lock). Any thread. */
    void setParameter (int index, float value) override;

    /** The text the effect shows for a value of one of its parameters. */
    virtual juce::String getTextForValue (int index, float value) const;

    const ParameterInfo* getParameterInfo (int index) const noexcept;

    /** The host's normalised form of a value and back; linear over the parameter's range,
        selectors land on their positions. */
    float toHostValue (int index, float value) const noexcept;
    float fromHostValue (int index, float normalised) const noexcept;

    //==============================================================================
    /** The element name of the saved state: the effect's name without blanks, "-Settings". */
    juce::String getStateTag() const;

    void getStateInformation (juce::MemoryBlock& destData) override;

    /** Applies a saved state whose element name is exactly this effect's tag: each attribute
        that holds a number is clamped and stored; a missing or unreadable attribute gives the
        parameter's default. Anything else (another effect's state, damaged data) changes
        nothing. */
    void setStateInformation (const void* data, int sizeInBytes) override;

    //==============================================================================
    /** A number as short as it can be written and still read back as the same float. */
    static juce::String formatNumber (float value);

protected:
    /** describe gives the effect's description (its static getPluginDescription). */
    PlainEffectProcessor (int numChannels, const ParameterInfo* table, int numParameters,
                          juce::PluginDescription (*describe)());

    /** Takes the set of parameters changed since the last call (bit i for parameter i). */
    uint32_t takeChangedParameters() noexcept;

    /** Raises the change bits of every parameter, so the next block applies them all. */
    void markAllParametersChanged() noexcept;

    /** Stores every default (the effect's construction). */
    void loadDefaults();

    float getStoredValue (int index) const noexcept;

private:
    /** Tells the host, from the message thread, of changes made on other threads. */
    void timerCallback() override;
    void tellHost();

    juce::PluginDescription (*const describe)();
    const ParameterInfo* table;
    int numParameters;
    std::unique_ptr<std::atomic<float>[]> values;
    std::atomic<uint32_t> changedParameters { 0 };
    std::atomic<bool> hostDisplayStale { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PlainEffectProcessor)
};
