#pragma once

#include <functional>

// The voices' two-pole state-variable low-pass, in trapezoidal (zero-delay
// feedback) form: its coefficients and its step; the voices' lanes hold its state.
class ToneFilter
{
public:
    // The filter's own coefficients, for whoever needs to see them.
    struct Coefficients
    {
        float g, k, a1, a2, a3;
    };

    // Damping (1/Q) for Q = 0.74; the quotient is exactly the float 1.3513514f.
    static constexpr float damping = 1.0f / 0.74f;
    static constexpr float lowestCutoff = 20.0f;       // Hz
    static constexpr double highestCutoffRatio = 0.49; // of the sample rate

    void prepare (double newSampleRate) noexcept
    {
        sampleRate = newSampleRate;
        coefficientsCutoff = -1.0f; // the next setCutoff computes them afresh
    }

    // Cutoff in Hz, clamped to 20 Hz .. 0.49 × the sample rate. Every block asks
    // again; the same cutoff at the same rate gives the same coefficients, so the
    // tangent is only taken when the cutoff moves.
    void setCutoff (float hz) noexcept
    {
        if (! std::equal_to<float>() (hz, coefficientsCutoff))
            computeCoefficients (hz);
    }

    Coefficients getCoefficients() const noexcept { return { g, k, a1, a2, a3 }; }

    // One sample through the filter: moves its two integrator states and returns
    // the low-pass output. The same step for one float and for lanes of them;
    // the coefficients are a1, a2 and a3 of getCoefficients().
    template <typename Value>
    static Value step (Value in, Value& ic1, Value& ic2, Value a1, Value a2, Value a3) noexcept
    {
        const auto d = in - ic2;
        const auto band = a1 * ic1 + a2 * d;
        const auto low = a3 * d + (a2 * ic1 + ic2);
        ic1 = (band + band) - ic1; // twice the band: x + x is 2x exactly
        ic2 = (low + low) - ic2;
        return low;
    }

private:
    void computeCoefficients (float hz) noexcept;

    double sampleRate = 44100.0;
    float g = 0.0f;
    float k = 1.0f;
    float a1 = 0.0f;
    float a2 = 0.0f;
    float a3 = 0.0f;
    float coefficientsCutoff = -1.0f; // the cutoff the coefficients were computed for
};
