#pragma once

// The array loops shared by every vector path. Each path's file includes this
// with its own instruction set switched on and instantiates the loops with its
// vector type and SLEEF's deterministic kernels for it. The last, partial vector
// goes through the same kernel, padded, so every element is computed alike.

#include <algorithm>

namespace VectorMath::kernels
{
template <typename Ops>
void sin (const double* x, double* y, int n) noexcept
{
    constexpr int width = Ops::width;
    int i = 0;

    for (; i + width <= n; i += width)
        Ops::store (y + i, Ops::sin (Ops::load (x + i)));

    if (i < n)
    {
        alignas (64) double in[width]{}, out[width];
        std::copy (x + i, x + n, in);
        Ops::store (out, Ops::sin (Ops::load (in)));
        std::copy (out, out + (n - i), y + i);
    }
}

template <typename Ops>
typename Ops::Vector lnCoshOf (typename Ops::Vector x) noexcept
{
    const auto a = Ops::abs (x);
    const auto tail = Ops::log1p (Ops::exp (Ops::mul (a, Ops::broadcast (-2.0))));
    return Ops::sub (Ops::add (a, tail), Ops::broadcast (0.69314718055994530942)); // ln 2
}

template <typename Ops>
void lnCosh (const double* x, double* y, int n) noexcept
{
    constexpr int width = Ops::width;
    int i = 0;

    for (; i + width <= n; i += width)
        Ops::store (y + i, lnCoshOf<Ops> (Ops::load (x + i)));

    if (i < n)
    {
        alignas (64) double in[width]{}, out[width];
        std::copy (x + i, x + n, in);
        Ops::store (out, lnCoshOf<Ops> (Ops::load (in)));
        std::copy (out, out + (n - i), y + i);
    }
}
} // namespace VectorMath::kernels
