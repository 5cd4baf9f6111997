// Compiled with AVX-512F switched on; only called when the processor has it.
#include "vector/Kernels.h"

#include <immintrin.h>
#include <sleef.h>

namespace VectorMath::avx512
{
namespace
{
struct Ops
{
    using Vector = __m512d;
    // With n = 19 the loops run two full vectors and then one padded with the last 3 elements.
    static constexpr int width = 8;

    static Vector load (const double* p) noexcept { return _mm512_loadu_pd (p); }
    static void store (double* p, Vector v) noexcept { _mm512_storeu_pd (p, v); }
    static Vector broadcast (double x) noexcept { return _mm512_set1_pd (x); }
    // AVX-512F has this absolute value itself; the and-not on doubles used for narrower vectors
    // would need the DQ extension.
    static Vector abs (Vector v) noexcept { return _mm512_abs_pd (v); }
    static Vector add (Vector a, Vector b) noexcept { return _mm512_add_pd (a, b); }
    static Vector sub (Vector a, Vector b) noexcept { return _mm512_sub_pd (a, b); }
    static Vector mul (Vector a, Vector b) noexcept { return _mm512_mul_pd (a, b); }
    // The no-FMA variant, although the processor could fuse: fusing rounds once instead of twice,
    // and results would differ from the other paths in their last bits.
    static Vector sin (Vector v) noexcept { return Sleef_cinz_sind8_u35avx512fnofma (v); }
    static Vector exp (Vector v) noexcept { return Sleef_cinz_expd8_u10avx512fnofma (v); }
    static Vector log1p (Vector v) noexcept
    {
        return Sleef_cinz_logd8_u35avx512fnofma (_mm512_add_pd (_mm512_set1_pd (1.0), v));
    }
};
} // namespace

// x and y may be the same array, since each vector is loaded before its place is stored to; arrays
// that overlap at an offset may not.
void sin (const double* x, double* y, int n) noexcept { kernels::sin<Ops> (x, y, n); }
void lnCosh (const double* x, double* y, int n) noexcept { kernels::lnCosh<Ops> (x, y, n); }
} // namespace VectorMath::avx512
