#pragma once

#include <array>
#include <cstddef>

// Raises one channel's rate by 2, 4 or 8 and brings it back down, each step a
// polyphase IIR halfband: two chains of first-order allpasses, one per phase,
// whose sum is an elliptic low-pass at a quarter of the doubled rate. IIR rather
// than FIR: a tenth of the arithmetic for the same stopband, and no latency to
// report, at the price of a phase that turns near the top of the band (the
// group delay at 1 kHz is under two samples at every factor).
//
// The first step carries the audio band up to 0.907 of the base Nyquist and
// stops 106 dB from 0.093 above it; the later steps only have to stop what lies
// over the band's images, so they are shorter.
class Oversampler
{
public:
    static constexpr int maxFactor = 8;
    static constexpr int maxSections = 10;

    // The coefficients for each step, worked out once for every instance.
    Oversampler() noexcept;

    // 1, 2, 4 or 8; clears the state.
    void setFactor (int factor) noexcept;
    int getFactor() const noexcept { return factor; }

    void clear() noexcept;

    // n base-rate samples in, n × factor out; scratch holds n × factor.
    void up (const float* in, int n, double* out, double* scratch) noexcept;

    // n × factor samples in (worked on in place), n base-rate samples out.
    void down (double* in, int n, float* out) noexcept;

    // Designs an elliptic halfband's allpass coefficients, the first phase's at even
    // indices: count of them for the transition width (a fraction of the doubled
    // rate, the band between the passband's edge and a quarter of that rate).
    static void design (double* coefficients, int count, double transition) noexcept;

private:
    struct AllpassChain
    {
        std::array<double, static_cast<std::size_t> (maxSections)> a{}, x1{}, y1{};
        int count = 0;

        // Every n-th of the samples through the chain, in place.
        void process (double* x, int n, int stride) noexcept;

        void clear() noexcept
        {
            x1.fill (0.0);
            y1.fill (0.0);
        }
    };

    struct Step
    {
        AllpassChain upEven, upOdd, downEven, downOdd;

        void setCoefficients (const double* coefficients, int count) noexcept;
        void clear() noexcept;
    };

    static constexpr int numSteps = 3; // 2, 4, 8

    std::array<Step, numSteps> stages;
    int factor = 1;
};
