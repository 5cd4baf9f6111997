#pragma once

// The loops every path runs: the voices, the sines and the shaper's ln(cosh).
// Each path's file includes this with its own instruction set switched on and
// instantiates the templates with its vector types (plain doubles and floats on
// the width-one path) and SLEEF's deterministic, FMA-free kernels for sin and
// exp. Around them only IEEE additions, subtractions and multiplications are
// used, in the same order everywhere, and no multiply-add is fused, so every
// path gives every element the same bits. The last, partial vector of an array
// goes through the same code, padded.

#include "dsp/VectorMath.h"
#include "dsp/VoiceLanes.h"

#include <algorithm>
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

// The voices, a stretch of samples at a time: first the glide, sweep and phase of
// every sample, then all their sines in one call, then the envelopes, punch and
// tone filter. Each lane does exactly what one voice does alone, and the loops
// around the sines call nothing, so the lanes' state stays in registers.
//
// LaneOps steps LaneOps::lanes lanes at once, starting at lane `first`: all four
// on the vector paths, one on the width-one path. ArrayOps takes the sines.
inline constexpr int voiceStretch = 64;

// Adds the listed lanes of each sample to the channels, in lane order, as the
// voices add themselves one after another. A right channel that held what the
// left held gets the same sums.
template <int count>
void addLanes (const float* out, int width, const int* lanes, float* left, float* right, int length) noexcept
{
    for (int i = 0; i < length; ++i)
    {
        const auto* sample = out + i * width;
        const auto before = left[i];
        auto sum = before;
        for (int l = 0; l < count; ++l)
            sum += sample[lanes[l]];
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
            rightSum += sample[lanes[l]];
        right[i] = rightSum;
    }
}

template <typename LaneOps, typename ArrayOps>
void renderVoices (
    VoiceLanes& s, int first, unsigned active, const VoiceBlock& block, float* left, float* right, int n) noexcept
{
    using Ops = LaneOps;
    constexpr int width = Ops::lanes;

    // The lanes that sound, in order: only they are added, and only their state moves on.
    int sounding[width]{};
    int count = 0;
    for (int l = 0; l < width; ++l)
        if ((active >> (first + l)) & 1u)
            sounding[count++] = l;

    if (count == 0)
        return;

    auto freq = Ops::load (s.freq + first), phase = Ops::load (s.phase + first);
    const auto target = Ops::load (s.target + first), bend = Ops::load (s.bend + first);
    const auto glide = Ops::set1 (block.glide), depth = Ops::set1 (block.depth), one = Ops::set1 (1.0);
    const auto twoPi = Ops::set1 (block.twoPi), secondsPerSample = Ops::set1 (block.secondsPerSample);

    auto pitch = Ops::loadf (s.pitch + first), amp = Ops::loadf (s.amp + first), punch = Ops::loadf (s.punch + first);
    auto ic1 = Ops::loadf (s.ic1 + first), ic2 = Ops::loadf (s.ic2 + first);
    const auto pitchCoef = Ops::loadf (s.pitchCoef + first), ampCoef = Ops::loadf (s.ampCoef + first);
    const auto release = Ops::loadf (s.release + first), gain = Ops::loadf (s.gain + first);
    const auto a1 = Ops::set1f (block.a1), a2 = Ops::set1f (block.a2), a3 = Ops::set1f (block.a3);
    const auto punchDecay = Ops::set1f (block.punchDecay), two = Ops::set1f (2.0f);

    alignas (64) double angles[voiceStretch * width];
    alignas (16) float out[voiceStretch * width];

    for (int done = 0; done < n; done += voiceStretch)
    {
        const auto length = std::min (voiceStretch, n - done);

        for (int i = 0; i < length; ++i)
        {
            if (block.gliding)
                freq = Ops::add (freq, Ops::mul (Ops::sub (target, freq), glide));

            const auto increment =
                Ops::mul (Ops::mul (Ops::mul (Ops::add (Ops::mul (Ops::toDouble (pitch), depth), one), freq), bend),
                          secondsPerSample);
            pitch = Ops::mulf (pitch, pitchCoef);
            phase = Ops::wrapAtOne (Ops::add (phase, increment));
            Ops::store (angles + i * width, Ops::mul (phase, twoPi));
        }

        kernels::sin<ArrayOps> (angles, angles, length * width);

        for (int i = 0; i < length; ++i)
        {
            const auto sine = Ops::toFloat (Ops::load (angles + i * width));
            const auto q = punch;
            punch = Ops::mulf (q, punchDecay);
            const auto e = amp;
            amp = Ops::mulf (Ops::mulf (e, ampCoef), release);

            const auto d = Ops::subf (Ops::addf (q, Ops::mulf (e, sine)), ic2);
            const auto band = Ops::addf (Ops::mulf (a1, ic1), Ops::mulf (a2, d));
            const auto low = Ops::addf (Ops::mulf (a3, d), Ops::addf (Ops::mulf (a2, ic1), ic2));
            ic1 = Ops::subf (Ops::mulf (two, band), ic1);
            ic2 = Ops::subf (Ops::mulf (two, low), ic2);
            Ops::storef (out + i * width, Ops::mulf (low, gain));
        }

        auto* l = left + done;
        auto* r = right == nullptr ? nullptr : right + done;
        switch (count)
        {
            case 1:
                addLanes<1> (out, width, sounding, l, r, length);
                break;
            case 2:
                addLanes<2> (out, width, sounding, l, r, length);
                break;
            case 3:
                addLanes<3> (out, width, sounding, l, r, length);
                break;
            default:
                addLanes<width> (out, width, sounding, l, r, length);
                break;
        }
    }

    if (count == width)
    {
        Ops::store (s.freq + first, freq);
        Ops::store (s.phase + first, phase);
        Ops::storef (s.pitch + first, pitch);
        Ops::storef (s.amp + first, amp);
        Ops::storef (s.punch + first, punch);
        Ops::storef (s.ic1 + first, ic1);
        Ops::storef (s.ic2 + first, ic2);
        return;
    }

    // Lanes that stayed silent keep their state as it was: their next note
    // carries on from there, whichever path played before.
    alignas (64) double freqs[width], phases[width];
    alignas (16) float pitches[width], amps[width], punches[width], ic1s[width], ic2s[width];
    Ops::store (freqs, freq);
    Ops::store (phases, phase);
    Ops::storef (pitches, pitch);
    Ops::storef (amps, amp);
    Ops::storef (punches, punch);
    Ops::storef (ic1s, ic1);
    Ops::storef (ic2s, ic2);

    for (int i = 0; i < count; ++i)
    {
        const auto l = sounding[i];
        const auto lane = first + l;
        s.freq[lane] = freqs[l];
        s.phase[lane] = phases[l];
        s.pitch[lane] = pitches[l];
        s.amp[lane] = amps[l];
        s.punch[lane] = punches[l];
        s.ic1[lane] = ic1s[l];
        s.ic2[lane] = ic2s[l];
    }
}

} // namespace VectorMath::kernels
