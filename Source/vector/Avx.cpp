// Compiled with AVX switched on; only called when the processor has it.
#include "vector/Kernels.h"

#include <immintrin.h>
#include <sleef.h>

namespace VectorMath::avx
{
namespace
{
// What the loops in Kernels.h need of a vector type, here four doubles in an AVX register. A
// member added to one path's Ops and used by the loops has to be added to the others too.
struct Ops
{
    using Vector = __m256d;
    static constexpr int width = 4;

    // Unaligned, because the loops pass x + i and callers promise no alignment.
    static Vector load (const double* p) noexcept { return _mm256_loadu_pd (p); }
    static void store (double* p, Vector v) noexcept { _mm256_storeu_pd (p, v); }
    static Vector broadcast (double x) noexcept { return _mm256_set1_pd (x); }
    // -0.0 has only its sign bit set, so and-not clears the sign: -3.0 becomes 3.0.
    static Vector abs (Vector v) noexcept { return _mm256_andnot_pd (_mm256_set1_pd (-0.0), v); }
    static Vector add (Vector a, Vector b) noexcept { return _mm256_add_pd (a, b); }
    static Vector sub (Vector a, Vector b) noexcept { return _mm256_sub_pd (a, b); }
    static Vector mul (Vector a, Vector b) noexcept { return _mm256_mul_pd (a, b); }
    // The cinz kernels do without fused multiply-add, which keeps results equal across the vector
    // widths.
    static Vector sin (Vector v) noexcept { return Sleef_cinz_sind4_u35avx (v); }
    static Vector exp (Vector v) noexcept { return Sleef_cinz_expd4_u10avx (v); }
    static Vector log1p (Vector v) noexcept
    {
        return Sleef_cinz_logd4_u35avx (_mm256_add_pd (_mm256_set1_pd (1.0), v));
    }
};
} // namespace

void sin (const double* x, double* y, int n) noexcept { kernels::sin<Ops> (x, y, n); }
void lnCosh (const double* x, double* y, int n) noexcept { kernels::lnCosh<Ops> (x, y, n); }
} // namespace VectorMath::avx
