#pragma once

#include "dsp/Biquad.h"

#include <algorithm>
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
    void split (double* x, double* low, int n) noexcept
    {
        std::copy (x, x + n, low);
        low1.process (low, n);
        low2.process (low, n);
        high1.process (x, n);
        high2.process (x, n);
    }

private:
    Biquad low1, low2, high1, high2;
};
