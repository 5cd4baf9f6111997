#pragma once

// The array loops every path runs: the sines and the shaper's ln(cosh).
// Each path's file includes this with its own instruction set switched on and
// instantiates the templates with its vector types (plain doubles and floats on
// the width-one path) and SLEEF's deterministic, FMA-free kernel for sin. Around them only IEEE additions, subtractions
// and multiplications are used, in the same order everywhere, and no multiply-add is fused, so every path gives every
// element the same bits. The last, partial vector of an array goes through the same code, padded.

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

// e^x for x <= 0, within about an ulp: x = n ln 2 + r with n whole and
// |r| <= ln(2) / 2 (ln 2 in two parts, the first short enough that n times it is
// exact), e^r from a near-minimax polynomial of degree 11, scaled by 2^n from
// its exponent's bits. Below -708, where e^x leaves the normal doubles, it is
// e^-708: beside the 1 it is added to, that is nothing either way.
template <typename Ops>
typename Ops::Vector expOfNonPositive (typename Ops::Vector x) noexcept
{
    const auto c = [] (double value) { return Ops::set1 (value); };

    const auto clamped = Ops::max (x, c (-708.0));
    const auto shift = c (0x1.8p52);
    const auto n = Ops::sub (Ops::add (Ops::mul (clamped, c (0x1.71547652b82fep+0)), shift), shift); // x / ln 2
    const auto r =
        Ops::sub (Ops::sub (clamped, Ops::mul (n, c (0x1.62e42fee00000p-1))), Ops::mul (n, c (0x1.a39ef35793c76p-33)));

    auto p = c (0x1.af631d21c7c3ap-26);
    for (const auto coefficient : { 0x1.28b4059a6fc39p-22,
                                    0x1.71ddf5748b00cp-19,
                                    0x1.a01991ac69d18p-16,
                                    0x1.a01a01b1437fbp-13,
                                    0x1.6c16c187fbeb1p-10,
                                    0x1.111111110f225p-7,
                                    0x1.555555554f0cep-5,
                                    0x1.555555555555ap-3,
                                    0x1.0000000000011p-1,
                                    1.0,
                                    1.0 })
        p = Ops::add (Ops::mul (p, r), c (coefficient));
    return Ops::mul (p, Ops::twoToThe (n));
}

// ln(cosh(x)) = |x| + log1p(exp(-2|x|)) - ln 2, which never overflows; one pass
// that calls nothing, so the processor works on several vectors at once.
template <typename Ops>
void lnCosh (const double* x, double* y, int n) noexcept
{
    forEachVector<Ops> (x,
                        x,
                        y,
                        n,
                        [] (auto v, auto)
                        {
                            const auto magnitude = Ops::abs (v);
                            const auto e = expOfNonPositive<Ops> (Ops::mul (magnitude, Ops::set1 (-2.0)));
                            return Ops::sub (Ops::add (magnitude, log1pOfFraction<Ops> (e)),
                                             Ops::set1 (0.69314718055994530942)); // ln 2
                        });
}

} // namespace VectorMath::kernels
