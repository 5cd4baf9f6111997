#pragma once

// The voices' lanes as numbers: a path's vector of doubles or floats, one per
// lane (a plain double or float on the width-one path), with the arithmetic
// written as formulas. Every operator is one IEEE operation of the path and
// nothing is fused, so a formula written once gives every path the same bits.

namespace VectorMath::kernels
{
template <typename Ops>
struct Doubles
{
    typename Ops::D4 v;

    static Doubles load (const double* p) noexcept { return { Ops::load (p) }; }
    static Doubles broadcast (double x) noexcept { return { Ops::set1 (x) }; }
    void store (double* p) const noexcept { Ops::store (p, v); }

    friend Doubles operator+ (Doubles a, Doubles b) noexcept { return { Ops::add (a.v, b.v) }; }
    friend Doubles operator- (Doubles a, Doubles b) noexcept { return { Ops::sub (a.v, b.v) }; }
    friend Doubles operator* (Doubles a, Doubles b) noexcept { return { Ops::mul (a.v, b.v) }; }
};

template <typename Ops>
struct Floats
{
    typename Ops::F4 v;

    static Floats load (const float* p) noexcept { return { Ops::loadf (p) }; }
    static Floats broadcast (float x) noexcept { return { Ops::set1f (x) }; }
    void store (float* p) const noexcept { Ops::storef (p, v); }

    friend Floats operator+ (Floats a, Floats b) noexcept { return { Ops::addf (a.v, b.v) }; }
    friend Floats operator- (Floats a, Floats b) noexcept { return { Ops::subf (a.v, b.v) }; }
    friend Floats operator* (Floats a, Floats b) noexcept { return { Ops::mulf (a.v, b.v) }; }
};

template <typename Ops>
Doubles<Ops> toDouble (Floats<Ops> x) noexcept
{
    return { Ops::toDouble (x.v) };
}

template <typename Ops>
Floats<Ops> toFloat (Doubles<Ops> x) noexcept
{
    return { Ops::toFloat (x.v) };
}

// x - 1 in the lanes where x >= 1.
template <typename Ops>
Doubles<Ops> wrapAtOne (Doubles<Ops> x) noexcept
{
    return { Ops::wrapAtOne (x.v) };
}

// sin(twoPi x) for a phase x in turns, from additions, subtractions and
// multiplications alone, so that every path and every C library gives the same
// bits: x less its nearest whole number (exact: the shift by 1.5 * 2^52 rounds
// it away), folded into the quarter turn either side of zero (half a turn less
// the angle has the angle's sine), then an odd polynomial of degree 13 in the
// angle, near-minimax on that quarter turn. Within 10^-13 of the sine, far
// below the float it becomes.
template <typename Ops>
Doubles<Ops> sineOfTurns (Doubles<Ops> x, Doubles<Ops> twoPi) noexcept
{
    using D = Doubles<Ops>;
    const auto shift = D::broadcast (0x1.8p52);
    const auto turn = x - ((x + shift) - shift);
    const auto quarter = D::broadcast (0.25), half = D{ Ops::copySign (Ops::set1 (0.5), turn.v) };
    const auto folded = D{ Ops::select (Ops::greater (Ops::abs (turn.v), quarter.v), (half - turn).v, turn.v) };

    const auto a = folded * twoPi;
    const auto s = a * a;
    const auto s2 = s * s;
    const auto c = [] (double value) { return D::broadcast (value); };

    // Estrin's scheme rather than Horner's: the same terms in a shorter chain, so
    // each sample's sine is done sooner and the filter that waits on it runs on.
    const auto low = c (0x1.ffffffffffe3ap-1) + s * c (-0x1.5555555543bdep-3);
    const auto middle = c (0x1.11111109eefffp-7) + s * c (-0x1.a019fd48ee1e2p-13);
    const auto high = (c (0x1.71dcf81f7d8ddp-19) + s * c (-0x1.ae04489f3aed8p-26)) + s2 * c (0x1.52e574525e409p-33);
    const auto p = low + s2 * (middle + s2 * high);
    return a * p;
}
} // namespace VectorMath::kernels
