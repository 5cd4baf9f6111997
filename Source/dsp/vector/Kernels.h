#pragma once

// The array loops every path runs: the sines and the shaper's ln(cosh).
// Each path's file includes this with its own instruction set switched on and
// instantiates the templates with its vector types (plain doubles and floats on
// the width-one path) and SLEEF's deterministic, FMA-free kernels for sin and
// exp. Around them only IEEE additions, subtractions and multiplications are
// used, in the same order everywhere, and no multiply-add is fused, so every
// path gives every element the same bits. The last, partial vector of an array
// goes through the same code, padded.

#include "dsp/VectorMath.h"

#include <algorithm>
#include <initializer_list>

namespace VectorMath::kernels
{
// y = fn(x, x2) vector by vector; the last, partial vector is padded with zeros.
template <typename Ops, typename Fn>
void forEachVector (const double* x, const double* x2, double* y, int n, Fn fn) noexcept
{
    constexpr int width = Ops::width;
    int i = 0;

    for (; i + width <= n; i += width)
        Ops::store (y + i, fn (Ops::load (x + i), Ops::load (x2 + i)));

    if (i < n)
    {
        alignas (64) double in[width]{}, in2[width]{}, out[width];
        std::copy (x + i, x + n, in);
        std::copy (x2 + i, x2 + n, in2);
        Ops::store (out, fn (Ops::load (in), Ops::load (in2)));
        std::copy (out, out + (n - i), y + i);
    }
}

template <typename Ops>
void sin (const double* x, double* y, int n) noexcept
{
    forEachVector<Ops> (x, x, y, n, [] (auto v, auto) { return Ops::sin (v); });
}

// log1p(e) for 0 <= e <= 1, as the classic C library computes log: 1 + e as
// 2^k (1 + f) with 1 + f within [sqrt(2)/2, sqrt(2)], then log(1 + f) from
// s = f / (2 + f) and a minimax polynomial in s^2. Here k is 0 or 1 and f comes
// straight from e, so no bit of e is lost to forming 1 + e.
template <typename Ops>
typename Ops::Vector log1pOfFraction (typename Ops::Vector e) noexcept
{
    const auto c = [] (double value) { return Ops::set1 (value); };

    const auto halved = Ops::greater (e, c (0.41421356237309504880)); // 1 + e > sqrt(2): k = 1
    const auto f = Ops::select (halved, Ops::mul (Ops::sub (e, c (1.0)), c (0.5)), e);
    const auto kLn2High = Ops::select (halved, c (6.93147180369123816490e-01), c (0.0));
    const auto kLn2Low = Ops::select (halved, c (1.90821492927058770002e-10), c (0.0));

    const auto s = Ops::div (f, Ops::add (c (2.0), f));
    const auto z = Ops::mul (s, s);
    const auto w = Ops::mul (z, z);
    const auto t1 = Ops::mul (
        w,
        Ops::add (c (3.999999999940941908e-01),
                  Ops::mul (w, Ops::add (c (2.222219843214978396e-01), Ops::mul (w, c (1.531383769920937332e-01))))));
    const auto t2 =
        Ops::mul (z,
                  Ops::add (c (6.666666666666735130e-01),
                            Ops::mul (w,
                                      Ops::add (c (2.857142874366239149e-01),
                                                Ops::mul (w,
                                                          Ops::add (c (1.818357216161805012e-01),
                                                                    Ops::mul (w, c (1.479819860511658591e-01))))))));
    const auto r = Ops::add (t2, t1);
    const auto hfsq = Ops::mul (c (0.5), Ops::mul (f, f));

    // k ln2_hi - ((hfsq - (s (hfsq + R) + k ln2_lo)) - f)
    return Ops::sub (kLn2High, Ops::sub (Ops::sub (hfsq, Ops::add (Ops::mul (s, Ops::add (hfsq, r)), kLn2Low)), f));
}

// ln(cosh(x)) = |x| + log1p(exp(-2|x|)) - ln 2, which never overflows. In two
// passes: the library's exp first, a call per vector; then the rest, which calls
// nothing, so the processor works on several vectors' polynomials at once.
template <typename Ops>
void lnCosh (const double* x, double* y, int n) noexcept
{
    forEachVector<Ops> (x, x, y, n, [] (auto v, auto) { return Ops::exp (Ops::mul (Ops::abs (v), Ops::set1 (-2.0))); });
    forEachVector<Ops> (x,
                        y,
                        y,
                        n,
                        [] (auto v, auto e)
                        {
                            return Ops::sub (Ops::add (Ops::abs (v), log1pOfFraction<Ops> (e)),
                                             Ops::set1 (0.69314718055994530942)); // ln 2
                        });
}

} // namespace VectorMath::kernels
