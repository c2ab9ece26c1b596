#pragma once

namespace DSP
{
    /**
        First-order shelving filter for two channels: the input plus (A - 1) times a one-pole
        low-pass (low shelf) or high-pass (high shelf) of it, so the shelf's gain is A and the
        other side passes at unity. The reverb changes the gain every sample as its damping
        glides, so the coefficients are cheap to recompute; the corner frequency is fixed.
    */
    class ShelvingFilter
    {
    public:
        enum Shape
        {
            highShelf = 0,
            lowShelf = 1
        };

        ShelvingFilter (float sampleRate, float frequency, Shape shape);

        /** Recomputes the coefficients for a linear shelf gain A. */
        void setGain (float A) noexcept;

        void reset() noexcept;

        float process (float x, int channel) noexcept
        {
            float& w1 = state[channel & 1];
            const float w = x + c * w1;
            const float y = x + H0 * (b0 * w + b1 * w1);
            w1 = w;
            return y;
        }

        float getGain() const noexcept { return gain; }

    private:
        float state[2] = { 0.0f, 0.0f };
        float gain = 1.0f;
        Shape shape;
        float tanOfCorner;
        float c = 0.0f, b0 = 0.0f, b1 = 0.0f, H0 = 0.0f;
    };
}
