#pragma once

#include "plugin/dsp/LinearRamp.h"
#include "plugin/dsp/TempoSync.h"
#include "plugin/dsp/VAFilter.h"

#include <juce_core/juce_core.h>

#include <memory>

namespace DSP
{
    /**
        The multi-channel delay line behind the built-in delay effect: a fractional delay
        read from a 262144-sample ring per channel, with a smoothed delay time (a change
        glides, like tape), ramped mix, feedback and saturation, and optional low and high
        cuts in the feedback path. Everything is allocated at construction; processing
        allocates nothing.
    */
    class Delay : public TempoSync
    {
    public:
        static constexpr int ringSize = 262144;     // a power of two: indices wrap with a mask

        static constexpr juce::Range<float> MIX_RANGE          { 0.0f, 1.0f };
        static constexpr juce::Range<float> DELAY_TIME_RANGE_mS { 0.0f, 2700.0f };
        static constexpr juce::Range<float> FEEDBACK_RANGE_PCT  { 0.0f, 100.0f };
        static constexpr juce::Range<float> FILTER_RANGE_LOG    { 26.0206f, 86.0206f };   // 20 Hz .. 20 kHz as 20 log10 f
        static constexpr juce::Range<float> SATURATION_RANGE    { 0.0f, 1.0f };

        Delay (float sampleRate, int numChannels, bool useFilters, bool useSaturation);
        ~Delay() override;

        /** Jumps every ramp and the delay time to its target and silences the rings. */
        void reset();

        void setMix (float mix);
        void setDelayTime_mS (float ms);
        /** A gain from 0 to 1 (the effect passes its percentage divided by 100). */
        void setFeedback (float gain);
        void setSaturation (float amount);
        void setNoteValue (float beats);
        void setLowCut_Hz (float fc);
        void setHighCut_Hz (float fc);

        /** Processes numSamples samples of each channel in place. Channels past those the
            unit was built for are left as they are. */
        void processBuffer (float** channels, int numChannels, int numSamples);

        /** Moves the ramps and the gliding delay time numSamples on as processBuffer would,
            without running the audio (for a delay nobody listens to). */
        void skip (int numSamples) noexcept;

        /** Silences the rings and the filters, leaving every control as it is: where a long
            stretch of silent input leaves the delay's memories. */
        void silence() noexcept;

        int getNumChannels() const noexcept              { return numChannels; }
        int getRampLength() const noexcept               { return rampLength; }
        float getCurrentDelayTime_mS() const noexcept    { return delayTimeCurrent; }
        float getTargetDelayTime_mS() const noexcept     { return delayTimeTarget; }
        float getDelayTimeCoefficient() const noexcept   { return delayTimeCoefficient; }
        float getNoteValue() const noexcept              { return noteValue; }
        const LinearRamp& getMix() const noexcept        { return mix; }
        const LinearRamp& getFeedback() const noexcept   { return feedback; }
        const LinearRamp& getSaturation() const noexcept { return saturation; }

    protected:
        void tempoChanged (double bpm) override;

    private:
        /** processBuffer for exactly two channels. */
        void processStereo (float* left, float* right, int numSamples) noexcept;

        struct Channel
        {
            std::unique_ptr<float[]> ring;
            int n = 0;
            float f = 0.0f;
            int writePosition = 0;
        };

        float sampleRate;
        bool useFilters, useSaturation;
        int numChannels;
        LinearRamp mix { 0.5f };
        int rampLength;
        float delayTimeCurrent = 0.0f, delayTimeTarget = 0.0f;
        float delayTimeCoefficient;
        LinearRamp feedback;
        std::unique_ptr<Channel[]> channelRecords;
        VAFilter highPass, lowPass;
        LinearRamp saturation;
        float noteValue = 1.0f;

        JUCE_DECLARE_NON_COPYABLE (Delay)
    };
}
