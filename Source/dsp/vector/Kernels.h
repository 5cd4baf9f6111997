#pragma once

// The loops shared by every vector path. Each path's file includes this with its
// own instruction set switched on and instantiates the templates with its vector
// types and SLEEF's deterministic, FMA-free kernels for sin and exp. Around
// them only IEEE additions, subtractions and multiplications are used, in the
// same order everywhere, and no multiply-add is fused, so every path gives every
// element the same bits. The last, partial vector of an array goes through the
// same code, padded.

#include "dsp/VectorMath.h"

#include <algorithm>
#include <emmintrin.h>
#include <functional>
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

// The voices, four lanes in vectors, a stretch of samples at a time: first the
// glide, sweep and phase of every sample, then all their sines in one call, then
// the envelopes, punch and tone filter. Each lane does exactly what one voice
// does alone, and the loops around the sines call nothing, so the lanes' state
// stays in registers.
inline constexpr int voiceStretch = 64;

// Adds the first `count` lanes of each sample to the channels, in lane order, as
// the voices add themselves one after another. A right channel that held what
// the left held gets the same sums.
template <int count>
void addLanes (const float* out, float* left, float* right, int length) noexcept
{
    for (int i = 0; i < length; ++i)
    {
        const auto* lanes = out + i * VoiceLanes::size;
        const auto before = left[i];
        auto sum = before;
        for (int l = 0; l < count; ++l)
            sum += lanes[l];
        left[i] = sum;

        if (right == nullptr)
            continue;

        if (std::equal_to<float>() (right[i], before))
        {
            right[i] = sum;
            continue;
        }

        auto rightSum = right[i];
        for (int l = 0; l < count; ++l)
            rightSum += lanes[l];
        right[i] = rightSum;
    }
}

template <typename Ops, typename ArrayOps>
void renderVoices (VoiceLanes& s, const VoiceBlock& block, int count, float* left, float* right, int n) noexcept
{
    using D = typename Ops::D4;

    auto freq = Ops::load (s.freq), phase = Ops::load (s.phase);
    const auto target = Ops::load (s.target), glide = Ops::load (s.glide), bend = Ops::load (s.bend);
    const auto depth = Ops::set1 (block.depth), one = Ops::set1 (1.0), twoPi = Ops::set1 (block.twoPi);
    const auto secondsPerSample = Ops::set1 (block.secondsPerSample);

    auto pitch = Ops::loadf (s.pitch), amp = Ops::loadf (s.amp), punch = Ops::loadf (s.punch);
    auto ic1 = Ops::loadf (s.ic1), ic2 = Ops::loadf (s.ic2);
    const auto pitchCoef = Ops::loadf (s.pitchCoef), ampCoef = Ops::loadf (s.ampCoef), release = Ops::loadf (s.release);
    const auto gain = Ops::loadf (s.gain), a1 = Ops::loadf (s.a1), a2 = Ops::loadf (s.a2), a3 = Ops::loadf (s.a3);
    const auto punchDecay = Ops::set1f (block.punchDecay), two = Ops::set1f (2.0f);

    alignas (64) double angles[voiceStretch * VoiceLanes::size];
    alignas (16) float out[voiceStretch * VoiceLanes::size];

    for (int done = 0; done < n; done += voiceStretch)
    {
        const auto length = std::min (voiceStretch, n - done);

        for (int i = 0; i < length; ++i)
        {
            if (block.gliding)
                freq = Ops::add (freq, Ops::mul (Ops::sub (target, freq), glide));

            const D increment =
                Ops::mul (Ops::mul (Ops::mul (Ops::add (Ops::mul (Ops::toDouble (pitch), depth), one), freq), bend),
                          secondsPerSample);
            pitch = Ops::mulf (pitch, pitchCoef);
            phase = Ops::wrapAtOne (Ops::add (phase, increment));
            Ops::store (angles + i * VoiceLanes::size, Ops::mul (phase, twoPi));
        }

        kernels::sin<ArrayOps> (angles, angles, length * VoiceLanes::size);

        for (int i = 0; i < length; ++i)
        {
            const auto sine = Ops::toFloat (Ops::load (angles + i * VoiceLanes::size));
            const auto q = punch;
            punch = Ops::mulf (q, punchDecay);
            const auto e = amp;
            amp = Ops::mulf (Ops::mulf (e, ampCoef), release);

            const auto d = Ops::subf (Ops::addf (q, Ops::mulf (e, sine)), ic2);
            const auto band = Ops::addf (Ops::mulf (a1, ic1), Ops::mulf (a2, d));
            const auto low = Ops::addf (Ops::mulf (a3, d), Ops::addf (Ops::mulf (a2, ic1), ic2));
            ic1 = Ops::subf (Ops::mulf (two, band), ic1);
            ic2 = Ops::subf (Ops::mulf (two, low), ic2);
            Ops::storef (out + i * VoiceLanes::size, Ops::mulf (low, gain));
        }

        switch (count)
        {
            case 1:
                addLanes<1> (out, left + done, right == nullptr ? nullptr : right + done, length);
                break;
            case 2:
                addLanes<2> (out, left + done, right == nullptr ? nullptr : right + done, length);
                break;
            case 3:
                addLanes<3> (out, left + done, right == nullptr ? nullptr : right + done, length);
                break;
            default:
                addLanes<4> (out, left + done, right == nullptr ? nullptr : right + done, length);
                break;
        }
    }

    Ops::store (s.freq, freq);
    Ops::store (s.phase, phase);
    Ops::storef (s.pitch, pitch);
    Ops::storef (s.amp, amp);
    Ops::storef (s.punch, punch);
    Ops::storef (s.ic1, ic1);
    Ops::storef (s.ic2, ic2);
}

// The four-float half every path shares: SSE, which every x86-64 has.
struct FloatLanes
{
    using F4 = __m128;

    static F4 loadf (const float* p) noexcept { return _mm_loadu_ps (p); }
    static void storef (float* p, F4 v) noexcept { _mm_storeu_ps (p, v); }
    static F4 set1f (float x) noexcept { return _mm_set1_ps (x); }
    static F4 addf (F4 a, F4 b) noexcept { return _mm_add_ps (a, b); }
    static F4 subf (F4 a, F4 b) noexcept { return _mm_sub_ps (a, b); }
    static F4 mulf (F4 a, F4 b) noexcept { return _mm_mul_ps (a, b); }
};
} // namespace VectorMath::kernels
