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
constexpr StepDesign stepDesigns[] = { { 10, 0.0232 }, { 6, 0.11 }, { 5, 0.18 } };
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
    for (size_t s = 0; s < steps.size(); ++s)
    {
        double coefficients[maxSections]{};
        design (coefficients, stepDesigns[s].count, stepDesigns[s].transition);
        steps[s].setCoefficients (coefficients, stepDesigns[s].count);
    }
}

void Oversampler::setFactor (int newFactor) noexcept
{
    factor = newFactor == 2 || newFactor == 4 || newFactor == 8 ? newFactor : 1;
    clear();
}

void Oversampler::clear() noexcept
{
    for (auto& step : steps)
        step.clear();
}

void Oversampler::up (double x, double* out) noexcept
{
    // Each step doubles what the last made, in time order: the chains hold state.
    out[0] = x;
    double work[maxFactor]{ x };
    auto n = 1;
    for (size_t s = 0; n < factor; ++s, n *= 2)
    {
        auto& step = steps[s];
        for (int i = 0; i < n; ++i)
        {
            out[2 * i] = step.upEven.process (work[i]);
            out[2 * i + 1] = step.upOdd.process (work[i]);
        }
        for (int i = 0; i < 2 * n; ++i)
            work[i] = out[i];
    }
}

double Oversampler::down (const double* in) noexcept
{
    // The mirror of up(): the last step first, at the highest rate.
    double work[maxFactor];
    for (int i = 0; i < factor; ++i)
        work[i] = in[i];

    auto s = factor == 8 ? 2 : factor == 4 ? 1 : 0;
    for (auto n = factor; n > 1; --s, n /= 2)
    {
        auto& step = steps[static_cast<size_t> (s)];
        for (int i = 0; i < n / 2; ++i)
            work[i] = 0.5 * (step.downEven.process (work[2 * i + 1]) + step.downOdd.process (work[2 * i]));
    }
    return work[0];
}
