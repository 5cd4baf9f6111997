// Compiled with AVX switched on; only called when the processor has it.
#include "dsp/vector/Kernels.h"
#include "dsp/vector/SseFloats.h"
#include "dsp/vector/VoiceKernel.h"

#include <immintrin.h>
#include <sleef.h>

namespace VectorMath::avx
{
namespace
{
// Four doubles in a register: the arrays' vectors and the voices' lanes alike.
struct Ops : kernels::SseFloats
{
    using Vector = __m256d;
    using D4 = __m256d;
    static constexpr int width = 4;
    static constexpr int lanes = 4;

    static Vector load (const double* p) noexcept { return _mm256_loadu_pd (p); }
    static void store (double* p, Vector v) noexcept { _mm256_storeu_pd (p, v); }
    static Vector set1 (double x) noexcept { return _mm256_set1_pd (x); }
    static Vector abs (Vector v) noexcept { return _mm256_andnot_pd (_mm256_set1_pd (-0.0), v); }
    static Vector add (Vector a, Vector b) noexcept { return _mm256_add_pd (a, b); }
    static Vector sub (Vector a, Vector b) noexcept { return _mm256_sub_pd (a, b); }
    static Vector mul (Vector a, Vector b) noexcept { return _mm256_mul_pd (a, b); }
    static Vector sin (Vector v) noexcept { return Sleef_cinz_sind4_u35avx (v); }
    static Vector max (Vector a, Vector b) noexcept { return _mm256_max_pd (a, b); }
    static Vector div (Vector a, Vector b) noexcept { return _mm256_div_pd (a, b); }
    static Vector greater (Vector a, Vector b) noexcept { return _mm256_cmp_pd (a, b, _CMP_GT_OQ); }
    // Not a blend: the compiler turns a blend on a comparison's mask into a branch per element.
    static Vector select (Vector mask, Vector a, Vector b) noexcept
    {
        return _mm256_or_pd (_mm256_and_pd (mask, a), _mm256_andnot_pd (mask, b));
    }
    // 2^n for whole n in the normal exponents' range, from its bits.
    static Vector twoToThe (Vector n) noexcept
    {
        const auto high = _mm_slli_epi32 (_mm_add_epi32 (_mm256_cvtpd_epi32 (n), _mm_set1_epi32 (1023)), 20);
        const auto zero = _mm_setzero_si128();
        return _mm256_castsi256_pd (_mm256_insertf128_si256 (
            _mm256_castsi128_si256 (_mm_unpacklo_epi32 (zero, high)), _mm_unpackhi_epi32 (zero, high), 1));
    }
    static Vector copySign (Vector magnitude, Vector sign) noexcept
    {
        const auto signBit = _mm256_set1_pd (-0.0);
        return _mm256_or_pd (_mm256_andnot_pd (signBit, magnitude), _mm256_and_pd (signBit, sign));
    }

    static D4 toDouble (F4 x) noexcept { return _mm256_cvtps_pd (x); }
    static F4 toFloat (D4 x) noexcept { return _mm256_cvtpd_ps (x); }

    // x - 1 where x >= 1; a branch the processor predicts, as a wrap is rare.
    static D4 wrapAtOne (D4 x) noexcept
    {
        const auto one = _mm256_set1_pd (1.0);
        const auto atLeastOne = _mm256_cmp_pd (x, one, _CMP_GE_OQ);
        if (_mm256_movemask_pd (atLeastOne) == 0)
            return x;
        return _mm256_sub_pd (x, _mm256_and_pd (atLeastOne, one));
    }
};
} // namespace

void renderVoices (
    VoiceLanes& lanes, unsigned active, const VoiceBlock& block, float* left, float* right, int n) noexcept
{
    kernels::renderVoices<Ops> (lanes, 0, active, block, left, right, n);
}

void sin (const double* x, double* y, int n) noexcept { kernels::sin<Ops> (x, y, n); }
void lnCosh (const double* x, double* y, int n) noexcept { kernels::lnCosh<Ops> (x, y, n); }
} // namespace VectorMath::avx
