#pragma once

#include "dsp/PortableMath.h"

#include <cmath>

// A second-order section in double, direct form I, summed so that each output
// is one multiply and one subtraction from the last: the sample-to-sample chain
// that bounds how fast a block runs.
struct Biquad
{
    struct Coefficients
    {
        double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
    };

    struct State
    {
        double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
    };

    static double step (const Coefficients& k, State& z, double x) noexcept
    {
        const auto y = (((k.b0 * x + k.b1 * z.x1) + k.b2 * z.x2) - k.a2 * z.y2) - k.a1 * z.y1;
        z.x2 = z.x1;
        z.x1 = x;
        z.y2 = z.y1;
        z.y1 = y;
        return y;
    }

    double process (double x) noexcept { return step (c, s, x); }

    // A block in place, the state held in registers meanwhile.
    void process (double* x, int n) noexcept
    {
        const auto k = c;
        auto z = s;
        for (int i = 0; i < n; ++i)
            x[i] = step (k, z, x[i]);
        s = z;
    }

    void clear() noexcept { s = {}; }

    Coefficients c;
    State s;

    static constexpr double pi = 3.141592653589793;

    // Butterworth sections (Q = 1/sqrt 2), pre-warped so the corner lands where asked at any rate.
    static Coefficients lowPass (double hz, double rate) noexcept { return secondOrder (hz, rate, true); }
    static Coefficients highPass (double hz, double rate) noexcept { return secondOrder (hz, rate, false); }

    // The cookbook's shelves (slope 1) and peak, gain in dB.
    static Coefficients lowShelf (double hz, double rate, double db) noexcept { return shelf (hz, rate, db, true); }
    static Coefficients highShelf (double hz, double rate, double db) noexcept { return shelf (hz, rate, db, false); }

    static Coefficients peak (double hz, double rate, double db, double q) noexcept
    {
        const auto a = PortableMath::exp (db / 40.0 * 2.302585092994046);
        const auto w = 2.0 * pi * hz / rate;
        const auto alpha = PortableMath::sin (w) / (2.0 * q);
        const auto cosw = PortableMath::cos (w);
        const auto a0 = 1.0 + alpha / a;
        return {
            (1.0 + alpha * a) / a0, -2.0 * cosw / a0, (1.0 - alpha * a) / a0, -2.0 * cosw / a0, (1.0 - alpha / a) / a0
        };
    }

private:
    static Coefficients secondOrder (double hz, double rate, bool low) noexcept
    {
        const auto k = PortableMath::tan (pi * hz / rate);
        const auto q = 0.7071067811865476;
        const auto norm = 1.0 / (1.0 + k / q + k * k);
        const auto a1 = 2.0 * (k * k - 1.0) * norm, a2 = (1.0 - k / q + k * k) * norm;
        if (low)
            return { k * k * norm, 2.0 * k * k * norm, k * k * norm, a1, a2 };
        return { norm, -2.0 * norm, norm, a1, a2 };
    }

    static Coefficients shelf (double hz, double rate, double db, bool low) noexcept
    {
        const auto a = PortableMath::exp (db / 40.0 * 2.302585092994046);
        const auto w = 2.0 * pi * hz / rate;
        const auto cosw = PortableMath::cos (w);
        const auto alpha = PortableMath::sin (w) / 2.0 * std::sqrt (2.0);
        const auto root = 2.0 * std::sqrt (a) * alpha;
        const auto sign = low ? 1.0 : -1.0;
        const auto a0 = (a + 1.0) + sign * (a - 1.0) * cosw + root;
        return { a * ((a + 1.0) - sign * (a - 1.0) * cosw + root) / a0,
                 sign * 2.0 * a * ((a - 1.0) - sign * (a + 1.0) * cosw) / a0,
                 a * ((a + 1.0) - sign * (a - 1.0) * cosw - root) / a0,
                 -sign * 2.0 * ((a - 1.0) + sign * (a + 1.0) * cosw) / a0,
                 ((a + 1.0) + sign * (a - 1.0) * cosw - root) / a0 };
    }
};
