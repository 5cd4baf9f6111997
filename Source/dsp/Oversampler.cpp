#include "dsp/Oversampler.h"

#include "dsp/PortableMath.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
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
// 0.11, the third's less 0.18: both above the first's passband. Each count is
// even, so the two phases have as many sections and run side by side.
struct StepDesign
{
    int count;
    double transition;
};
constexpr StepDesign stepDesigns[] = { { 8, 0.0232 }, { 4, 0.11 }, { 4, 0.18 } };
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
    pairs = std::min (count / 2, maxPairs);
    for (int i = 0; i < 2 * pairs; ++i)
        a[static_cast<size_t> (i)] = coefficients[i]; // section i / 2, phase i % 2
}

void Oversampler::Step::clear() noexcept
{
    for (auto* state : { &upX1, &upY1, &downX1, &downY1 })
        state->fill (0.0);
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
// Two lanes of doubles: the step's two phases. SSE2 where there is one (every
// x86-64), else the same operations one lane at a time; IEEE arithmetic either
// way, so the two give the same samples.
#if defined(__SSE2__)
struct Lanes
{
    __m128d v;
    static Lanes load (const double* p) noexcept { return { _mm_load_pd (p) }; }
    static Lanes loadUnaligned (const double* p) noexcept { return { _mm_loadu_pd (p) }; }
    static Lanes both (double x) noexcept { return { _mm_set1_pd (x) }; }
    static Lanes of (double first, double second) noexcept { return { _mm_set_pd (second, first) }; }
    void store (double* p) const noexcept { _mm_store_pd (p, v); }
    void storeUnaligned (double* p) const noexcept { _mm_storeu_pd (p, v); }
    double sum() const noexcept { return _mm_cvtsd_f64 (v) + _mm_cvtsd_f64 (_mm_unpackhi_pd (v, v)); }
    friend Lanes operator- (Lanes x, Lanes y) noexcept { return { _mm_sub_pd (x.v, y.v) }; }
    friend Lanes operator+ (Lanes x, Lanes y) noexcept { return { _mm_add_pd (x.v, y.v) }; }
    friend Lanes operator* (Lanes x, Lanes y) noexcept { return { _mm_mul_pd (x.v, y.v) }; }
};
#else
struct Lanes
{
    double v[2];
    static Lanes load (const double* p) noexcept { return { { p[0], p[1] } }; }
    static Lanes loadUnaligned (const double* p) noexcept { return load (p); }
    static Lanes both (double x) noexcept { return { { x, x } }; }
    static Lanes of (double first, double second) noexcept { return { { first, second } }; }
    void store (double* p) const noexcept { p[0] = v[0], p[1] = v[1]; }
    void storeUnaligned (double* p) const noexcept { store (p); }
    double sum() const noexcept { return v[0] + v[1]; }
    friend Lanes operator- (Lanes x, Lanes y) noexcept { return { { x.v[0] - y.v[0], x.v[1] - y.v[1] } }; }
    friend Lanes operator+ (Lanes x, Lanes y) noexcept { return { { x.v[0] + y.v[0], x.v[1] + y.v[1] } }; }
    friend Lanes operator* (Lanes x, Lanes y) noexcept { return { { x.v[0] * y.v[0], x.v[1] * y.v[1] } }; }
};
#endif

// A chain of sections' last outputs, as named values rather than an array so
// the compiler keeps each in a register. A section's last input is the last
// output of the one before it, so only the first keeps its own (in runPairs).
template <int count>
struct Sections
{
    Lanes y1;
    Sections<count - 1> rest;

    void load (const double* y) noexcept
    {
        y1 = Lanes::load (y);
        rest.load (y + 2);
    }
    void store (double* x, double* y) const noexcept
    {
        y1.store (y);
        if (count > 1)
            y1.store (x + 2);
        rest.store (x + 2, y + 2);
    }

    // a (v - y1) + x1, the sample-to-sample chain one multiply from the
    // section's own last output.
    Lanes run (const double* a, Lanes v, Lanes x1) noexcept
    {
        const auto pa = Lanes::load (a);
        const auto y = (pa * v + x1) - pa * y1;
        const auto last = y1;
        y1 = y;
        return rest.run (a + 2, y, last);
    }
};

template <>
struct Sections<0>
{
    void load (const double*) noexcept {}
    void store (double*, double*) const noexcept {}
    Lanes run (const double*, Lanes v, Lanes) noexcept { return v; }
};

// The sections of both phases over a block, the state in registers meanwhile so
// each sample's sections overlap the last's. next gives a sample's two inputs
// and done takes its two outputs.
template <int pairs, typename Next, typename Done>
void runPairs (const double* a, double* x1, double* y1, int n, Next&& next, Done&& done) noexcept
{
    Sections<pairs> sections;
    sections.load (y1);
    auto px = Lanes::load (x1);
    for (int i = 0; i < n; ++i)
    {
        const auto v = next (i);
        const auto last = px;
        px = v;
        done (i, sections.run (a, v, last));
    }
    px.store (x1);
    sections.store (x1, y1);
}

template <typename Next, typename Done>
void runPairs (int pairs, const double* a, double* x1, double* y1, int n, Next&& next, Done&& done) noexcept
{
    switch (pairs)
    {
        case 1:
            runPairs<1> (a, x1, y1, n, next, done);
            break;
        case 2:
            runPairs<2> (a, x1, y1, n, next, done);
            break;
        case 3:
            runPairs<3> (a, x1, y1, n, next, done);
            break;
        case 4:
            runPairs<4> (a, x1, y1, n, next, done);
            break;
        case 5:
            runPairs<5> (a, x1, y1, n, next, done);
            break;
        default:
            break;
    }
}
} // namespace

void Oversampler::Step::up (const double* in, int n, double* out) noexcept
{
    // Both phases take every sample; the first's output lands at the even place.
    runPairs (
        pairs,
        a.data(),
        upX1.data(),
        upY1.data(),
        n,
        [in] (int i) { return Lanes::both (in[i]); },
        [out] (int i, Lanes v) { v.storeUnaligned (out + 2 * i); });
}

void Oversampler::Step::down (double* in, int n) noexcept
{
    // The first phase takes the odd samples, the second the even; their mean is
    // the output, written over the input's front as it is read.
    runPairs (
        pairs,
        a.data(),
        downX1.data(),
        downY1.data(),
        n,
        [in] (int i) { return Lanes::of (in[2 * i + 1], in[2 * i]); },
        [in] (int i, Lanes v) { in[i] = 0.5 * v.sum(); });
}

void Oversampler::up (const double* in, int n, double* out, double* scratch) noexcept
{
    auto steps = 0;
    for (auto f = factor; f > 1; f /= 2)
        ++steps;

    if (steps == 0)
    {
        std::copy (in, in + n, out);
        return;
    }

    // Each step doubles the last one's samples; the buffers alternate so the last
    // step lands in out.
    const double* from = in;
    auto length = n;
    for (int s = 0; s < steps; ++s, length *= 2)
    {
        auto* to = (steps - 1 - s) % 2 == 0 ? out : scratch;
        stages[static_cast<size_t> (s)].up (from, length, to);
        from = to;
    }
}

void Oversampler::down (double* in, int n, double* out) noexcept
{
    // The mirror of up(): the last step first, at the highest rate, in place.
    auto length = n * factor;
    auto s = factor == 8 ? 2 : factor == 4 ? 1 : 0;
    for (; length > n; --s, length /= 2)
        stages[static_cast<size_t> (s)].down (in, length / 2);

    std::copy (in, in + n, out);
}
