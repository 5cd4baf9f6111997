#pragma once

#include "dsp/Biquad.h"

#include <initializer_list>

// A fourth-order Linkwitz-Riley split: each band two Butterworth sections in a
// row. The bands are in phase at every frequency and their sum is an allpass, so
// what goes around the drive comes back flat, its phase turned the same for both.
class Crossover
{
public:
    void setCorner (double hz, double rate) noexcept
    {
        const auto low = Biquad::lowPass (hz, rate), high = Biquad::highPass (hz, rate);
        low1.c = low2.c = low;
        high1.c = high2.c = high;
    }

    void clear() noexcept
    {
        for (auto* section : { &low1, &low2, &high1, &high2 })
            section->clear();
    }

    // The band under the corner, and what lies over it into high.
    double split (double x, double& high) noexcept
    {
        high = high2.process (high1.process (x));
        return low2.process (low1.process (x));
    }

    // A block: the band under the corner into low, what lies over it left in x.
    // All four sections in one loop, the state in registers: each section's
    // chain overlaps the others'.
    void split (double* x, double* low, int n) noexcept
    {
        const auto lowC = low1.c, highC = high1.c;
        auto l1 = low1.s, l2 = low2.s, h1 = high1.s, h2 = high2.s;
        for (int i = 0; i < n; ++i)
        {
            const auto in = x[i];
            low[i] = Biquad::step (lowC, l2, Biquad::step (lowC, l1, in));
            x[i] = Biquad::step (highC, h2, Biquad::step (highC, h1, in));
        }
        low1.s = l1, low2.s = l2, high1.s = h1, high2.s = h2;
    }

private:
    Biquad low1, low2, high1, high2;
};
