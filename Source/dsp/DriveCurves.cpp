#include "dsp/DriveCurves.h"

#include "dsp/OutputStage.h"
#include "dsp/PortableMath.h"
#include "dsp/VectorMath.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double halfPi = 1.5707963267948966;
constexpr double tapeCornerHz = 12000.0;

const double biasTanh = PortableMath::tanh (OutputStage::bias);

// Each curve: its offset (the bias), its output at rest, the curve and an
// antiderivative over an array (vectorised where the kernels offer it).
struct BiasedTanh
{
    static double offset() noexcept { return OutputStage::bias; }
    static double rest() noexcept { return biasTanh; }
    static double curve (double u) noexcept { return PortableMath::tanh (u); }
    static void integral (const double* u, double* f, int n) noexcept { VectorMath::lnCosh (u, f, n); }
};

// Algebraic rather than exponential, so the curve and its integral cost a
// square root: u / sqrt(1 + u^2) above zero, u / sqrt(1 + 4 u^2) below.
struct Tube
{
    static double offset() noexcept { return 0.0; }
    static double rest() noexcept { return 0.0; }
    static double curve (double u) noexcept
    {
        return u >= 0.0 ? u / std::sqrt (1.0 + u * u) : u / std::sqrt (1.0 + 4.0 * u * u);
    }
    // Without a branch, so the loop runs in vectors: the same operations on
    // each side of zero, their factors chosen.
    static void integral (const double* u, double* f, int n) noexcept
    {
        for (int i = 0; i < n; ++i)
        {
            const auto above = u[i] >= 0.0;
            const auto inside = above ? 1.0 : 4.0, outside = above ? 1.0 : 0.25;
            f[i] = (std::sqrt (1.0 + inside * u[i] * u[i]) - 1.0) * outside;
        }
    }
};

// The hard clip's corners are rounded over a short knee (a quadratic from
// 1 - knee to 1 + knee, the slope continuous): the clip stays hard, and its
// partials fall off fast enough past the knee's own frequency that four times
// oversampling leaves no aliasing above -90 dB.
struct HardClip
{
    static constexpr double knee = 0.25;

    static double offset() noexcept { return 0.0; }
    static double rest() noexcept { return 0.0; }
    static double curve (double u) noexcept
    {
        const auto a = std::abs (u);
        if (a <= 1.0 - knee)
            return u;
        if (a >= 1.0 + knee)
            return std::copysign (1.0, u);
        const auto into = a - (1.0 - knee);
        return std::copysign (a - into * into / (4.0 * knee), u);
    }
    static double integralAt (double u) noexcept
    {
        const auto a = std::abs (u);
        if (a <= 1.0 - knee)
            return a * a * 0.5;
        if (a < 1.0 + knee)
        {
            const auto into = a - (1.0 - knee);
            return a * a * 0.5 - into * into * into / (12.0 * knee);
        }
        return (1.0 + knee) * (1.0 + knee) * 0.5 - 2.0 * knee * knee / 3.0 + (a - (1.0 + knee));
    }
    static void integral (const double* u, double* f, int n) noexcept
    {
        for (int i = 0; i < n; ++i)
            f[i] = integralAt (u[i]);
    }
};

struct Fold
{
    static double offset() noexcept { return 0.0; }
    static double rest() noexcept { return 0.0; }
    static double curve (double u) noexcept { return PortableMath::sin (u); }
    static void integral (const double* u, double* f, int n) noexcept
    {
        // -cos(u) as -sin(u + pi/2), on the vector kernels.
        for (int i = 0; i < n; ++i)
            f[i] = u[i] + halfPi;
        VectorMath::sin (f, f, n);
        for (int i = 0; i < n; ++i)
            f[i] = -f[i];
    }
};

struct Tape
{
    static double offset() noexcept { return 0.0; }
    static double rest() noexcept { return 0.0; }
    static double curve (double u) noexcept { return u / std::sqrt (1.0 + u * u); }
    static void integral (const double* u, double* f, int n) noexcept
    {
        for (int i = 0; i < n; ++i)
            f[i] = std::sqrt (1.0 + u[i] * u[i]) - 1.0;
    }
};

template <typename Curve>
void antiderived (DriveCurves::State& state,
                  double* x,
                  const double* k,
                  const double* comp,
                  int n,
                  const DriveCurves::Context& context) noexcept
{
    auto* u = context.inputs;
    auto* f = context.integrals;
    u[0] = state.u1;
    f[0] = state.f1;
    for (int i = 0; i < n; ++i)
        u[i + 1] = x[i] * k[i] + Curve::offset();

    Curve::integral (u + 1, f + 1, n);

    // Every difference quotient at once; the few steps too short for it (a
    // held input) take the curve at their midpoint after.
    for (int i = 0; i < n; ++i)
        x[i] = comp[i] * ((f[i + 1] - f[i]) / (u[i + 1] - u[i]) - Curve::rest());
    for (int i = 0; i < n; ++i)
        if (std::abs (u[i + 1] - u[i]) < 0.000001)
            x[i] = comp[i] * (Curve::curve ((u[i + 1] + u[i]) * 0.5) - Curve::rest());

    state.u1 = u[n];
    state.f1 = f[n];
}

