/*
 * Instantiates the shared kernels on SSE2 registers. The array functions sin and lnCosh run on
 * Ops, two doubles at a time; renderVoices runs on VoiceOps, which keeps four lanes of doubles in
 * a pair of registers and their floats in one. VoiceOps passes Ops's arithmetic over each half, so
 * a lane gets the same operation wherever it sits. Nothing is kept between calls: the voices'
 * state lives in the lanes handed in.
 */
#include "dsp/vector/Kernels.h"
#include "dsp/vector/SseFloats.h"
#include "dsp/vector/VoiceKernel.h"

#include <emmintrin.h>
#include <sleef.h>

namespace VectorMath::sse2
{
namespace
{
// Two doubles in a register.
struct Ops
{
    using Vector = __m128d;
    static constexpr int width = 2;

    static Vector load (const double* p) noexcept { return _mm_loadu_pd (p); }
    static void store (double* p, Vector v) noexcept { _mm_storeu_pd (p, v); }
    static Vector set1 (double x) noexcept { return _mm_set1_pd (x); }
    static Vector abs (Vector v) noexcept { return _mm_andnot_pd (_mm_set1_pd (-0.0), v); }
    static Vector add (Vector a, Vector b) noexcept { return _mm_add_pd (a, b); }
    static Vector sub (Vector a, Vector b) noexcept { return _mm_sub_pd (a, b); }
    static Vector mul (Vector a, Vector b) noexcept { return _mm_mul_pd (a, b); }
    static Vector sin (Vector v) noexcept { return Sleef_cinz_sind2_u35sse2 (v); }
    // MAXPD returns b when either operand is NaN, so a NaN x leaves expOfNonPositive's clamp as
    // -708; lnCosh still yields NaN through the magnitude it adds.
    static Vector max (Vector a, Vector b) noexcept { return _mm_max_pd (a, b); }
    // 2^n for whole n in the normal exponents' range, from its bits.
    static Vector twoToThe (Vector n) noexcept
    {
        // The biased exponent sits from bit 20 of a double's high word: n = -1 gives 1022, shifted
        // to 0x3FE00000, the high word of 0.5. The clamp at -708 keeps n at -1021 or above, so the
        // exponent stays normal.
        const auto high = _mm_slli_epi32 (_mm_add_epi32 (_mm_cvtpd_epi32 (n), _mm_set1_epi32 (1023)), 20);
        return _mm_castsi128_pd (_mm_unpacklo_epi32 (_mm_setzero_si128(), high));
    }
    static Vector div (Vector a, Vector b) noexcept { return _mm_div_pd (a, b); }
    static Vector greater (Vector a, Vector b) noexcept { return _mm_cmpgt_pd (a, b); }
    static Vector select (Vector mask, Vector a, Vector b) noexcept
    {
        // Bitwise, so each mask element must be all ones or all zeros, as greater returns.
        return _mm_or_pd (_mm_and_pd (mask, a), _mm_andnot_pd (mask, b));
    }
    static Vector copySign (Vector magnitude, Vector sign) noexcept
    {
        const auto signBit = _mm_set1_pd (-0.0);
        return _mm_or_pd (_mm_andnot_pd (signBit, magnitude), _mm_and_pd (signBit, sign));
    }
};

// The voices' four double lanes in two registers, element by element the same operations.
struct VoiceOps : kernels::SseFloats
{
    static constexpr int lanes = 4;

    struct D4
    {
        // Lanes 0 and 1 in lo, 2 and 3 in hi; loads, stores and conversions must agree on this
        // order.
        __m128d lo, hi;
    };

    template <typename Fn>
    static D4 each (D4 a, D4 b, Fn fn) noexcept
    {
        return { fn (a.lo, b.lo), fn (a.hi, b.hi) };
    }

    static D4 load (const double* p) noexcept { return { _mm_loadu_pd (p), _mm_loadu_pd (p + 2) }; }
    static void store (double* p, D4 v) noexcept
    {
        _mm_storeu_pd (p, v.lo);
        _mm_storeu_pd (p + 2, v.hi);
    }
    static D4 set1 (double x) noexcept { return { _mm_set1_pd (x), _mm_set1_pd (x) }; }
    static D4 add (D4 a, D4 b) noexcept { return each (a, b, Ops::add); }
    static D4 sub (D4 a, D4 b) noexcept { return each (a, b, Ops::sub); }
    static D4 mul (D4 a, D4 b) noexcept { return each (a, b, Ops::mul); }
    static D4 abs (D4 a) noexcept { return { Ops::abs (a.lo), Ops::abs (a.hi) }; }
    static D4 greater (D4 a, D4 b) noexcept { return each (a, b, Ops::greater); }
    static D4 copySign (D4 a, D4 b) noexcept { return each (a, b, Ops::copySign); }
    static D4 select (D4 mask, D4 a, D4 b) noexcept
    {
        return { Ops::select (mask.lo, a.lo, b.lo), Ops::select (mask.hi, a.hi, b.hi) };
    }

    // The conversion reads only the low two floats, so movehl first brings lanes 2 and 3 down.
    static D4 toDouble (F4 x) noexcept { return { _mm_cvtps_pd (x), _mm_cvtps_pd (_mm_movehl_ps (x, x)) }; }
    static F4 toFloat (D4 x) noexcept { return _mm_movelh_ps (_mm_cvtpd_ps (x.lo), _mm_cvtpd_ps (x.hi)); }

    // x - 1 where x >= 1; a branch the processor predicts, as a wrap is rare.
    static D4 wrapAtOne (D4 x) noexcept
    {
        const auto one = _mm_set1_pd (1.0);
        const auto lo = _mm_cmpge_pd (x.lo, one), hi = _mm_cmpge_pd (x.hi, one);
        if ((_mm_movemask_pd (lo) | _mm_movemask_pd (hi)) == 0)
            return x;
        // Takes off one turn at most, so x must be below 2: 1.25 becomes 0.25, while 0.5 beside it
        // loses 0.
        return { _mm_sub_pd (x.lo, _mm_and_pd (lo, one)), _mm_sub_pd (x.hi, _mm_and_pd (hi, one)) };
    }
};
} // namespace

void renderVoices (
    VoiceLanes& lanes, unsigned active, const VoiceBlock& block, float* left, float* right, int n) noexcept
{
    kernels::renderVoices<VoiceOps> (lanes, 0, active, block, left, right, n);
}

void sin (const double* x, double* y, int n) noexcept { kernels::sin<Ops> (x, y, n); }
void lnCosh (const double* x, double* y, int n) noexcept { kernels::lnCosh<Ops> (x, y, n); }
} // namespace VectorMath::sse2
