/*
 * Computes sine and ln cosh over arrays of doubles, two at a time with SSE2. Ops supplies the
 * vector type and its operations, and the two functions at the end run the shared loops with it.
 */
#include "vector/Kernels.h"

#include <emmintrin.h>
#include <sleef.h>

namespace VectorMath::sse2
{
namespace
{
struct Ops
{
    using Vector = __m128d;
    static constexpr int width = 2;

    static Vector load (const double* p) noexcept { return _mm_loadu_pd (p); }
    static void store (double* p, Vector v) noexcept { _mm_storeu_pd (p, v); }
    static Vector broadcast (double x) noexcept { return _mm_set1_pd (x); }
    static Vector abs (Vector v) noexcept { return _mm_andnot_pd (_mm_set1_pd (-0.0), v); }
    static Vector add (Vector a, Vector b) noexcept { return _mm_add_pd (a, b); }
    static Vector sub (Vector a, Vector b) noexcept { return _mm_sub_pd (a, b); }
    static Vector mul (Vector a, Vector b) noexcept { return _mm_mul_pd (a, b); }
    static Vector sin (Vector v) noexcept { return Sleef_cinz_sind2_u35sse2 (v); }
    static Vector exp (Vector v) noexcept { return Sleef_cinz_expd2_u10sse2 (v); }
    // Adding 1 first loses a tiny v, which does no harm in ln cosh: at x = 20, v is about 4e-18
    // and vanishes beside the 20 it is added to.
    static Vector log1p (Vector v) noexcept { return Sleef_cinz_logd2_u35sse2 (_mm_add_pd (_mm_set1_pd (1.0), v)); }
};
} // namespace

void sin (const double* x, double* y, int n) noexcept { kernels::sin<Ops> (x, y, n); }
void lnCosh (const double* x, double* y, int n) noexcept { kernels::lnCosh<Ops> (x, y, n); }
} // namespace VectorMath::sse2