double crushLevels (double k) noexcept
{
    // 16 bits at no drive down to 4 at full; the step count is 2^(bits - 1).
    return PortableMath::exp2 (15.0 - 12.0 * (k - 1.0) / 23.0);
}

int crushHold (double k) noexcept { return 1 + static_cast<int> ((DriveCurves::maxHold - 1) * (k - 1.0) / 23.0 + 0.5); }

void crush (DriveCurves::State& state, double* x, const double* k, int n, int factor) noexcept
{
    for (int i = 0; i < n; ++i)
    {
        if (! std::equal_to<double>() (k[i], state.levelsK))
        {
            state.levelsK = k[i];
            state.levels = crushLevels (k[i]);
            state.holdLength = crushHold (k[i]) * factor;
        }

        if (state.holdLeft <= 0)
        {
            state.held = std::round (std::clamp (x[i], -1.0, 1.0) * state.levels) / state.levels;
            state.holdLeft = state.holdLength;
        }
        --state.holdLeft;
        x[i] = state.held;
    }
}
} // namespace

namespace DriveCurves
{
double compensation (DriveType type, double k) noexcept
{
    switch (type)
    {
        case DriveType::biasedTanh:
            return 1.0 / PortableMath::tanh (k);
        case DriveType::tube:
            return 2.0 / (Tube::curve (k) - Tube::curve (-k));
        case DriveType::hardClip:
            return 1.0 / HardClip::curve (k);
        case DriveType::fold:
            return 1.0 / PortableMath::sin (std::min (k, halfPi));
        case DriveType::tape:
            return std::sqrt (1.0 + k * k) / k;
        case DriveType::crush:
            break;
    }
    // The crusher's swing is its input's; as the drive rises it gains up to
    // 4 dB to meet the loudness of the others' squarer waves.
    return 1.0 + 0.6 * (k - 1.0) / 23.0;
}

double transfer (DriveType type, double k, double x) noexcept
{
    const auto c = compensation (type, k);
    const auto u = k * x;
    switch (type)
    {
        case DriveType::biasedTanh:
            return c * (BiasedTanh::curve (u + BiasedTanh::offset()) - BiasedTanh::rest());
        case DriveType::tube:
            return c * Tube::curve (u);
        case DriveType::hardClip:
            return c * HardClip::curve (u);
        case DriveType::fold:
            return c * Fold::curve (u);
        case DriveType::tape:
            return c * Tape::curve (u);
        case DriveType::crush:
            break;
    }
    const auto levels = crushLevels (k);
    return c * std::round (std::clamp (x, -1.0, 1.0) * levels) / levels;
}

State restingState (DriveType type) noexcept
{
    State state;
    if (type == DriveType::biasedTanh)
    {
        state.u1 = OutputStage::bias;
        state.f1 = PortableMath::log (PortableMath::cosh (OutputStage::bias));
    }
    else if (type == DriveType::fold)
    {
        state.f1 = -1.0; // -cos(0)
    }
    return state;
}

double tapeCoefficient (double rate) noexcept
{
    return 1.0 - PortableMath::exp (-2.0 * 3.141592653589793 * tapeCornerHz / rate);
}

void shape (DriveType type,
            State& state,
            double* x,
            const double* k,
            const double* comp,
            int n,
            const Context& context) noexcept
{
    switch (type)
    {
        case DriveType::biasedTanh:
            antiderived<BiasedTanh> (state, x, k, comp, n, context);
            return;
        case DriveType::tube:
            antiderived<Tube> (state, x, k, comp, n, context);
            return;
        case DriveType::hardClip:
            antiderived<HardClip> (state, x, k, comp, n, context);
            return;
        case DriveType::fold:
            antiderived<Fold> (state, x, k, comp, n, context);
            return;
        case DriveType::tape:
            antiderived<Tape> (state, x, k, comp, n, context);
            {
                // As y + c (x - y), summed so each output is a multiply and an
                // addition from the last.
                const auto c = context.tapeCoefficient, keep = 1.0 - c;
                auto low = state.tapeLow;
                for (int i = 0; i < n; ++i)
                    x[i] = low = c * x[i] + keep * low;
                state.tapeLow = low;
                return;
            }
        case DriveType::crush:
            crush (state, x, k, n, context.factor);
            for (int i = 0; i < n; ++i)
                x[i] *= comp[i];
            return;
    }
}
} // namespace DriveCurves
