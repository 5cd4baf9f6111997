#pragma once

#include <array>
#include <cstddef>

// Raises one channel's rate by 2, 4 or 8 and brings it back down, each step a
// polyphase IIR halfband: two chains of first-order allpasses, one per phase,
// whose sum is an elliptic low-pass at a quarter of the doubled rate. IIR rather
// than FIR: a fraction of the arithmetic for the same stopband, and no latency
// to report, at the price of a phase that turns near the top of the band.
//
// The first step carries the audio band up to 0.907 of the base Nyquist and
// stops 85 dB from 0.093 above it; the later steps only have to stop what lies
// over the band's images (73 and 72 dB), so they are shorter. The figures are
// what the drive's measured aliasing asks: longer steps bought nothing under
// the -90 dB it is held to.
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
    void up (const double* in, int n, double* out, double* scratch) noexcept;

    // n × factor samples in (worked on in place), n base-rate samples out.
    void down (double* in, int n, double* out) noexcept;

    // Designs an elliptic halfband's allpass coefficients, the first phase's at even
    // indices: count of them (even, the phases alike) for the transition width (a fraction of the doubled
    // rate, the band between the passband's edge and a quarter of that rate).
    static void design (double* coefficients, int count, double transition) noexcept;

private:
    // One step's two phases, side by side: per section the first phase's
    // coefficient and state, then the second's, so both run in one vector.
    struct Step
    {
        static constexpr int maxPairs = maxSections / 2;
        alignas (16) std::array<double, 2 * maxPairs> a{}, upX1{}, upY1{}, downX1{}, downY1{};
        int pairs = 0;

        void setCoefficients (const double* coefficients, int count) noexcept;
        void clear() noexcept;

        // n samples to 2n, the first phase at even places.
        void up (const double* in, int n, double* out) noexcept;
        // 2n samples to n, in place.
        void down (double* in, int n) noexcept;
    };

    static constexpr int numSteps = 3; // 2, 4, 8

    std::array<Step, numSteps> stages;
    int factor = 1;
};
