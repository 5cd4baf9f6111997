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
} // namespace VectorMath::kernels
