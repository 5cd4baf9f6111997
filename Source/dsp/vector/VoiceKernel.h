#pragma once

// The voice, whole: its per-sample step in three stages (glide, sweep and phase;
// envelopes and punch; the tone filter), written once on lanes and run at every
// width, and the loop that steps the sounding lanes through a block. Each path's
// file includes this with its instruction set switched on; see Lanes.h for why
// every path gives every lane the same bits.

#include "dsp/ToneFilter.h"
#include "dsp/VoiceLanes.h"
#include "dsp/vector/Lanes.h"

#include <algorithm>
#include <functional>
#include <type_traits>

namespace VectorMath::kernels
{
// A stretch of samples at a time, each through every stage, the sine included:
// the loop calls nothing, so the lanes' state stays in registers and the
// processor works on one sample's sine while the filter of the last finishes.
// Then the stretch's outputs are added to the channels.
inline constexpr int voiceStretch = 64;

template <typename LaneOps>
struct Voice
{
    using D = Doubles<LaneOps>;
    using F = Floats<LaneOps>;
    static constexpr int width = LaneOps::lanes;

    // What moves as the lanes sound, listed once: loading and storing the
    // sounding lanes both walk this list.
    struct Moving
    {
        D freq, phase;
        F pitch, amp, punch, ic1, ic2, fadeIn;

        template <typename Fn>
        void eachField (Fn&& fn) noexcept
        {
            fn (freq, &VoiceLanes::freq);
            fn (phase, &VoiceLanes::phase);
            fn (pitch, &VoiceLanes::pitch);
            fn (amp, &VoiceLanes::amp);
            fn (punch, &VoiceLanes::punch);
            fn (ic1, &VoiceLanes::ic1);
            fn (ic2, &VoiceLanes::ic2);
            fn (fadeIn, &VoiceLanes::fadeIn);
        }

        void load (VoiceLanes& s, int first) noexcept
        {
            eachField ([&] (auto& field, auto lanes)
                       { field = std::decay_t<decltype (field)>::load ((s.*lanes) + first); });
        }

        // Only the sounding lanes move on; the others keep their state for their next note.
        void store (VoiceLanes& s, int first, const int* sounding, int count) noexcept
        {
            eachField (
                [&] (auto& field, auto lanes)
                {
                    if (count == width)
                    {
                        field.store ((s.*lanes) + first);
                        return;
                    }

                    alignas (64) std::remove_reference_t<decltype ((s.*lanes)[0])> values[width];
                    field.store (values);
                    for (int i = 0; i < count; ++i)
                        (s.*lanes)[first + sounding[i]] = values[sounding[i]];
                });
        }
    };

    // What holds still through the block: each lane's own and what all share.
    struct Held
    {
        D target, bend, glide, depth, one, twoPi, secondsPerSample;
        F pitchCoef, ampCoef, release, gain, punchDecay, a1, a2, a3, oneF, fadeInDecay;
        bool gliding, fadingIn;

        Held (const VoiceLanes& s, int first, const VoiceBlock& block) noexcept
            : target (D::load (s.target + first))
            , bend (D::load (s.bend + first))
            , glide (D::load (s.glide + first))
            , depth (D::load (s.depth + first))
            , one (D::broadcast (1.0))
            , twoPi (D::broadcast (block.twoPi))
            , secondsPerSample (D::broadcast (block.secondsPerSample))
            , pitchCoef (F::load (s.pitchCoef + first))
            , ampCoef (F::load (s.ampCoef + first))
            , release (F::load (s.release + first))
            , gain (F::load (s.gain + first))
            , punchDecay (F::broadcast (block.punchDecay))
            , a1 (F::load (s.a1 + first))
            , a2 (F::load (s.a2 + first))
            , a3 (F::load (s.a3 + first))
            , oneF (F::broadcast (1.0f))
            , fadeInDecay (F::broadcast (block.fadeInDecay))
            , gliding (block.gliding)
            , fadingIn (block.fadingIn)
        {
        }
    };

    // Glide, sweep and phase: the frequency closes on its target, the sweep raises
    // it, the wheel bends it, and the phase runs on. Returns the sine.
    static F pitchStage (Moving& m, const Held& h) noexcept
    {
        if (h.gliding)
            m.freq = m.freq + (h.target - m.freq) * h.glide;

        const auto increment = (toDouble (m.pitch) * h.depth + h.one) * m.freq * h.bend * h.secondsPerSample;
        m.pitch = m.pitch * h.pitchCoef;
        m.phase = wrapAtOne (m.phase + increment);
        return toFloat (sineOfTurns (m.phase, h.twoPi));
    }

    // Envelopes and punch: the click and the decaying sine, before the filter. A
    // note on a stolen voice brings its level in from nothing; without one, no lane
    // holds anything back and the level is the envelope's.
    static F levelStage (Moving& m, const Held& h, F sine) noexcept
    {
        const auto click = m.punch;
        m.punch = click * h.punchDecay;
        const auto level = m.amp;
        m.amp = level * h.ampCoef * h.release;

        if (h.fadingIn)
        {
            const auto shown = level * (h.oneF - m.fadeIn);
            m.fadeIn = m.fadeIn * h.fadeInDecay;
            return click + shown * sine;
        }
        return click + level * sine;
    }

    static F toneStage (Moving& m, const Held& h, F in) noexcept
    {
        return ToneFilter::step (in, m.ic1, m.ic2, h.a1, h.a2, h.a3) * h.gain;
    }
};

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

// Steps the sounding lanes among LaneOps::lanes of them, starting at lane
// `first` (all four on the vector paths, one on the width-one path), through n
// samples, adding each one's output.
template <typename LaneOps>
void renderVoices (
    VoiceLanes& s, int first, unsigned active, const VoiceBlock& block, float* left, float* right, int n) noexcept
{
    using V = Voice<LaneOps>;
    constexpr int width = V::width;

    // The lanes that sound, in order: only they are added, and only their state moves on.
    int sounding[width]{};
    int count = 0;
    for (int l = 0; l < width; ++l)
        if ((active >> (first + l)) & 1u)
            sounding[count++] = l;

    if (count == 0)
        return;

    typename V::Moving m;
    m.load (s, first);
    const typename V::Held held (s, first, block);

    alignas (16) float out[voiceStretch * width];

    for (int done = 0; done < n; done += voiceStretch)
    {
        const auto length = std::min (voiceStretch, n - done);

        for (int i = 0; i < length; ++i)
            V::toneStage (m, held, V::levelStage (m, held, V::pitchStage (m, held))).store (out + i * width);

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

    m.store (s, first, sounding, count);
}
} // namespace VectorMath::kernels
