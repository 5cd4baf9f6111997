#pragma once

#include "dsp/Biquad.h"

#include <functional>

// After the drive: a low shelf, a mid peak and a high shelf, each with its gain
// in dB and its frequency; a band at 0 dB is not run at all, so the whole is
// flat and costs nothing at its defaults.
class Equaliser
{
public:
    static constexpr double peakQ = 0.9;

    struct Bands
    {
        double lowDb = 0.0, lowHz = 100.0;
        double midDb = 0.0, midHz = 1000.0;
        double highDb = 0.0, highHz = 6000.0;
    };

    void set (const Bands& bands, double rate) noexcept
    {
        lowOn = ! std::equal_to<double>() (bands.lowDb, 0.0);
        midOn = ! std::equal_to<double>() (bands.midDb, 0.0);
        highOn = ! std::equal_to<double>() (bands.highDb, 0.0);
        low.c = Biquad::lowShelf (bands.lowHz, rate, bands.lowDb);
        mid.c = Biquad::peak (bands.midHz, rate, bands.midDb, peakQ);
        high.c = Biquad::highShelf (bands.highHz, rate, bands.highDb);
    }

    bool isOn() const noexcept { return lowOn || midOn || highOn; }

    void clear() noexcept
    {
        low.clear();
        mid.clear();
        high.clear();
    }

    // The bands that are on in one loop, so their chains overlap.
    void process (double* x, int n) noexcept
    {
        if (lowOn && midOn && highOn)
        {
            const auto lowC = low.c, midC = mid.c, highC = high.c;
            auto l = low.s, m = mid.s, h = high.s;
            for (int i = 0; i < n; ++i)
                x[i] = Biquad::step (highC, h, Biquad::step (midC, m, Biquad::step (lowC, l, x[i])));
            low.s = l, mid.s = m, high.s = h;
            return;
        }
        if (lowOn)
            low.process (x, n);
        if (midOn)
            mid.process (x, n);
        if (highOn)
            high.process (x, n);
    }

    double process (double x) noexcept
    {
        if (lowOn)
            x = low.process (x);
        if (midOn)
            x = mid.process (x);
        if (highOn)
            x = high.process (x);
        return x;
    }

private:
    Biquad low, mid, high;
    bool lowOn = false, midOn = false, highOn = false;
};
