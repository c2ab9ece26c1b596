#pragma once

#include "plugin/effects/BuiltInEffect.h"
#include "platform/KVFilterDesigns.h"

#include <atomic>
#include <complex>
#include <memory>

/**
    The built-in nine-band equaliser: high pass, low shelf, four band shelves, band stop, high
    shelf and low pass in that order, each with its own Mute and Solo switch; forty host
    parameters (per filter Mute, Solo, then its controls).

    Parameter values live in atomics: any thread may set them while the audio thread
    processes. The audio thread takes the changed filters at the start of a block and hands
    them their new settings, which they glide to over 2048 samples. The designs are made at the
    prepared sample rate (44.1 kHz until the first preparation). A filter that falls silent
    (muted, or not soloed while another is) costs nothing and starts from a cleared state when
    it sounds again.

    A mono buffer runs through channel 0 only; channels above the second pass untouched.
*/
class ParametricEQ : public BuiltInEffect
{
public:
    static constexpr int numFilters = 9;
    static constexpr int numControls = 22;
    static constexpr int maxSlots = 3;
    static constexpr int smoothingSamples = 2048;

    /** Slot numbers of the switches in setFilterAndSlot and its relatives. */
    static constexpr int muteSlot = -2;
    static constexpr int soloSlot = -1;

    /** One continuous filter control: its range, unit, mapping and normalised value. */
    struct FilterParameter
    {
        FilterParameter (const juce::String& name, const juce::String& label, double minimum, double maximum,
                         double defaultValue, bool logarithmic);

        /** The normalised position of a value in the control's range. */
        double getNormedValueFromValue (double value) const;

        /** The value at a normalised position. */
        double getValueFromNormed (double normed) const;

        double getDefaultNormed() const            { return getNormedValueFromValue (defaultValue); }
        double getNormed() const                   { return normalisedValue.load (std::memory_order_relaxed); }
        double getValue() const                    { return getValueFromNormed (getNormed()); }

        /** The value with six significant digits, a blank and the unit ("1000 Hz", "0 dB"). */
        juce::String getAsText() const;

        const juce::String name, label;
        const double minimum, maximum, defaultValue;
        const bool logarithmic;
        std::atomic<double> normalisedValue;
    };

    /** For each filter, the index into its design's parameters of slots 0..2 (-1: no slot). */
    static const int _nParameterFilterSpecific[numFilters][maxSlots];

    ParametricEQ();
    ~ParametricEQ() override;

    static juce::PluginDescription getPluginDescription();

    /** The effect's own panel. */
    juce::AudioProcessorEditor* createEditor() override;
    void fillInPluginDescription (juce::PluginDescription& description) const override;

    const juce::String getName() const override        { return "Tarvo parametric EQ"; }

    //==============================================================================
    // Index helpers over the layout of the host parameters.
    /** The filter and the slot (muteSlot, soloSlot or 0..2) of a host parameter; false for
        an index outside 0..39. */
    static bool setFilterAndSlot (int index, int& filter, int& slot);

    /** The position of a host parameter's control in the list of twenty-two; -1 for a Solo,
        -2 for a Mute, -3 for an index outside the layout. */
    static int getFilterParameterNumber (int index);

    /** The list position of a filter's slot; -1 when the slot does not exist. */
    static int getFilterParameterNumber (int filter, int slot);

    /** The control number of a slot within its filter; -1 when the slot does not exist. */
    static int getControlNumber (int filter, int slot);

    /** The host index of a filter's slot (muteSlot and soloSlot included); -1 when the slot
        does not exist. */
    static int getParameterNumber (int filter, int slot);

    /** The number of controls a filter has. */
    static int getNumSlots (int filter);

    FilterParameter* getFilterParameter (int filter, int slot) const;

    /** A control's current value in its units (0 for a switch or an unknown index). */
    double getFilterParameter (int index) const;

    //==============================================================================
    int getNumParameters() override                         { return 40; }
    const juce::String getParameterName (int index) override;
    const juce::String getParameterText (int index) override;
    float getParameter (int index) override;

    /** Switches count as set only for exactly 1; a control takes values in 0..1 and ignores
        any other. Any thread. */
    void setParameter (int index, float value) override;

    bool isFilterActive (int filter) const;
    bool isMuted (int filter) const        { return juce::isPositiveAndBelow (filter, numFilters) && mute[filter].load(); }
    bool isSoloed (int filter) const       { return juce::isPositiveAndBelow (filter, numFilters) && solo[filter].load(); }

    /** The chain's complex response at a frequency: 1 before a sample rate is known,
        otherwise the product of the active filters' responses for their current settings.
        Reads only the parameters, so the message thread may call it while audio runs. */
    std::complex<double> response (double frequencyHz) const;

    /** The design parameters of a filter for its current control values at a sample rate. */
    Dsp::Params getDesignParams (int filter, double sampleRate) const;

    static Dsp::Kind getKind (int filter);

    //==============================================================================
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using BuiltInEffect::processBlock;

    void getStateInformation (juce::MemoryBlock& destData) override;

    /** Applies a state whose element is TarvoparametricEQ-Settings: each "ParameterN" (0 when
        missing or unreadable) through setParameter, the last one notifying the listeners.
        Anything else changes nothing. */
    void setStateInformation (const void* data, int sizeInBytes) override;

    juce::String getStateTag() const        { return getName().removeCharacters (" ") + "-Settings"; }

    //==============================================================================
    /** The name the host shows for a parameter: the filter's name before switches and second
        controls, so that the six "Gain" controls can be told apart. */
    juce::String getHostParameterName (int index) const;

    /** The default of a host parameter, normalised (switches 0 or 1). */
    float getDefaultParameterValue (int index) const;

    /** The prepared sample rate; 0 before the first preparation. */
    double getPreparedSampleRate() const noexcept   { return preparedSampleRate.load(); }

private:
    void initializeFilterParameters();
    void markChanged (int filter) noexcept;
    void applyChanges() noexcept;

    juce::OwnedArray<FilterParameter> filterParameters;
    std::unique_ptr<Dsp::SmoothedFilterDesign> designs[numFilters];

    std::atomic<bool> mute[numFilters];
    std::atomic<bool> solo[numFilters];
    std::atomic<bool> anySolo { false };
    std::atomic<uint32_t> changedFilters { 0 };
    std::atomic<double> preparedSampleRate { 0.0 };

    // Audio thread: the rate the designs are made for, and which filters sounded last block.
    double designSampleRate = 44100.0;
    bool sounding[numFilters] = {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParametricEQ)
};
