#pragma once

#include "plugin/dsp/LinearRamp.h"

namespace DSP
{
    /**
        A pan value that glides over 10 ms, and the stereo placement law of the voices' spread:
        at pan 0 the stereo image is unchanged, at -1 or below both channels sit left, at 1 or
        above both sit right.
    */
    class Panner
    {
    public:
        explicit Panner (float sampleRate);

        /** Starts a 10 ms ramp to the new pan value. */
        void setPan (float pan);

        /** Moves the ramp one sample on and answers the pan in use. */
        float getNextPan() noexcept       { return pan.advance(); }
        float getCurrentPan() const noexcept  { return pan.current; }
        float getTargetPan() const noexcept   { return pan.target; }
        uint32_t getRampLength() const noexcept { return rampLength; }

        /** Spreads a stereo pair in place, advancing the ramp once per sample: the left input
            is placed at clamp(2p - 1) and the right input at clamp(2p + 1), and the two
            contributions are summed per side, each placed by the pan law (panLaw). */
        void processStereo (float* left, float* right, int numSamples) noexcept;

    private:
        uint32_t rampLength;
        LinearRamp pan;
    };
}
