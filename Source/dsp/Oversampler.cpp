#include "dsp/Oversampler.h"

#include "dsp/PortableMath.h"

#include <cmath>
#include <initializer_list>

namespace
{
constexpr double pi = 3.141592653589793;

double power (double x, int n) noexcept
{
    auto result = 1.0;
    for (int i = 0; i < n; ++i)
        result *= x;
    return result;
}

// Per step: how many allpasses, and the transition width. The first step's edge
// is at 20 kHz of 44.1 kHz; the second's at a quarter of its doubled rate less
// 0.11, the third's less 0.18: both above the first's passband.
struct StepDesign
{
    int count;
    double transition;
};
constexpr StepDesign stepDesigns[] = { { 8, 0.0232 }, { 4, 0.11 }, { 3, 0.18 } };
} // namespace

void Oversampler::design (double* coefficients, int count, double transition) noexcept
{
    // The classic elliptic-halfband design: the modulus of the transition, its
    // nome by the series in e, and each pole's position from the theta functions.
    auto k = PortableMath::tan ((1.0 - transition * 2.0) * pi / 4.0);
    k *= k;
    const auto root = std::sqrt (std::sqrt (1.0 - k * k));
    const auto e = 0.5 * (1.0 - root) / (1.0 + root);
    const auto e4 = power (e, 4);
    const auto q = e * (1.0 + e4 * (2.0 + e4 * (15.0 + 150.0 * e4)));
    const auto order = count * 2 + 1;

    for (int index = 0; index < count; ++index)
    {
        const auto c = index + 1;
        auto numerator = 0.0;
        for (int i = 0, sign = 1; i < 64; ++i, sign = -sign)
        {
            const auto term = power (q, i * (i + 1)) * PortableMath::sin ((i * 2 + 1) * c * pi / order) * sign;
            numerator += term;
            if (std::abs (term) < 1e-100)
                break;
        }
        numerator *= std::sqrt (std::sqrt (q));

        auto denominator = 0.5;
        for (int i = 1, sign = -1; i < 64; ++i, sign = -sign)
        {
            const auto term = power (q, i * i) * PortableMath::cos (i * 2 * c * pi / order) * sign;
            denominator += term;
            if (std::abs (term) < 1e-100)
                break;
        }

        const auto w = numerator / denominator;
        const auto w2 = w * w;
        const auto x = std::sqrt ((1.0 - w2 * k) * (1.0 - w2 / k)) / (1.0 + w2);
        coefficients[index] = (1.0 - x) / (1.0 + x);
    }
}

void Oversampler::Step::setCoefficients (const double* coefficients, int count) noexcept
{
    for (auto* chain : { &upEven, &upOdd, &downEven, &downOdd })
        chain->count = 0;

    for (int i = 0; i < count; ++i)
    {
        auto& up = i % 2 == 0 ? upEven : upOdd;
        auto& down = i % 2 == 0 ? downEven : downOdd;
        up.a[static_cast<size_t> (up.count++)] = coefficients[i];
        down.a[static_cast<size_t> (down.count++)] = coefficients[i];
    }
}

void Oversampler::Step::clear() noexcept
{
    for (auto* chain : { &upEven, &upOdd, &downEven, &downOdd })
        chain->clear();
}

Oversampler::Oversampler() noexcept
{
    for (size_t s = 0; s < stages.size(); ++s)
    {
        double coefficients[maxSections]{};
        design (coefficients, stepDesigns[s].count, stepDesigns[s].transition);
        stages[s].setCoefficients (coefficients, stepDesigns[s].count);
    }
}

void Oversampler::setFactor (int newFactor) noexcept
{
    factor = newFactor == 2 || newFactor == 4 || newFactor == 8 ? newFactor : 1;
    clear();
}

void Oversampler::clear() noexcept
{
    for (auto& step : stages)
        step.clear();
}

namespace
{
// A chain of a fixed length with its state in registers across the samples, so
// each sample's sections overlap the last's rather than wait on memory.
template <int sections>
void runChain (const double* a, double* x1, double* y1, double* x, int n, int stride) noexcept
{
    constexpr auto count = static_cast<size_t> (sections);
    double px[count], py[count], pa[count];
    for (size_t s = 0; s < count; ++s)
    {
        pa[s] = a[s];
        px[s] = x1[s];
        py[s] = y1[s];
    }
    for (int i = 0; i < n; ++i)
    {
        auto v = x[i * stride];
        for (size_t s = 0; s < count; ++s)
        {
            const auto y = pa[s] * (v - py[s]) + px[s];
            px[s] = v;
            py[s] = y;
            v = y;
        }
        x[i * stride] = v;
    }
    for (size_t s = 0; s < count; ++s)
    {
        x1[s] = px[s];
        y1[s] = py[s];
    }
}
} // namespace

void Oversampler::AllpassChain::process (double* x, int n, int stride) noexcept
{
    switch (count)
    {
        case 1:
            runChain<1> (a.data(), x1.data(), y1.data(), x, n, stride);
            break;
        case 2:
            runChain<2> (a.data(), x1.data(), y1.data(), x, n, stride);
            break;
        case 3:
            runChain<3> (a.data(), x1.data(), y1.data(), x, n, stride);
            break;
        case 4:
            runChain<4> (a.data(), x1.data(), y1.data(), x, n, stride);
            break;
        case 5:
            runChain<5> (a.data(), x1.data(), y1.data(), x, n, stride);
            break;
        default:
            break;
    }
}

void Oversampler::up (const float* in, int n, double* out, double* scratch) noexcept
{
    auto steps = 0;
    for (auto f = factor; f > 1; f /= 2)
        ++steps;

    if (steps == 0)
    {
        for (int i = 0; i < n; ++i)
            out[i] = static_cast<double> (in[i]);
        return;
    }

    // Each step doubles the last one's samples, the first phase at even places and
    // the second at odd; the buffers alternate so the last step lands in out.
    const double* from = nullptr;
    auto length = n;
    for (int s = 0; s < steps; ++s, length *= 2)
    {
        auto* to = (steps - 1 - s) % 2 == 0 ? out : scratch;
        for (int i = 0; i < length; ++i)
            to[2 * i] = to[2 * i + 1] = from == nullptr ? static_cast<double> (in[i]) : from[i];

        auto& step = stages[static_cast<size_t> (s)];
        step.upEven.process (to, length, 2);
        step.upOdd.process (to + 1, length, 2);
        from = to;
    }
}

void Oversampler::down (double* in, int n, float* out) noexcept
{
    // The mirror of up(): the last step first, at the highest rate, in place.
    auto length = n * factor;
    auto s = factor == 8 ? 2 : factor == 4 ? 1 : 0;
    for (; length > n; --s, length /= 2)
    {
        auto& step = stages[static_cast<size_t> (s)];
        step.downEven.process (in + 1, length / 2, 2);
        step.downOdd.process (in, length / 2, 2);
        for (int i = 0; i < length / 2; ++i)
            in[i] = 0.5 * (in[2 * i + 1] + in[2 * i]);
    }

    for (int i = 0; i < n; ++i)
        out[i] = static_cast<float> (in[i]);
}
